// The way-out buttons of the reward panels: three seconds late, and never
// when their panel closed first.
#include "advance_fixture.h"

namespace advance_test {
namespace {

struct Timer_Case {
  const char* routine;
  bool game_over_panel;  // else the level reward panel
};
void PrintTo(const Timer_Case& c, std::ostream* os) { *os << c.routine; }


class DelayedButton : public Board, public ::testing::WithParamInterface<Timer_Case> {
 protected:
  // The panel and the button its routine shows. The wheel's prize panel is
  // not part of this board: its routine is run on the game-over panel with a
  // continue button of its own.
  void Pick() {
    const Timer_Case& c = GetParam();
    panel_ = c.game_over_panel ? Global_Vars::GameOver_Panel : Global_Vars::Level_Reward_Panel;
    timer_ = panel_.get<Fortunewheel_Timer>();
    if (std::string(c.routine) == "Timer_on_Fortune") timer_->continue_button = Retry();
    button_ = c.game_over_panel ? Retry() : NoThanks();
    panel_.set_active(true);
  }
  tx::ObjectRef panel_;
  tx::ObjectRef button_;
  tx::Ref<Fortunewheel_Timer> timer_;
};

TEST_P(DelayedButton, ShowsItsButtonThreeSecondsAfterThePanelOpened) {
  Pick();
  timer_->start_routine(GetParam().routine);
  Frames(149);
  EXPECT_FALSE(button_.active_self());
  Frames(2);
  EXPECT_TRUE(button_.active_self());
}

TEST_P(DelayedButton, ShowsNothingWhenThePanelClosesFirst) {
  Pick();
  timer_->start_routine(GetParam().routine);
  Frames(100);
  panel_.set_active(false);
  Frames(100);
  panel_.set_active(true);
  Frames(200);
  EXPECT_FALSE(button_.active_self());
}

INSTANTIATE_TEST_SUITE_P(Panels, DelayedButton,
                         ::testing::Values(Timer_Case{"Timer_on_Gameover", true},
                                           Timer_Case{"Timer_on_LevelReward", false},
                                           Timer_Case{"Timer_on_Fortune", true}),
                         [](const auto& p) { return std::string(p.param.routine); });

TEST_F(Board, TwoRoutinesOnOnePanelEachShowTheButtonInTheirOwnTime) {
  const tx::ObjectRef panel = Global_Vars::Level_Reward_Panel;
  panel.set_active(true);
  const auto timer = panel.get<Fortunewheel_Timer>();
  timer->start_routine("Timer_on_LevelReward");
  Frames(100);
  timer->start_routine("Timer_on_LevelReward");
  Frames(51);
  ASSERT_TRUE(NoThanks().active_self());
  NoThanks().set_active(false);
  Frames(98);
  EXPECT_FALSE(NoThanks().active_self());
  Frames(2);
  EXPECT_TRUE(NoThanks().active_self());
}

}  // namespace
}  // namespace advance_test
