// The overflow line's count, its warning, and the two ways on from a game over.
#include "advance_fixture.h"
#include "persistence/Save_Fn.h"
#include "progression/Level_Fn.h"

namespace advance_test {
namespace {

// The line runs across y = 5 with the cap at the origin.
constexpr tx::Vec3 In_Area{-2, 5, 0};
constexpr tx::Vec3 In_Area_2{2, 5, 0};
constexpr tx::Vec3 Clear{0, -5, 0};

bool Warning_Shown() {
  const tx::ObjectRef w = GameOver_Fn::trans.find_child("Warning");
  return w.get<tx::SpriteRenderer>()->enabled() && w.get<tx::Animator>()->get_bool("dotplay");
}
bool Panel_Open() { return Global_Vars::GameOver_Panel.active_self(); }

struct Count_Case {
  const char* name;
  int balls;
  int frames_to_game_over;  // one physics step per frame
};
void PrintTo(const Count_Case& c, std::ostream* os) { *os << c.name; }


class OverflowCount : public Board, public ::testing::WithParamInterface<Count_Case> {};

TEST_P(OverflowCount, RunsOutAfterTenSecondsOfStayShared) {
  const Count_Case& c = GetParam();
  Still_Ball(In_Area);
  if (c.balls == 2) Still_Ball(In_Area_2);
  Frames(1);
  EXPECT_TRUE(Warning_Shown());
  Frames(c.frames_to_game_over - 2);
  EXPECT_FALSE(Panel_Open());
  EXPECT_GT(GameOver_Fn::timeremaining, 0.0f);
  Frames(1);
  EXPECT_TRUE(Panel_Open());
  EXPECT_LE(GameOver_Fn::timeremaining, 0.0f);
  EXPECT_FALSE(Retry().active_self());
  Frames(151);
  EXPECT_TRUE(Retry().active_self());
}

INSTANTIATE_TEST_SUITE_P(Balls, OverflowCount,
                         ::testing::Values(Count_Case{"OneBall", 1, 500}, Count_Case{"TwoBalls", 2, 250}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Board, TheGameOverPanelOpensOncePerGameOver) {
  Still_Ball(In_Area);
  ASSERT_TRUE(Run_Until(Panel_Open, 600));
  // Had every further stay opened it again, its pop would start over at
  // every step and it would never reach full size.
  Frames(50);
  EXPECT_FLOAT_EQ(Global_Vars::GameOver_Panel.local_scale().x, 1.0f);
}

TEST_F(Board, ABallLeavingRestoresTheFullCountAndHidesTheWarning) {
  const tx::ObjectRef a = Still_Ball(In_Area);
  Frames(300);  // six seconds
  EXPECT_NEAR(GameOver_Fn::timeremaining, 4.0f, 1e-3f);
  a.set_position(Clear);
  Frames(1);
  EXPECT_EQ(GameOver_Fn::timeremaining, 10.0f);
  EXPECT_FALSE(Warning_Shown());
  a.set_position(In_Area);
  Frames(499);
  EXPECT_FALSE(Panel_Open());
  Frames(1);
  EXPECT_TRUE(Panel_Open());
}

TEST_F(Board, OneOfTwoBallsLeavingResetsTheCountWhileTheOtherRunsItDownUnwarned) {
  const tx::ObjectRef a = Still_Ball(In_Area);
  Still_Ball(In_Area_2);
  Frames(100);
  a.set_position(Clear);
  Frames(1);
  // The exit came after this step's stays: the other ball's step is not yet taken off.
  EXPECT_NEAR(GameOver_Fn::timeremaining, 10.0f, 1e-4f);
  EXPECT_FALSE(Warning_Shown());
  Frames(100);
  EXPECT_NEAR(GameOver_Fn::timeremaining, 8.0f, 0.03f);
  EXPECT_FALSE(Warning_Shown());
}

TEST_F(Board, BallsOffTheBoardChangeNothing) {
  Still_Ball(In_Area, false);
  Frames(600);
  EXPECT_EQ(GameOver_Fn::timeremaining, 10.0f);
  EXPECT_FALSE(Warning_Shown());
  EXPECT_FALSE(Panel_Open());
}

TEST_F(Board, APauseFreezesTheCountAndTheWarning) {
  const tx::ObjectRef a = Still_Ball(In_Area);
  Frames(100);
  const float left = GameOver_Fn::timeremaining;
  Global_Vars::UI_STATUS = true;
  Frames(600);
  a.set_position(Clear);  // a leave while paused does not reset either
  Frames(1);
  EXPECT_EQ(GameOver_Fn::timeremaining, left);
  EXPECT_TRUE(Warning_Shown());
  EXPECT_FALSE(Panel_Open());
}

TEST_F(Board, TheCountStandsStillThroughABoardAdvance) {
  Still_Ball(In_Area);
  Frames(100);
  const float left = GameOver_Fn::timeremaining;
  // The advance carries the line away from the ball; its leave is not counted.
  ASSERT_TRUE(Advance(tx::ObjectRef()));
  EXPECT_EQ(GameOver_Fn::timeremaining, left);
  EXPECT_TRUE(Warning_Shown());
}

// A board in the middle of a game: two balls, a waiting ball, the barrier
// ball, a half-spent count and the line's warning on.
class AfterGameOver : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    Controler::Barrier_Limit = "1024K";
    Controler::ANS = 1024;
    Controler::PROD = 1024;
    Controler::SERIES_STAGE = 1;
    Controler::Barrier_Check = "256";
    Controler::Spawn_VALUES = {5, 6, 7, 8};
    Controler::Spawn_SERIES = 16;
    Level_Fn::score = 120;
    Level_Fn::high_score = 300;
    Level_Fn::level = 4;
    Level_Fn::slider_value = 0.5f;
    Global_Vars::PowerUP_2X_Count = 2;
    Global_Vars::Spins_Remaining = 4;
    Global_Vars::main_cam.object().set_position({0, -30, -10});
    Global_Vars::Frame_1.set_position({0, -60, 0});
    Global_Vars::Frame_Cap.set_position({0, -30, 0});
    board_ = {Still_Ball({-2, -25, 0}), Still_Ball({2, -25, 0})};
    Spawn_Fn::Touch_Spwaned_Ball = tx::instantiate(Global_Vars::ball_Type_0[2], {0, -22, 0});
    Controler::lock_Ball_Spwan();
    old_lock_ = Spawn_Fn::SPWANED_Lock_Ball;
    waiting_ = Spawn_Fn::Touch_Spwaned_Ball;
    GameOver_Fn::timeremaining = 3.0f;
    Global_Vars::GameOver_Panel.set_active(true);
    saves_ = Save_Fn::Saves_Made;
  }

  void Expect_Cleared_Board() {
    EXPECT_EQ(GameOver_Fn::timeremaining, 10.0f);
    EXPECT_TRUE(Global_Vars::SPAWAN_STATUS);
    EXPECT_FALSE(Global_Vars::UI_STATUS);
    EXPECT_EQ(Save_Fn::Saves_Made, saves_ + 1);
    ASSERT_TRUE(tx::alive(Spawn_Fn::SPWANED_Lock_Ball));
    EXPECT_NE(Spawn_Fn::SPWANED_Lock_Ball, old_lock_);
    Frames(1);
    for (tx::ObjectRef b : board_) EXPECT_FALSE(tx::alive(b));
    EXPECT_FALSE(tx::alive(waiting_));
    EXPECT_FALSE(tx::alive(old_lock_));
    EXPECT_EQ(Global_Vars::TotalBalls_Spwaned.size(), 2u);  // dead entries wait for the purge
    // Untouched: the stock, the spins, the frames and the camera; the panel is the scene's to hide.
    EXPECT_EQ(Global_Vars::PowerUP_2X_Count, 2);
    EXPECT_EQ(Global_Vars::Spins_Remaining, 4);
    EXPECT_EQ(Global_Vars::main_cam.object().position().y, -30.0f);
    EXPECT_EQ(Global_Vars::Frame_1.position().y, -60.0f);
    EXPECT_TRUE(Panel_Open());
  }

  std::vector<tx::ObjectRef> board_;
  tx::ObjectRef waiting_;
  tx::ObjectRef old_lock_;
  std::int64_t saves_ = 0;
};

TEST_F(AfterGameOver, GameOverStartsANewGameFromTheHeightReached) {
  GameOver_Fn::GameOver_FN();
  EXPECT_EQ(Controler::Barrier_Limit, "256");
  EXPECT_EQ(Controler::ANS, 256);
  EXPECT_EQ(Controler::PROD, 256);
  EXPECT_EQ(Controler::SERIES_STAGE, 0);
  EXPECT_TRUE(Controler::Barrier_Check.empty());
  EXPECT_EQ(Controler::Spawn_VALUES, (std::array<std::int32_t, 4>{0, 1, 2, 3}));
  EXPECT_EQ(Controler::Spawn_setVALUES, (std::array<std::int32_t, 4>{0, 1, 2, 3}));
  EXPECT_EQ(Controler::SpawnSERIES_VALUES, (std::array<std::int32_t, 4>{0, 1, 2, 3}));
  EXPECT_EQ(Controler::Spawn_SERIES, 0);
  EXPECT_EQ(Level_Fn::score, 0);
  EXPECT_EQ(Level_Fn::slider_value, 0.0f);
  EXPECT_EQ(Level_Fn::level, 4);
  EXPECT_EQ(Level_Fn::high_score, 300);
  EXPECT_EQ(Label_Of(Spawn_Fn::SPWANED_Lock_Ball), "256");
  EXPECT_EQ(Global_Vars::Score_display->text, "0");
  EXPECT_EQ(Global_Vars::Level_Present->text, "4");
  Expect_Cleared_Board();
}

TEST_F(AfterGameOver, ContinueClearsTheBoardAndKeepsTheGame) {
  GameOver_Fn::Continue_FN();
  EXPECT_EQ(Controler::Barrier_Limit, "1024K");
  EXPECT_EQ(Controler::ANS, 1024);
  EXPECT_EQ(Controler::SERIES_STAGE, 1);
  EXPECT_EQ(Controler::Spawn_VALUES, (std::array<std::int32_t, 4>{5, 6, 7, 8}));
  EXPECT_EQ(Controler::Spawn_SERIES, 16);
  EXPECT_EQ(Level_Fn::score, 120);
  EXPECT_EQ(Level_Fn::slider_value, 0.5f);
  EXPECT_EQ(Level_Fn::level, 4);
  EXPECT_EQ(Label_Of(Spawn_Fn::SPWANED_Lock_Ball), "1024K");
  EXPECT_EQ(Global_Vars::Score_display->text, "120");
  Expect_Cleared_Board();
}

TEST_F(AfterGameOver, TheRetryButtonStartsANewGameAndHidesThePanel) {
  Retry().set_active(true);
  Retry().get<tx::Button>()->press();
  EXPECT_EQ(Level_Fn::score, 0);
  EXPECT_FALSE(Retry().active_self());
  EXPECT_FALSE(Panel_Open());
}

}  // namespace
}  // namespace advance_test
