// The board advance on a small board: where the camera, the cap, the frames
// and the pushers end up, which doors open, and what a missing ball changes.
#include "advance_fixture.h"

namespace advance_test {
namespace {

// Compares each axis within 1e-4, which leaves room for rounding over many frame steps, and names
// the object on failure. The object must still be alive.
void Expect_At(tx::ObjectRef o, tx::Vec3 p) {
  const tx::Vec3 at = o.position();
  EXPECT_NEAR(at.x, p.x, 1e-4f) << o.name();
  EXPECT_NEAR(at.y, p.y, 1e-4f) << o.name();
  EXPECT_NEAR(at.z, p.z, 1e-4f) << o.name();
}

// Each frame has one set of doors per skin, found by tag: frame 1 with skin 3 gives
// "F-1_P-3_Doors".
tx::Ref<tx::Animator> Doors_Anim(int frame, int skin) {
  return tx::find_with_tag("F-" + std::to_string(frame) + "_P-" + std::to_string(skin) + "_Doors").get<tx::Animator>();
}

// One starting arrangement: the height of each frame, the level skin, and which frames are
// expected to open their doors.
struct Layout {
  const char* name;
  float frame_1_y;
  float frame_2_y;
  int skin;
  bool opens_1;
  bool opens_2;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }


// Board already derives from ::testing::Test, so only the parameter interface is added here.
class AdvanceLayout : public Board, public ::testing::WithParamInterface<Layout> {};

// Follows one advance through three moments: the doors opening, the pushers at work halfway down,
// and the board at rest.
TEST_P(AdvanceLayout, MovesTheViewOneFrameDownAndTheOpenedFramesBelowIt) {
  const Layout& c = GetParam();
  Global_Vars::LEVEL_SKIN_ID = c.skin;
  Global_Vars::Frame_1.set_position({0, c.frame_1_y, 0});
  Global_Vars::Frame_2.set_position({0, c.frame_2_y, 0});
  // Read after the frames are placed, because an unopened frame's pushers are later expected
  // exactly where this layout put them.
  const tx::Vec3 p1_f1 = Pusher("Pusher-1_F1").position();
  const tx::Vec3 p1_f2 = Pusher("Pusher-1_F2").position();
  // Index 7 holds the template for 2 << 7, the 256 ball.
  const tx::ObjectRef ball = tx::instantiate(Global_Vars::ball_Type_0[7], {1, -8, 0});
  Global_Vars::TotalBalls_Spwaned.push_back(ball);

  Level_Movement_Fn* lm = &*tx::find("Game").get<Level_Movement_Fn>();
  lm->start_routine(Level_Movement_Fn::LevelUP_Ball(ball));
  // No frame has run yet, so the flag must be raised in the part of the routine that start_routine
  // runs at once.
  EXPECT_TRUE(Global_Vars::UI_STATUS);

  // The doors open once the ball is in the lock ring and the ring is hidden.
  ASSERT_TRUE(Run_Until([] { return !Global_Vars::Lock_Ring.active_self(); }, 400));
  EXPECT_FALSE(tx::alive(ball));
  EXPECT_EQ(Level_Movement_Fn::_F_1_Doors, c.opens_1);
  EXPECT_EQ(Level_Movement_Fn::_F_2_Doors, c.opens_2);
  EXPECT_EQ(Doors_Anim(1, c.skin)->get_bool("Open"), c.opens_1);
  EXPECT_EQ(Doors_Anim(2, c.skin)->get_bool("Open"), c.opens_2);
  // Only the doors of the skin in use may open; the other six sets stay shut on both frames.
  for (int other = 0; other < 7; ++other) {
    if (other == c.skin) continue;
    EXPECT_FALSE(Doors_Anim(1, other)->get_bool("Open")) << "skin " << other;
    EXPECT_FALSE(Doors_Anim(2, other)->get_bool("Open")) << "skin " << other;
  }

  // Halfway down the pushers of an opened frame work at y = 0.
  ASSERT_TRUE(Run_Until([&] { return Camera_Position().y < -15.0f; }, 400));
  // The camera travels from 0 to -30, so it has just passed the midpoint. An x strictly between
  // -10 and -6 shows the pusher away from its resting place at -10.
  const tx::Vec3 mid = Pusher("Pusher-1_F1").position();
  if (c.opens_1) {
    EXPECT_FLOAT_EQ(mid.y, 0.0f);
    EXPECT_GT(mid.x, -10.0f);
    EXPECT_LT(mid.x, -6.0f);
  } else {
    Expect_At(Pusher("Pusher-1_F1"), p1_f1);
  }

  ASSERT_TRUE(Run_Until([] { return !Global_Vars::UI_STATUS; }, 600));
  Expect_At(Global_Vars::main_cam.object(), {0, -30, -10});
  Expect_At(Global_Vars::Frame_Cap, {0, -30, 0});
  // An opened frame lands 30 below the new view at -30, hence -60. With both opened, both end
  // there; an unopened frame keeps its starting height.
  Expect_At(Global_Vars::Frame_1, {0, c.opens_1 ? -60.0f : c.frame_1_y, 0});
  Expect_At(Global_Vars::Frame_2, {0, c.opens_2 ? -60.0f : c.frame_2_y, 0});
  if (c.opens_1) {
    Expect_At(Pusher("Pusher-1_F1"), {-10, 0, 0});
    Expect_At(Pusher("Pusher-2_F1"), {10, 0, 0});
    EXPECT_TRUE(Doors_Anim(1, c.skin)->get_bool("Close"));
    EXPECT_FALSE(Doors_Anim(1, c.skin)->get_bool("Open"));
  }
  if (c.opens_2) {
    Expect_At(Pusher("Pusher-1_F2"), {-10, 0, 0});
    Expect_At(Pusher("Pusher-2_F2"), {10, 0, 0});
  } else {
    Expect_At(Pusher("Pusher-1_F2"), p1_f2);
  }
  // Both flags must be down again, or the next advance would start with doors marked open.
  EXPECT_FALSE(Level_Movement_Fn::_F_1_Doors);
  EXPECT_FALSE(Level_Movement_Fn::_F_2_Doors);
  // Back near the size it had: both zooms stop one frame's step short.
  EXPECT_NEAR(Global_Vars::main_cam->size, 12.0f, 0.1f);
}

// In these cases frames at 0 and 20 open, while those at -30 and 100 do not. The last argument
// turns each name into the test's suffix, so names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Layouts, AdvanceLayout,
                         ::testing::Values(Layout{"InView", 0, -30, 0, true, false},
                                           Layout{"NeitherInView", 100, -30, 0, false, false},
                                           Layout{"BothInView", 0, 20, 0, true, true},
                                           Layout{"LevelSkin3", 0, -30, 3, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Board, ResumesPlayWithTheNewBarrierBallAndOpensTheLevelReward) {
  const tx::ObjectRef ball = tx::instantiate(Global_Vars::ball_Type_0[7], {1, -8, 0});
  const tx::ObjectRef waiting = tx::instantiate(Global_Vars::ball_Type_0[1], {0, 8, 0});
  // Stands in for the ball waiting to be dropped; the advance is expected to remove it.
  Spawn_Fn::Touch_Spwaned_Ball = waiting;
  Global_Vars::TotalBalls_Spwaned.push_back(ball);
  ASSERT_TRUE(Advance(ball));

  EXPECT_FALSE(tx::alive(waiting));
  EXPECT_TRUE(Global_Vars::SPAWAN_STATUS);
  EXPECT_TRUE(Global_Vars::Control_Panel.active_self());
  EXPECT_TRUE(Global_Vars::Coins_Display_Panel.active_self());
  EXPECT_TRUE(Global_Vars::Lock_Ring.active_self());
  ASSERT_TRUE(tx::alive(Spawn_Fn::SPWANED_Lock_Ball));
  // The label matches the Barrier_Limit that the fixture set to "512".
  EXPECT_EQ(Label_Of(Spawn_Fn::SPWANED_Lock_Ball), "512");
  Expect_At(Spawn_Fn::SPWANED_Lock_Ball, Global_Vars::Lock_Ball.position());
  // The ring sits 12 above the cap and the cap has moved down 30, so the new barrier ball waits at
  // -18.
  EXPECT_NEAR(Global_Vars::Lock_Ball.position().y, 12.0f - 30.0f, 1e-4f);

  EXPECT_TRUE(Global_Vars::Level_Reward_Panel.active_self());
  EXPECT_FALSE(NoThanks().active_self());
  // 151 frames of 0.02 s make 3.02 s, by which time the delayed button must have appeared.
  Frames(151);
  ASSERT_TRUE(NoThanks().active_self());
  // The press runs the click list in the board's scene data, which hides the button and then the
  // panel.
  NoThanks().get<tx::Button>()->press();
  EXPECT_FALSE(NoThanks().active_self());
  EXPECT_FALSE(Global_Vars::Level_Reward_Panel.active_self());
}

TEST_F(Board, TheBallLeavesPlayAndFliesIntoTheLockRing) {
  const tx::ObjectRef ball = tx::instantiate(Global_Vars::ball_Type_0[7], {2, -8, 0});
  Global_Vars::TotalBalls_Spwaned.push_back(ball);
  const tx::Vec3 scale = ball.local_scale();
  tx::find("Game").get<Level_Movement_Fn>()->start_routine(Level_Movement_Fn::LevelUP_Ball(ball));
  // 76 frames are 1.52 s, just past the end of the zoom that takes the camera from size 12 to 15.
  Frames(76);  // the zoom takes 1.5 s
  EXPECT_NEAR(Global_Vars::main_cam->size, 15.0f, 0.05f);
  // During the flight the ball must neither be moved by forces nor touch other balls.
  EXPECT_EQ(ball.get<tx::Rigidbody2D>()->body_type(), tx::BodyType::kinematic);
  EXPECT_FALSE(ball.get<tx::CircleCollider2D>()->enabled());
  EXPECT_FALSE(Global_Vars::Control_Panel.active_self());
  Frames(52);  // glide to the middle of the view
  EXPECT_NEAR(ball.position().x, 0.0f, 0.05f);
  EXPECT_NEAR(ball.position().y, 0.0f, 0.05f);
  EXPECT_NEAR(ball.local_scale().x, 0.8f, 0.01f);
  // Still on the board list until it is gone.
  EXPECT_EQ(Global_Vars::TotalBalls_Spwaned.back(), ball);
  Frames(50 + 20);  // the wait, then most of the flight
  ASSERT_TRUE(tx::alive(ball));
  // The ring is at y = 12, so the ball has covered over two thirds of the way, growing back from
  // 0.8 towards its first scale.
  EXPECT_GT(ball.position().y, 8.0f);
  EXPECT_GT(ball.local_scale().x, 0.8f);
  EXPECT_LE(ball.local_scale().x, scale.x + 1e-4f);
  // The ball was alive 20 frames into the flight and must be gone by frame 35.
  Frames(15);
  EXPECT_FALSE(tx::alive(ball));
}

TEST_F(Board, AnAdvanceWithoutItsBallStillMovesTheBoard) {
  const tx::ObjectRef ball = tx::instantiate(Global_Vars::ball_Type_0[7], {1, -8, 0});
  tx::destroy(ball);
  // Destruction takes effect at the end of a frame, so the handle only reads as dead after this.
  Frames(1);
  ASSERT_FALSE(tx::alive(ball));
  ASSERT_TRUE(Advance(ball));
  Expect_At(Global_Vars::main_cam.object(), {0, -30, -10});
  Expect_At(Global_Vars::Frame_1, {0, -60, 0});
  EXPECT_TRUE(tx::alive(Spawn_Fn::SPWANED_Lock_Ball));

  // A second advance moves the other frame below.
  ASSERT_TRUE(Advance(tx::ObjectRef()));
  Expect_At(Global_Vars::main_cam.object(), {0, -60, -10});
  Expect_At(Global_Vars::Frame_Cap, {0, -60, 0});
  // Frame_2 stood level with the camera at -30, so this time it moves, to 30 below the new view at
  // -60. Frame_1 is already at -60 and stays.
  Expect_At(Global_Vars::Frame_2, {0, -90, 0});
  Expect_At(Global_Vars::Frame_1, {0, -60, 0});
}

}  // namespace
}  // namespace advance_test
