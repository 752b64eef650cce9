// The UI model, camera view, tweens and the animator.
#include "fixture.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"

using namespace fixture;
using nlohmann::json;

namespace {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { use_project(); }
};

TEST_F(UiTest, SliderClampsToItsRangeFromDataAndFromCode) {
  // The value 42 lies above the maximum, so the data itself has to be clamped to 10.
  run_scene(json::parse(R"({"objects": [{"name": "s", "components": [{"type": "Slider", "min": 0, "max": 10, "value": 42}]}]})"));
  const tx::Ref<tx::Slider> s = tx::find("s").get<tx::Slider>();
  EXPECT_EQ(s->value(), 10.0f);
  s->set_value(-3.0f);
  EXPECT_EQ(s->value(), 0.0f);
  s->set_value(2.5f);
  // Narrowing the range also moves the present value: 2.5 is below the new minimum of 5 and is
  // raised to it.
  s->set_range(5.0f, 8.0f);
  EXPECT_EQ(s->value(), 5.0f);
}

TEST_F(UiTest, ControlsUnderAPointAreTopmostFirstAndSkipHiddenAndClickThrough) {
  // Positions are centres, so Wide covers the whole 1080 by 1920 area. Label lets clicks through
  // and Gone is inactive, so neither may be listed although both sit at the same point as Wide.
  run_scene(json::parse(R"({"objects": [
    {"name": "Back", "components": [{"type": "Canvas", "sort_order": 0}], "children": [
      {"name": "Wide", "position": [540, 960], "components": [{"type": "Image", "size": [1080, 1920]}]},
      {"name": "Label", "position": [540, 960], "components": [{"type": "Text", "raycast_target": false}]},
      {"name": "Gone", "position": [540, 960], "active": false, "components": [{"type": "Button"}]},
      {"name": "Scaled", "position": [700, 960], "scale": [2, 1], "components": [{"type": "Button", "size": [100, 100]}]}]},
    {"name": "Front", "components": [{"type": "Canvas", "sort_order": 1}], "children": [
      {"name": "Popup", "position": [540, 960], "components": [{"type": "Image", "size": [200, 200]}]}]}]})"));
  const auto names = [](tx::Vec2 p) {
    std::vector<std::string> out;
    for (const auto& c : tx::controls_at(p)) out.push_back(c.object().name());
    return out;
  };
  // Popup comes first because its canvas has the higher sort order. Scaled spans 600 to 800 across
  // and does not reach 540.
  EXPECT_EQ(names({540, 960}), (std::vector<std::string>{"Popup", "Wide"}));
  // The point is 90 from the centre of Scaled: inside the scaled half width of 100, but outside
  // the unscaled 50. Within one canvas the later sibling is on top, so it precedes Wide.
  EXPECT_EQ(names({790, 960}), (std::vector<std::string>{"Scaled", "Wide"}));  // 100 wide, scaled by 2
  EXPECT_EQ(names({10, 10}), (std::vector<std::string>{"Wide"}));
  EXPECT_TRUE(names({-5, 10}).empty());
}

TEST_F(UiTest, CameraSeesBoxesInsideOrCrossingItsViewOnly) {
  run_scene(json::parse(R"({"objects": [{"name": "cam", "tag": "MainCamera", "position": [0, -30, -10],
                                           "components": [{"type": "Camera", "size": 15}]}]})"));
  // The camera is found through its MainCamera tag.
  const tx::Ref<tx::Camera> cam = tx::main_camera();
  ASSERT_TRUE(tx::alive(cam));
  const tx::ViewVolume v = cam->view_volume();
  // The camera's size is half the height of its view, so the view reaches from -45 to -15
  // vertically. The width follows from the 1080 by 1920 shape: 15 * 1080 / 1920 = 8.4375 to each
  // side.
  const float half_width = 15.0f * 1080.0f / 1920.0f;
  EXPECT_TRUE(tx::inside_or_crosses(v, {{-1, -31}, {1, -29}}));               // inside
  EXPECT_TRUE(tx::inside_or_crosses(v, {{-1, -16}, {1, -14}}));               // crosses the top
  EXPECT_FALSE(tx::inside_or_crosses(v, {{-1, -14.9f}, {1, -13}}));           // just above
  EXPECT_FALSE(tx::inside_or_crosses(v, {{half_width + 0.1f, -30}, {9, -29}}));  // beside
}

TEST_F(UiTest, ScaleTweenWaitsItsDelayThenEasesToTheTargetAndEnds) {
  run_scene(json::parse(R"({"objects": [{"name": "panel", "scale": [0, 0, 1]}]})"));
  const tx::ObjectRef panel = tx::find("panel");
  // Runs for 0.5 s after a delay of 0.25 s, so it is finished after 45 frames in all. Linear
  // easing makes the halfway value exactly predictable.
  tx::tween::scale(panel, {1, 1, 1}, 0.5f, 0.25f, tx::Ease::linear);
  frames(15);  // 0.25 s: the delay is over, nothing has moved yet
  EXPECT_EQ(panel.local_scale().x, 0.0f);
  frames(15);  // half way
  EXPECT_NEAR(panel.local_scale().x, 0.5f, 1e-4);
  frames(15);
  EXPECT_NEAR(panel.local_scale().x, 1.0f, 1e-6);
  EXPECT_EQ(tx::tween::running(), 0);
  // This tween would need a full second, and only two frames follow, so it can end that early only
  // because its object is destroyed.
  tx::tween::scale(panel, {2, 2, 2}, 1.0f);
  tx::destroy(panel);
  frames(2);
  EXPECT_EQ(tx::tween::running(), 0);  // it ended with its object
}

TEST_F(UiTest, AnimatorTakesTheTransitionItsParameterSelectsAndMovesItsObject) {
  // The two states are joined by one transition from a named state and one from "any", so both
  // forms are tried.
  run_scene(json::parse(R"({"objects": [{"name": "door", "position": [1, 0], "components": [{"type": "Animator",
    "parameters": ["Open", "Close"],
    "states": [{"name": "Shut"}, {"name": "Opened", "position": [3, 0], "duration": 0.5}],
    "transitions": [{"from": "Shut", "to": "Opened", "when": "Open"}, {"from": "any", "to": "Shut", "when": "Close"}]}]}]})"));
  const tx::ObjectRef door = tx::find("door");
  const tx::Ref<tx::Animator> a = door.get<tx::Animator>();
  // With no parameter set, the animator stays in the first state listed.
  frames(2);
  EXPECT_EQ(a->state(), "Shut");
  a->set_bool("Open", true);
  frames(1);
  EXPECT_EQ(a->state(), "Opened");
  // Sixty frames are a full second, well past the move's 0.5 s, so the door must have arrived and
  // stayed.
  frames(60);
  EXPECT_NEAR(door.local_position().x, 3.0f, 1e-5);
  // Open is cleared before Close is set; if it were left on, the way from Shut back to Opened
  // would still be selected.
  a->set_bool("Open", false);
  a->set_bool("Close", true);
  frames(1);
  EXPECT_EQ(a->state(), "Shut");
}

}  // namespace
