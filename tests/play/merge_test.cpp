/*
 * Checks how two touching balls become one: the next label, its place, the score, and the cases
 * where nothing may happen. Most tests call the merge component's contact handler directly, so
 * they decide which ball reports first and whether a frame passes in between. COLIDE_ONCE is the
 * state they share with that handler: the first matching pair takes it, and later pairs are
 * refused until it is cleared, which the tests do by hand. The new ball is read from
 * Spawn_Fn::Collision_Spwaned_Ball, which keeps its old value when nothing merged. The last tests
 * let the engine's physics and frame steps do the work.
 */
#include <algorithm>
#include <vector>

#include "core/Controler.h"
#include "fixture.h"

using play_fixture::Board;

namespace {

// What a first contact of a with b delivers to a's merge component.
void Touch(tx::ObjectRef a, tx::ObjectRef b) {
  // Only the other object is filled in, and only a's handler runs; the partner's side of the same
  // contact needs a second call with the arguments swapped.
  tx::Contact contact;
  contact.other = b;
  a.get<collision_Fn>()->on_collision_enter(contact);
}

// The board list can still hold destroyed balls, so its plain size would overstate what is left
// after a merge.
std::vector<tx::ObjectRef> Alive_Board() {
  std::vector<tx::ObjectRef> out;
  for (tx::ObjectRef b : Global_Vars::TotalBalls_Spwaned)
    if (tx::alive(b)) out.push_back(b);
  return out;
}

}  // namespace

using Merge = Board;

TEST_F(Merge, TwoEqualBallsBecomeTheNextValueWhereTheFirstWas) {
  const tx::ObjectRef a = Board_Ball(2, 0, {-1, 0, 0});  // "8"
  const tx::ObjectRef b = Board_Ball(2, 0, {1, 0, 0});
  Frames();
  // The score is static, so the test checks the gain and not the total.
  const int score = Level_Fn::score;

  // The handler that runs first decides the place: a stands at x = -1, and so does the new ball.
  // Swapping the two calls would move it to x = 1.
  Touch(a, b);
  Touch(b, a);  // the partner's handler finds the flag taken
  const tx::ObjectRef made = Spawn_Fn::Collision_Spwaned_Ball;
  EXPECT_EQ(Label(made), "16");
  EXPECT_EQ(made.position(), (tx::Vec3{-1, 0, 0}));
  EXPECT_EQ(Level_Fn::score, score + 10);
  EXPECT_TRUE(Global_Vars::COLIDE_ONCE);

  // The two old balls are checked only after a frame, once their destruction has gone through.
  Frames();
  EXPECT_FALSE(tx::alive(a));
  EXPECT_FALSE(tx::alive(b));
  const std::vector<tx::ObjectRef> left = Alive_Board();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], made);
  // Ids count powers of two from "2" at id 0, so "8" is id 2 and "16" is id 3.
  EXPECT_EQ(made.get<collision_Fn>()->this_ballID, 3);
  EXPECT_EQ(made.get<collision_Fn>()->this_ballSERIES, 0);
}

TEST_F(Merge, NextValueFollowsTheLadder) {
  // Below id 10 the id goes up by one and the suffix stays. A pair of "2048" (id 10) wraps round
  // to "4" with the next suffix: series 0 gives "4K" and series 15 gives "4QDI". Series 16 is the
  // last with a suffix, so its "2048QDI" pair becomes a plain "4".
  struct Case {
    int id, series;
    const char* made;
  } const cases[] = {{0, 0, "4"},     {5, 0, "128"},  {5, 1, "128K"}, {9, 16, "2048QDI"},
                     {10, 0, "4K"},   {10, 15, "4QDI"}, {10, 16, "4"}};
  float x = -4.0f;
  for (const Case& c : cases) {
    const tx::ObjectRef a = Board_Ball(c.id, c.series, {x, 0, 0});
    const tx::ObjectRef b = Board_Ball(c.id, c.series, {x, 2, 0});
    // The previous case took the flag, and no main loop runs here to give it back.
    Global_Vars::COLIDE_ONCE = false;
    Touch(a, b);
    EXPECT_EQ(Label(Spawn_Fn::Collision_Spwaned_Ball), c.made) << Ball_Ladder::label(c.id, c.series);
    EXPECT_EQ(Controler::Barrier_Check, c.made);
    // Steps of 1.2 spread the seven pairs from x = -4 to 3.2, since the merged balls of earlier
    // cases are still on the board.
    x += 1.2f;
  }
}

TEST_F(Merge, SameTagOtherSeriesSpendsTheFlagAndMergesNothing) {
  const tx::ObjectRef a = Board_Ball(5, 0, {-1, 0, 0});  // "64"
  const tx::ObjectRef b = Board_Ball(5, 1, {1, 0, 0});   // "64K"
  const tx::ObjectRef c = Board_Ball(3, 0, {-3, 0, 0});  // a pair of "16" that would merge
  const tx::ObjectRef d = Board_Ball(3, 0, {-3, 2, 0});
  // Each Board_Ball call overwrites this reference, so it now names d. It must still do so at the
  // end, which shows that no ball was made.
  const tx::ObjectRef last = Spawn_Fn::Collision_Spwaned_Ball;
  const int score = Level_Fn::score;

  // Both balls carry the tag "64", because the tag leaves the suffix out. The handler takes the
  // flag on equal tags and only then finds that the series differ.
  Touch(a, b);
  EXPECT_TRUE(Global_Vars::COLIDE_ONCE);
  Touch(c, d);  // the flag is spent for this frame
  Frames();
  for (tx::ObjectRef ball : {a, b, c, d}) EXPECT_TRUE(tx::alive(ball));
  EXPECT_EQ(Spawn_Fn::Collision_Spwaned_Ball, last);
  EXPECT_EQ(Level_Fn::score, score);
}

TEST_F(Merge, OneMergeBetweenTwoFrameSteps) {
  const tx::ObjectRef a = Board_Ball(1, 0, {-3, 0, 0});
  const tx::ObjectRef b = Board_Ball(1, 0, {-3, 2, 0});
  const tx::ObjectRef c = Board_Ball(4, 0, {3, 0, 0});
  const tx::ObjectRef d = Board_Ball(4, 0, {3, 2, 0});
  Global_Vars::COLIDE_ONCE = false;
  Touch(a, b);
  Touch(c, d);
  EXPECT_EQ(Label(Spawn_Fn::Collision_Spwaned_Ball), "8");
  // Had the second pair merged as well, its balls would be gone after this frame.
  Frames();
  EXPECT_TRUE(tx::alive(c));
  EXPECT_TRUE(tx::alive(d));

  Global_Vars::COLIDE_ONCE = false;  // what the main loop does in its next frame
  Touch(c, d);
  EXPECT_EQ(Label(Spawn_Fn::Collision_Spwaned_Ball), "64");
}

TEST_F(Merge, NothingWhilePausedOrAcrossValues) {
  const tx::ObjectRef a = Board_Ball(2, 0, {-1, 0, 0});
  const tx::ObjectRef b = Board_Ball(2, 0, {1, 0, 0});
  const tx::ObjectRef other_value = Board_Ball(3, 0, {0, 2, 0});
  const tx::ObjectRef last = Spawn_Fn::Collision_Spwaned_Ball;
  Global_Vars::COLIDE_ONCE = false;

  // A pause is checked before the flag is taken, so a contact during a pause does not use up the
  // merge of that frame.
  Global_Vars::UI_STATUS = true;
  Touch(a, b);
  EXPECT_FALSE(Global_Vars::COLIDE_ONCE);
  Global_Vars::UI_STATUS = false;
  Touch(a, other_value);
  // An object that is no ball at all must pass through the handler without effect.
  Touch(a, Global_Vars::Frame_1);
  EXPECT_FALSE(Global_Vars::COLIDE_ONCE);
  EXPECT_EQ(Spawn_Fn::Collision_Spwaned_Ball, last);
}

// The new ball is pulled toward the colliders around it; here only the
// partner lies within reach, on the right.
TEST_F(Merge, ThePushPullsTheNewBallTowardThePartner) {
  const tx::ObjectRef a = Board_Ball(0, 0, {0, 0, 0});
  const tx::ObjectRef b = Board_Ball(0, 0, {1.0f, 0, 0});
  Global_Vars::COLIDE_ONCE = false;
  // The new ball appears at x = 0, where a was, and the partner is at x = 1, so a pull toward it
  // shows as positive x velocity.
  Touch(a, b);
  const tx::ObjectRef made = Spawn_Fn::Collision_Spwaned_Ball;
  made.get<tx::Rigidbody2D>()->set_gravity_scale(0.0f);
  Frames(2);  // at least one physics step
  EXPECT_GT(made.get<tx::Rigidbody2D>()->velocity().x, 0.0f);
}

TEST_F(Merge, EachNewBallPurgesTheBoardList) {
  const tx::ObjectRef a = Board_Ball(2, 0, {-1, 0, 0});
  const tx::ObjectRef b = Board_Ball(2, 0, {1, 0, 0});
  Frames();
  tx::destroy(a);
  Frames();
  EXPECT_EQ(Global_Vars::TotalBalls_Spwaned.size(), 2u);  // the dead entry waits
  Board_Ball(4, 0, {3, 0, 0});
  // The new ball makes three entries; its start then drops the dead one and leaves b and the new
  // ball, in their old order.
  Frames();  // its start purges
  ASSERT_EQ(Global_Vars::TotalBalls_Spwaned.size(), 2u);
  EXPECT_EQ(Global_Vars::TotalBalls_Spwaned[0], b);
}

// Through the real contact path: two "2" balls set down touching merge into
// one "4" within a frame.
TEST_F(Merge, RealContactsMerge) {
  // The centres are 0.6 apart and half a unit above the floor's top at -4.5.
  Spawn_Fn::Ball_Spwan(0, 0, {-0.3f, -4.0f, 0}, 2);
  Spawn_Fn::Ball_Spwan(0, 0, {0.3f, -4.0f, 0}, 2);
  Frames(3);
  const std::vector<tx::ObjectRef> left = Alive_Board();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(Label(left[0]), "4");
  // Both balls report the contact, yet 10 points show that it was counted once.
  EXPECT_EQ(Level_Fn::score, 10);
}

TEST_F(Merge, WobbleStretchesSquashesAndSettles) {
  Spawn_Fn::Ball_Spwan(3, 0, {0, 8, 0}, 1);
  const tx::ObjectRef ball = Spawn_Fn::Touch_Spwaned_Ball;
  const tx::Vec3 rest = ball.local_scale();
  float highest = rest.y, lowest = rest.y;
  int frames_changing = 0;
  tx::Vec3 previous = rest;
  for (int i = 0; i < 60; ++i) {
    Frames();
    const tx::Vec3 s = ball.local_scale();
    // The wobble may change the height only; width and depth must stay exactly as they were.
    EXPECT_EQ(s.x, rest.x);
    EXPECT_EQ(s.z, rest.z);
    highest = std::max(highest, s.y);
    lowest = std::min(lowest, s.y);
    // Counting frames in which the scale changed measures how long the wobble lasts.
    if (s != previous) ++frames_changing;
    previous = s;
  }
  EXPECT_FLOAT_EQ(highest, rest.y + 0.05f);
  EXPECT_FLOAT_EQ(lowest, rest.y - 0.05f);
  // Four 0.15 s segments and one of 0.075 s at 60 frames a second.
  EXPECT_GE(frames_changing, 40);
  // The segments add up to 0.675 s, or 40.5 frames, so the lower bound is tight and the upper one
  // leaves room for frames lost between segments.
  EXPECT_LE(frames_changing, 46);
  EXPECT_NEAR(ball.local_scale().y, rest.y, 0.01f);
}
