/*
 * Follows a panel's scale frame by frame while its ScaleTween opens or closes it. Each test builds
 * a one-object scene, triggers the tween by a call or by showing the panel, and steps the engine
 * by fixed frames, so the times are counts of frames. Tests that start with a shown panel first
 * let the opening of its first showing run out, because that would mix with the animation under
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene.h"
#include "runtime/engine.h"
#include "shell/Meter_Save_Types.h"
#include "shell/ScaleTween.h"

namespace {

// Fixed frames of 25 ms: the open delay is 4 frames, an animation 10.
constexpr double Frame_Time = 0.025;

// One panel carrying the tween, shown or hidden at scene start.
struct Panel_Scene {
  // The handle to the scene's single object, through which the tests read the scale and switch the
  // panel on and off.
  tx::ObjectRef panel;

  explicit Panel_Scene(bool shown, const char* in_type = "linear", const char* out_type = "linear") {
    // Registered first, since the scene below names its component by the text "ScaleTween".
    register_meter_save_types();
    tx::rt::Engine& e = tx::rt::engine();
    e.set_project(tx::rt::Project{});
    e.start_scene_json({{"objects",
                         {{{"name", "Panel"},
                           {"active", shown},
                           {"components", {{{"type", "ScaleTween"}, {"inType", in_type}, {"outType", out_type}}}}}}}},
                       "tween test scene");
    // The scene holds one object, so the first in order is the panel.
    panel = tx::ObjectRef(e.world().objects_in_order().front());
  }
  // Reads x alone; the tests compare the full vector where an animation starts or ends.
  float Scale() const { return panel.local_scale().x; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) tx::rt::engine().frame(Frame_Time);
  }
  ScaleTween& Tween() const { return *panel.get<ScaleTween>(); }
};

}  // namespace

TEST(ScaleTween, OpenJumpsToNothingWaitsATenthAndGrowsForAQuarterSecond) {
  Panel_Scene scene(true);
  // 20 frames are 0.5 s, longer than the 0.1 s delay plus 0.25 s of growth.
  scene.Frames(20);  // the pop of the first showing is over
  ASSERT_EQ(scene.Scale(), 1.0f);

  scene.Tween().OnOpen();
  // Checked before any frame runs: the jump to zero happens inside OnOpen itself.
  EXPECT_EQ(scene.panel.local_scale(), (tx::Vec3{0, 0, 0}));
  scene.Frames(3);  // 0.075 s
  EXPECT_EQ(scene.Scale(), 0.0f) << "still inside the delay";
  scene.Frames(2);  // 0.125 s
  EXPECT_GT(scene.Scale(), 0.0f);
  // 13 frames since opening leave 0.225 s of growth out of 0.25 s, about 0.9 on the linear curve.
  scene.Frames(8);  // 0.325 s
  EXPECT_LT(scene.Scale(), 1.0f);
  scene.Frames(1);  // 0.35 s
  EXPECT_EQ(scene.panel.local_scale(), (tx::Vec3{1, 1, 1}));
  // The scale must stay put once the tween has ended.
  scene.Frames(5);
  EXPECT_EQ(scene.Scale(), 1.0f);
}

TEST(ScaleTween, CloseShrinksAtOnceInAQuarterSecondAndLeavesThePanelShown) {
  Panel_Scene scene(true);
  scene.Frames(20);
  scene.Tween().OnClose();
  scene.Frames(1);
  EXPECT_LT(scene.Scale(), 1.0f) << "no delay";
  // Nine of the ten closing frames, so about a tenth of the size is left.
  scene.Frames(8);  // 0.225 s
  EXPECT_GT(scene.Scale(), 0.0f);
  scene.Frames(1);  // 0.25 s
  EXPECT_EQ(scene.panel.local_scale(), (tx::Vec3{0, 0, 0}));
  // Closing changes the scale and does not deactivate the panel.
  EXPECT_TRUE(scene.panel.active_self());
}

TEST(ScaleTween, APanelPopsOpenOnItsFirstShowingOnly) {
  Panel_Scene scene(false);
  scene.Frames(2);
  EXPECT_EQ(scene.Scale(), 1.0f) << "a hidden panel is left alone";

  scene.panel.set_active(true);
  scene.Frames(1);
  EXPECT_EQ(scene.Scale(), 0.0f);
  // With the frame before, 15 frames or 0.375 s, just past the 0.35 s an opening takes.
  scene.Frames(14);
  EXPECT_EQ(scene.Scale(), 1.0f);

  scene.panel.set_active(false);
  scene.Frames(1);
  scene.panel.set_active(true);
  scene.Frames(1);
  EXPECT_EQ(scene.Scale(), 1.0f) << "showing it again is the callers' business";
}

TEST(ScaleTween, EachWayFollowsItsOwnCurve) {
  // Back curves overshoot: opening on out_back passes full size, closing on
  // in_back first swells past where it started.
  struct Case {
    const char* in_type;
    const char* out_type;
    bool open_overshoots, close_overshoots;
  };
  // One plain case, then one curve changed at a time, so a mix-up of inType and outType shows as
  // an overshoot on the wrong side.
  for (const Case c : {Case{"linear", "linear", false, false}, Case{"out_back", "linear", true, false},
                       Case{"linear", "in_back", false, true}}) {
    SCOPED_TRACE(std::string(c.in_type) + " / " + c.out_type);
    Panel_Scene scene(true, c.in_type, c.out_type);
    float widest = 0.0f;
    // Steps singly, because the overshoot lies between the ends and a longer run would miss the
    // peak.
    for (int i = 0; i < 20; ++i) {
      scene.Frames(1);
      widest = std::max(widest, scene.Scale());
    }
    // Compares in both directions: a linear curve that overshoots fails as much as a back curve
    // that does not.
    EXPECT_EQ(widest > 1.0f, c.open_overshoots);
    EXPECT_EQ(scene.Scale(), 1.0f);

    scene.Tween().OnClose();
    // Starts again from zero so that the peak of the opening does not count for the closing.
    widest = 0.0f;
    for (int i = 0; i < 12; ++i) {
      scene.Frames(1);
      widest = std::max(widest, scene.Scale());
    }
    EXPECT_EQ(widest > 1.0f, c.close_overshoots);
    EXPECT_EQ(scene.Scale(), 0.0f);
  }
}
