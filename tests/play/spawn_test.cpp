/*
 * Spawns balls through Spawn_Fn::Ball_Spwan and checks what each mode sets up. The last argument
 * picks the mode, and with it the static reference that receives the ball: 1 makes the waiting
 * ball (Touch_Spwaned_Ball), 2 a merged ball (Collision_Spwaned_Ball), 3 the barrier ball
 * (SPWANED_Lock_Ball). A request that makes nothing leaves those references as they were, so the
 * tests compare them with earlier values.
 */
#include "core/Controler.h"
#include "fixture.h"

using play_fixture::Board;

using Spawner = Board;

TEST_F(Spawner, WaitingBallHangsAtTheDropPointAndWobbles) {
  Spawn_Fn::Ball_Spwan(5, 1, {0, 8, 0}, 1);
  const tx::ObjectRef ball = Spawn_Fn::Touch_Spwaned_Ball;
  ASSERT_TRUE(tx::alive(ball));
  EXPECT_EQ(Label(ball), "64K");
  // The tag is the bare value without the suffix, so "64" and "64K" share one.
  EXPECT_EQ(ball.tag(), "64");
  EXPECT_EQ(ball.parent(), Global_Vars::BallTYPE_Container[5]);
  EXPECT_EQ(ball.position(), (tx::Vec3{0, 8, 0}));
  EXPECT_TRUE(ball.get_in_children<tx::TrailRenderer>(true)->enabled());
  EXPECT_TRUE(ball.get<Touch_Fn>()->enabled());
  EXPECT_EQ(ball.get<collision_Fn>()->this_ballID, 5);
  EXPECT_EQ(ball.get<collision_Fn>()->this_ballSERIES, 1);
  // A waiting ball joins the board list only when it lands.
  EXPECT_EQ(Times_On_Board(ball), 0);

  const float rest_y = ball.local_scale().y;
  // Six frames are 0.1 s, still inside the first 0.15 s stretch.
  Frames(6);
  EXPECT_GT(ball.local_scale().y, rest_y);  // the wobble's first stretch
  EXPECT_NEAR(ball.position().y, 8.0f, 1e-4f);  // the template holds it up
}

TEST_F(Spawner, MergedBallFallsJoinsTheBoardAndNamesTheBarrierCheck) {
  Spawn_Fn::Ball_Spwan(1, 1, {1, 2, 0}, 2);
  const tx::ObjectRef ball = Spawn_Fn::Collision_Spwaned_Ball;
  ASSERT_TRUE(tx::alive(ball));
  EXPECT_EQ(Label(ball), "4K");
  // Each mode 2 spawn leaves its label here, to be compared with the barrier.
  EXPECT_EQ(Controler::Barrier_Check, "4K");
  EXPECT_EQ(ball.get<tx::Rigidbody2D>()->gravity_scale(), 3.0f);
  EXPECT_FALSE(ball.get<Touch_Fn>()->enabled());
  EXPECT_EQ(Times_On_Board(ball), 1);
  EXPECT_EQ(ball.parent(), Global_Vars::BallTYPE_Container[1]);
  EXPECT_EQ(Global_Vars::particles[0].object().position(), (tx::Vec3{1, 2, 0}));
  EXPECT_TRUE(Global_Vars::particles[0]->playing());
  Frames(5);
  EXPECT_LT(ball.position().y, 2.0f);
}

TEST_F(Spawner, OnlySeries1To16AddASuffix) {
  // With id 10, series 0, 17 and -1 all give a bare "2048": values outside the range are accepted
  // and shown without a suffix.
  for (int series : {0, 17, -1}) {
    Spawn_Fn::Ball_Spwan(10, series, {0, 0, 0}, 2);
    EXPECT_EQ(Label(Spawn_Fn::Collision_Spwaned_Ball), "2048") << series;
  }
  Spawn_Fn::Ball_Spwan(10, 16, {0, 0, 0}, 2);
  EXPECT_EQ(Label(Spawn_Fn::Collision_Spwaned_Ball), "2048QDI");
}

TEST_F(Spawner, BarrierBallShowsTheBarrierAndTakesNoPart) {
  Controler::Barrier_Limit = "256K";
  // Id 7 with series 0 would read "256"; the "K" can only come from Barrier_Limit.
  Spawn_Fn::Ball_Spwan(7, 0, Global_Vars::Lock_Ball.position(), 3);
  const tx::ObjectRef ball = Spawn_Fn::SPWANED_Lock_Ball;
  ASSERT_TRUE(tx::alive(ball));
  EXPECT_EQ(ball.tag(), "256");
  EXPECT_EQ(Label(ball), "256K");
  EXPECT_EQ(ball.get<tx::Rigidbody2D>()->body_type(), tx::BodyType::static_body);
  for (const auto& collider : ball.get_all<tx::Collider2D>()) EXPECT_FALSE(collider->enabled());
  EXPECT_FALSE(ball.get<Touch_Fn>()->enabled());
  EXPECT_FALSE(ball.get<collision_Fn>()->enabled());
  EXPECT_EQ(Times_On_Board(ball), 0);
  EXPECT_NE(ball.parent(), Global_Vars::BallTYPE_Container[7]);
  Frames(5);
  EXPECT_EQ(ball.position(), Global_Vars::Lock_Ball.position());
}

TEST_F(Spawner, RequestsAndSkinsOffTheTableMakeNothing) {
  Spawn_Fn::Ball_Spwan(0, 0, {0, 8, 0}, 1);
  const tx::ObjectRef waiting = Spawn_Fn::Touch_Spwaned_Ball;
  Spawn_Fn::Ball_Spwan(2, 0, {0, 8, 0}, 4);  // no third power-up
  Spawn_Fn::Ball_Spwan(3, 0, {0, 8, 0}, 5);
  Spawn_Fn::Ball_Spwan(3, 0, {0, 8, 0}, 0);
  // An unchanged reference shows that none of the three requests replaced the waiting ball.
  EXPECT_EQ(Spawn_Fn::Touch_Spwaned_Ball, waiting);

  // No templates exist for this skin, so even the ordinary modes 1 and 2 must do nothing.
  Global_Vars::Ball_SKIN_ID = 12;
  // A marker text: it would be overwritten if a failed spawn still reported its label.
  Controler::Barrier_Check = "before";
  Spawn_Fn::Ball_Spwan(3, 0, {0, 8, 0}, 1);
  Spawn_Fn::Ball_Spwan(3, 0, {0, 0, 0}, 2);
  EXPECT_EQ(Spawn_Fn::Touch_Spwaned_Ball, waiting);
  EXPECT_FALSE(tx::alive(Spawn_Fn::Collision_Spwaned_Ball));
  EXPECT_EQ(Controler::Barrier_Check, "before");
  EXPECT_TRUE(Global_Vars::TotalBalls_Spwaned.empty());
}

// Skin 0 balls have circles, the other skins polygons; a skin change shows
// from the next ball on.
TEST_F(Spawner, TheSkinPicksTheTemplates) {
  Spawn_Fn::Ball_Spwan(2, 0, {0, 0, 0}, 2);
  const tx::ObjectRef before = Spawn_Fn::Collision_Spwaned_Ball;
  Global_Vars::Ball_SKIN_ID = 3;
  Spawn_Fn::Ball_Spwan(2, 0, {2, 0, 0}, 2);
  const tx::ObjectRef after = Spawn_Fn::Collision_Spwaned_Ball;
  // Checked after the skin change, so it also shows that balls already on the board keep their
  // shape.
  EXPECT_TRUE(tx::alive(before.get<tx::CircleCollider2D>()));
  EXPECT_TRUE(tx::alive(after.get<tx::PolygonCollider2D>()));
  EXPECT_FALSE(tx::alive(after.get<tx::CircleCollider2D>()));
}

TEST_F(Spawner, RestoringABoardLeavesTheLastLabelToCheck) {
  const int ids[] = {0, 4, 9};
  for (int i = 0; i < 3; ++i) Spawn_Fn::Ball_Spwan(ids[i], 0, {static_cast<float>(i) - 1.0f, 0, 0}, 2);
  EXPECT_EQ(Global_Vars::TotalBalls_Spwaned.size(), 3u);
  // Ids 0, 4 and 9 are "2", "32" and "1024"; each spawn overwrites the label, so the last one
  // stays.
  EXPECT_EQ(Controler::Barrier_Check, "1024");
}
