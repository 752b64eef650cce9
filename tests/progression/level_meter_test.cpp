/*
 * Drives the level meter through Level_Fn and reads the result back from the on-screen texts, the
 * slider and the panels. Each LvL_UP call counts one merge: it adds to the score, lifts the high
 * score when passed, and either fills the meter further or, if it was already full, empties it and
 * raises the level. A rise also opens the level panel and pauses play through UI_STATUS until
 * LvL_Panel_Close. The final test counts the ad requests made on level changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "../meter_fixture/Meter_Scene.h"
#include "core/Global_Vars.h"
#include "platform/ads.h"
#include "platform/ui.h"
#include "progression/Level_Fn.h"
#include "runtime/services/services.h"

using meter_test::Meter_Scene;
using meter_test::Text_Of;

namespace {

// The last text shows the level to come, so level 1 reads "1" and "2".
void Expect_Meter_Texts(int score, int high, int level) {
  EXPECT_EQ(Text_Of(Global_Vars::Score_display), std::to_string(score));
  EXPECT_EQ(Text_Of(Global_Vars::HighScore_Display), std::to_string(high));
  EXPECT_EQ(Text_Of(Global_Vars::Level_Present), std::to_string(level));
  EXPECT_EQ(Text_Of(Global_Vars::Level_Next), std::to_string(level + 1));
}

}  // namespace

TEST(LevelMeter, NewGameShowsLevelOneOfTwo) {
  Meter_Scene scene;
  scene.Start();
  EXPECT_EQ(Level_Fn::level, 1);
  Expect_Meter_Texts(0, 0, 1);
  EXPECT_EQ(Global_Vars::Level_slider->value(), 0.0f);
}

TEST(LevelMeter, ThirtiethMergeRaisesTheLevelAndOpensThePanel) {
  Meter_Scene scene;
  scene.Start();
  // Each merge adds 0.035 to the meter: 28 merges make 0.98 and 29 make 1.015. The merge that
  // fills it does not raise the level; the next one finds it full and does.
  for (int merge = 1; merge <= 29; ++merge) {
    Level_Fn::LvL_UP(10);
    ASSERT_EQ(Level_Fn::level, 1) << "merge " << merge;
    ASSERT_EQ(Level_Fn::score, 10 * merge);
  }
  EXPECT_FALSE(Global_Vars::UI_STATUS);
  EXPECT_FALSE(Global_Vars::Level_Panel.active_self());
  EXPECT_EQ(Global_Vars::Level_slider->value(), 1.0f);  // 1.015 clamped: full, but not yet risen

  Level_Fn::LvL_UP(10);
  EXPECT_EQ(Level_Fn::level, 2);
  // The meter starts again from zero, and the 0.015 above full is not carried over.
  EXPECT_EQ(Level_Fn::slider_value, 0.0f);
  EXPECT_EQ(Level_Fn::score, 300);
  EXPECT_TRUE(Global_Vars::UI_STATUS);
  EXPECT_TRUE(Global_Vars::Level_Ctrl.active_self());
  EXPECT_TRUE(Global_Vars::Level_Panel.active_self());
  EXPECT_FALSE(Global_Vars::Control_Panel.active_self());
  EXPECT_FALSE(Global_Vars::Coins_Display_Panel.active_self());
  EXPECT_EQ(Text_Of(Global_Vars::level_Display_Text), "2");
  EXPECT_TRUE(Global_Vars::particles[2]->playing());
  // No frame has run since the rise, so the panel is still at the zero scale its opening starts
  // from.
  EXPECT_EQ(Global_Vars::Level_Panel.local_scale(), (tx::Vec3{0, 0, 0}));  // the pop has begun
  Expect_Meter_Texts(300, 300, 2);

  // The panel's own control closes it and play resumes; thirty more merges make level 3.
  Level_Fn::LvL_Panel_Close();
  EXPECT_FALSE(Global_Vars::UI_STATUS);
  EXPECT_FALSE(Global_Vars::Level_Panel.active_self());
  EXPECT_FALSE(Global_Vars::Level_Ctrl.active_self());
  EXPECT_TRUE(Global_Vars::Control_Panel.active_self());
  EXPECT_TRUE(Global_Vars::Coins_Display_Panel.active_self());
  // Starting from an empty meter, the second level takes exactly thirty merges again.
  for (int merge = 31; merge <= 60; ++merge) Level_Fn::LvL_UP(10);
  EXPECT_EQ(Level_Fn::level, 3);
}

TEST(LevelMeter, AMeterRestoredPastFullRisesAtTheFirstMerge) {
  Meter_Scene scene;
  scene.Start();
  Level_Fn::slider_value = 1.015f;
  // Refreshing the display must not raise the level itself. If it did, the merge after it would
  // leave 0.035 in the meter and the check for zero would fail.
  Level_Fn::Score_Display_Update();
  Level_Fn::LvL_UP(10);
  EXPECT_EQ(Level_Fn::level, 2);
  EXPECT_EQ(Level_Fn::slider_value, 0.0f);
}

TEST(LevelMeter, HighScoreFollowsTheScoreOnlyUpwards) {
  struct Case {
    int score, high, expected_high;
  };
  Meter_Scene scene;
  scene.Start();
  // From 90 the score reaches 100 and only equals the high score, which stays. From 120 it reaches
  // 130, and the high score jumps from 100 straight to it. Four merges fill the meter to 0.14, so
  // no level panel gets in the way.
  for (const Case c : {Case{0, 0, 10}, Case{90, 100, 100}, Case{100, 110, 110}, Case{120, 100, 130}}) {
    Level_Fn::score = c.score;
    Level_Fn::high_score = c.high;
    Level_Fn::LvL_UP(10);
    EXPECT_EQ(Level_Fn::score, c.score + 10);
    EXPECT_EQ(Level_Fn::high_score, c.expected_high) << "score " << c.score << ", high " << c.high;
    EXPECT_EQ(Text_Of(Global_Vars::HighScore_Display), std::to_string(c.expected_high));
  }
}

TEST(LevelMeter, EverySecondLevelAdIsAnInterstitial) {
  Meter_Scene scene;
  scene.Start();
  tx::ads::initialize();
  auto meter = tx::find("Game").get<Level_Fn>();
  // Dropped requests are added in, so the count shows how often an ad was asked for, whether or
  // not one could be shown.
  const auto asked = [] {
    const auto counts = tx::services::report().ads;
    return counts.interstitials + counts.interstitials_dropped;
  };
  for (int call = 1; call <= 6; ++call) {
    meter->ad_on_level();
    // Integer division gives 0, 1, 1, 2, 2, 3 for calls 1 to 6: the even calls ask and the odd
    // ones do not.
    EXPECT_EQ(asked(), call / 2) << "call " << call;
  }
}
