// Whole-game advances on the real game scene: from the merge that produces
// the barrier to the return of play, with the main loop moving the barrier
// and the spawn window.
#include "advance_fixture.h"
#include "persistence/Save_Fn.h"
#include "progression/Level_Fn.h"

namespace advance_test {
namespace {

class Game : public ::testing::Test {
 protected:
  void SetUp() override {
    Set_Up_Services(dir_);
    Engine().start_scene(1);
    Frames(2);  // the save file's start, then the first waiting ball
  }

  // Two equal balls, one dropped onto the other in the frame in view; their
  // merge makes the label `merged`.
  static void Merge_Two(int id, int series) {
    const float floor = Global_Vars::Frame_1.position().y - 12.0f;
    Spawn_Fn::Ball_Spwan(id, series, {-2, floor + 1.5f, 0}, 2);
    Spawn_Fn::Ball_Spwan(id, series, {-2, floor + 5.0f, 0}, 2);
  }

  tx::services::ScratchDir dir_;
};

struct Step_Case {
  const char* name;
  const char* barrier;
  std::int32_t ans, prod, stage;
  std::array<std::int32_t, 4> window;
  std::int32_t series;
  int merge_id;
  const char* next_barrier;
  std::int32_t next_ans, next_prod, next_stage;
  std::array<std::int32_t, 4> next_window;
  std::int32_t next_series;
};
void PrintTo(const Step_Case& c, std::ostream* os) { *os << c.name; }


class GameAdvance : public Game, public ::testing::WithParamInterface<Step_Case> {};

TEST_P(GameAdvance, RunsFromTheMergeToTheReturnOfPlay) {
  const Step_Case& c = GetParam();
  Controler::Barrier_Limit = c.barrier;
  Controler::ANS = c.ans;
  Controler::PROD = c.prod;
  Controler::SERIES_STAGE = c.stage;
  Controler::Spawn_VALUES = c.window;
  Controler::Spawn_SERIES = c.series;
  Merge_Two(c.merge_id, 0);
  const tx::ObjectRef first = Spawn_Fn::Collision_Spwaned_Ball;

  ASSERT_TRUE(Run_Until([] { return Global_Vars::UI_STATUS; }, 300)) << "no advance started";
  const tx::ObjectRef merged = Spawn_Fn::Collision_Spwaned_Ball;
  EXPECT_NE(merged, first);
  EXPECT_EQ(Controler::Barrier_Limit, c.next_barrier);
  EXPECT_EQ(Controler::ANS, c.next_ans);
  EXPECT_EQ(Controler::PROD, c.next_prod);
  EXPECT_EQ(Controler::SERIES_STAGE, c.next_stage);
  EXPECT_EQ(Controler::Spawn_VALUES, c.next_window);
  EXPECT_EQ(Controler::Spawn_SERIES, c.next_series);

  const float cam_y = Global_Vars::main_cam.object().position().y;
  ASSERT_TRUE(Run_Until([] { return !Global_Vars::UI_STATUS; }, 800)) << "play never resumed";
  EXPECT_FALSE(tx::alive(merged));
  EXPECT_FLOAT_EQ(Global_Vars::main_cam.object().position().y, cam_y - 30.0f);
  EXPECT_FLOAT_EQ(Global_Vars::Frame_Cap.position().y, cam_y - 30.0f);
  EXPECT_FLOAT_EQ(Global_Vars::Frame_1.position().y, cam_y - 60.0f);
  EXPECT_FLOAT_EQ(Global_Vars::Frame_2.position().y, cam_y - 30.0f);
  ASSERT_TRUE(tx::alive(Spawn_Fn::SPWANED_Lock_Ball));
  EXPECT_EQ(Label_Of(Spawn_Fn::SPWANED_Lock_Ball), c.next_barrier);
  EXPECT_EQ(Spawn_Fn::SPWANED_Lock_Ball.position(), Global_Vars::Lock_Ball.position());
  EXPECT_TRUE(Global_Vars::Level_Reward_Panel.active_self());

  Frames(1);
  ASSERT_TRUE(tx::alive(Spawn_Fn::Touch_Spwaned_Ball));
  EXPECT_EQ(Spawn_Fn::Touch_Spwaned_Ball.position(), Global_Vars::Spwan_Point.position());
  const Save_Fn::Save_Game saved = Save_Fn::Make_Record();
  EXPECT_FLOAT_EQ(saved.Cam_Pos_Y, cam_y - 30.0f);
  EXPECT_EQ(saved.Barrier_lmit, c.next_barrier);
}

INSTANTIATE_TEST_SUITE_P(
    Barriers, GameAdvance,
    ::testing::Values(Step_Case{"First", "256", 256, 256, 0, {0, 1, 2, 3}, 0, 6, "512", 512, 512, 0, {0, 1, 2, 3}, 0},
                      Step_Case{"To2048", "1024", 1024, 1024, 0, {0, 1, 2, 3}, 0, 8, "2048", 2048, 2, 1, {1, 2, 3, 4}, 1},
                      Step_Case{"To4K", "2048", 2048, 2, 1, {1, 2, 3, 4}, 1, 9, "4K", 4, 4, 1, {2, 3, 4, 5}, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Game, PlayGoesOnPastTheEndOfTheLadder) {
  // "2048QDI" is the last barrier text: the stage has left the ladder.
  Controler::Barrier_Limit = "2048QDI";
  Controler::ANS = 2048;
  Controler::PROD = 2;
  Controler::SERIES_STAGE = 17;
  Controler::Spawn_VALUES = {7, 8, 9, 10};
  Controler::Spawn_SERIES = 167;
  Merge_Two(9, 16);  // two "1024QDI"

  ASSERT_TRUE(Run_Until([] { return Global_Vars::UI_STATUS; }, 300));
  EXPECT_EQ(Controler::Barrier_Limit, "2048QDI");
  EXPECT_EQ(Controler::SERIES_STAGE, 17);
  ASSERT_TRUE(Run_Until([] { return !Global_Vars::UI_STATUS; }, 800));
  EXPECT_FLOAT_EQ(Global_Vars::main_cam.object().position().y, -30.0f);

  // The merged label started one advance only: play stays on and a ball waits.
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    ASSERT_FALSE(Global_Vars::UI_STATUS) << "a second advance started at frame " << i;
  }
  EXPECT_TRUE(tx::alive(Spawn_Fn::Touch_Spwaned_Ball));
  EXPECT_FLOAT_EQ(Global_Vars::main_cam.object().position().y, -30.0f);
}

TEST_F(Game, ANewGameDoesNotAdvanceOnTheOldGamesLastMerge) {
  Controler::Barrier_Limit = "512";
  Controler::ANS = 512;
  Controler::PROD = 512;
  Merge_Two(6, 0);  // makes "256", below the barrier
  ASSERT_TRUE(Run_Until([] { return Controler::Barrier_Check == "256"; }, 300));
  GameOver_Fn::GameOver_FN();
  ASSERT_EQ(Controler::Barrier_Limit, "256");
  for (int i = 0; i < 100; ++i) {
    Frames(1);
    ASSERT_FALSE(Global_Vars::UI_STATUS) << "an advance started at frame " << i;
  }
  EXPECT_EQ(Controler::Barrier_Limit, "256");
}

TEST_F(Game, ABallStuckAtTheOverflowLineEndsTheGameAndRetryStartsANewOne) {
  Level_Fn::score = 90;
  // A ball of the board held across the line, as the top of a pile would rest there.
  const tx::ObjectRef line = GameOver_Fn::trans;
  Spawn_Fn::Ball_Spwan(3, 0, line.position(), 2);
  const tx::ObjectRef stuck = Spawn_Fn::Collision_Spwaned_Ball;
  stuck.get<tx::Rigidbody2D>()->set_body_type(tx::BodyType::kinematic);

  const tx::ObjectRef panel = Global_Vars::GameOver_Panel;
  ASSERT_TRUE(Run_Until([&] { return panel.active_self(); }, 600)) << "no game over";
  const tx::ObjectRef retry = panel.find_child("Retry");
  ASSERT_TRUE(tx::alive(retry));
  EXPECT_FALSE(retry.active_self());
  ASSERT_TRUE(Run_Until([&] { return retry.active_self(); }, 200)) << "no retry button";
  retry.get<tx::Button>()->press();

  EXPECT_FALSE(panel.active_self());
  EXPECT_FALSE(retry.active_self());
  EXPECT_EQ(Level_Fn::score, 0);
  EXPECT_EQ(Controler::Barrier_Limit, "256");
  Frames(2);
  EXPECT_FALSE(tx::alive(stuck));
  EXPECT_TRUE(tx::alive(Spawn_Fn::Touch_Spwaned_Ball));
  EXPECT_TRUE(tx::alive(Spawn_Fn::SPWANED_Lock_Ball));
  // The old balls stay until the end of the frame after the press: one more
  // stay may take its step off the fresh count.
  EXPECT_GE(GameOver_Fn::timeremaining, 10.0f - 0.021f);
  EXPECT_FALSE(panel.active_self());
}

}  // namespace
}  // namespace advance_test
