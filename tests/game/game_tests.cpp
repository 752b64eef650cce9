// Whole-game runs on the real scene and templates: start, drop, land, merge,
// level up, power-up arming, save and restore.
#include <cmath>
#include <fstream>
#include <iterator>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Ball_Ladder.h"
#include "core/Controler.h"
#include "core/Global_Vars.h"
#include "game_run.h"
#include "persistence/Save_Fn.h"
#include "play/Spawn_Fn.h"
#include "platform/input.h"
#include "platform/render.h"
#include "progression/Level_Fn.h"

namespace {

using game_test::board;
using game_test::GameRun;
using game_test::label_of;
using ::testing::AnyOf;
using ::testing::Eq;

// Top of the closed doors of the first frame: the floor of a new game.
constexpr float floor_top = -12.5f;
// Where the next ball waits.
constexpr tx::Vec2 drop_point{0.0f, 8.0f};

// The waiting ball is alive but not in this list; it is expected there by the time its landing has
// brought the next ball.
bool on_board(tx::ObjectRef ball) {
  for (tx::ObjectRef o : Global_Vars::TotalBalls_Spwaned)
    if (o == ball) return true;
  return false;
}

// A ball of the board (the spawner's merge request), as a merge or a restore makes it.
tx::ObjectRef board_ball(int id, int series, tx::Vec3 at) {
  // The spawner leaves the new ball in a static that the next merge overwrites, so the handle has
  // to be copied out before any frame runs.
  Spawn_Fn::Ball_Spwan(id, series, at, 2);
  return Spawn_Fn::Collision_Spwaned_Ball;
}

// Puts a ball of (id, series) on the floor at x and lets it settle.
tx::ObjectRef resting_ball(GameRun& run, int id, int series, float x) {
  // The centre starts at y = -12.5 + 1.5 = -11, a short fall above the doors; 40 frames of 0.02 s
  // give it 0.8 s to come to rest.
  tx::ObjectRef b = board_ball(id, series, {x, floor_top + 1.5f, 0.0f});
  run.frames(40);
  return b;
}

std::vector<char> bytes_of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GameStart, StartUpFindsTheWholeSceneAndTheFirstBallWaitsAtTheDropPoint) {
  GameRun run;
  run.start();
  run.frame();

  for (int skin = 0; skin < Ball_Ladder::SKIN_COUNT; ++skin)
    for (int id = 0; id < Ball_Ladder::ID_COUNT; ++id)
      EXPECT_TRUE(tx::alive((*Global_Vars::ball_Type(skin))[static_cast<std::size_t>(id)])) << skin << "/" << id;
  for (const tx::TemplateRef t : Global_Vars::PUP_Balls) EXPECT_TRUE(tx::alive(t));
  // The list is indexed by ladder id, 0 to 10. Entry 10 is the telling one: sorted as text,
  // BT_C-10 would come right after BT_C-1, at index 2. The size is an ASSERT because the next line
  // indexes the list.
  ASSERT_EQ(Global_Vars::BallTYPE_Container.size(), 11u);
  EXPECT_EQ(Global_Vars::BallTYPE_Container[10].tag(), "BT_C-10");
  for (int k = 0; k <= 6; ++k) EXPECT_EQ(Global_Vars::port_Type(k)->size(), 2u) << "two frames' parts of level skin " << k;
  for (tx::ObjectRef o : {Global_Vars::non_canvas, Global_Vars::GameOver_Panel, Global_Vars::Level_Reward_Panel,
                          Global_Vars::Level_Ctrl, Global_Vars::Level_Panel, Global_Vars::PowerUP_Buttons[2],
                          Global_Vars::PowerUP_AD_Buttons[0], Global_Vars::PowerUP_AD_Buttons[1]})
    EXPECT_FALSE(o.active_self()) << o.name();
  EXPECT_TRUE(Global_Vars::Hand_Ctrl.active_self());

  EXPECT_EQ(Level_Fn::level, 1);
  EXPECT_EQ(Controler::Barrier_Limit, "256");
  EXPECT_EQ(Global_Vars::PowerUP_2X_Count, 3);
  ASSERT_TRUE(tx::alive(Spawn_Fn::SPWANED_Lock_Ball)) << "the barrier ball stands in the lock ring";
  EXPECT_EQ(label_of(Spawn_Fn::SPWANED_Lock_Ball), "256");

  const tx::ObjectRef ball = Spawn_Fn::Touch_Spwaned_Ball;
  ASSERT_TRUE(tx::alive(ball));
  // A new game draws from ladder ids 0 to 3, and the tag is 2 << id, which gives 2, 4, 8 or 16.
  // The value is not fixed, so the checks below derive the id from the tag.
  EXPECT_THAT(ball.tag(), AnyOf(Eq("2"), Eq("4"), Eq("8"), Eq("16")));
  EXPECT_EQ(label_of(ball), ball.tag());
  const int id = *Ball_Ladder::id_of_tag(ball.tag());
  // Balls are grouped under one container for each id: a ball tagged 8 has id 2 and hangs under
  // BT_C-2.
  EXPECT_EQ(ball.parent(), Global_Vars::BallTYPE_Container[static_cast<std::size_t>(id)]);
  EXPECT_FALSE(on_board(ball));
  EXPECT_TRUE(Global_Vars::Touch_STATUS);

  // Held at the drop point until the player drops it.
  run.frames(60);
  // After 60 frames, 1.2 s, a ball under gravity would be far from the drop point, so an unchanged
  // handle and place show that it is held.
  EXPECT_EQ(Spawn_Fn::Touch_Spwaned_Ball, ball);
  EXPECT_NEAR(ball.position().x, drop_point.x, 1e-4);
  EXPECT_NEAR(ball.position().y, drop_point.y, 1e-4);
}

TEST(GameDrop, ADroppedBallLandsOnTheFloorAndTheNextBallComes) {
  GameRun run;
  run.start();
  run.frame();
  const tx::ObjectRef first = Spawn_Fn::Touch_Spwaned_Ball;

  // While the finger drags, the aiming line runs from the ball down to the
  // closed doors below it.
  const tx::Vec2 finger{540.0f, 1250.0f};
  run.frame({{.id = 1, .phase = tx::TouchPhase::began, .position = finger, .delta = {}}});
  for (int i = 0; i < 3; ++i)
    run.frame({{.id = 1, .phase = tx::TouchPhase::moved, .position = finger, .delta = {30.0f, 0.0f}}});
  ASSERT_TRUE(Global_Vars::Projecting_line->enabled());
  const auto& line = Global_Vars::Projecting_line->points;
  EXPECT_NEAR(line[0].x, first.position().x, 1e-4);
  EXPECT_NEAR(line[0].y, drop_point.y, 1e-4);
  EXPECT_NEAR(line[1].y, floor_top, 0.01f);
  // Three equal moves put the ball ahead of the line by the last one, so the far end lies strictly
  // between the middle, x = 0, and the ball.
  EXPECT_GT(line[1].x, 0.0f) << "it follows the drag, one move behind";
  EXPECT_LT(line[1].x, first.position().x);

  run.drop_at(2.0f, /*finger_down=*/true);
  EXPECT_FALSE(Global_Vars::Touch_STATUS);
  EXPECT_NEAR(first.position().x, 2.0f, 0.02f);
  ASSERT_TRUE(run.run_until([&] { return Spawn_Fn::Touch_Spwaned_Ball != first && tx::alive(Spawn_Fn::Touch_Spwaned_Ball); }, 300))
      << "the landing brings the next ball";
  EXPECT_TRUE(on_board(first));

  run.frames(150);
  // The scale of a ball serves as its radius, so the centre rests that far above the doors: with a
  // scale of 0.8 it would be at -12.5 + 0.8 = -11.7.
  const float r = first.world_scale().x;
  EXPECT_NEAR(first.position().y, floor_top + r, 0.05f) << "it rests on the closed doors";
  EXPECT_NEAR(first.position().x, 2.0f, 0.5f) << "it falls where it was let go and does not roll away";
  const tx::ObjectRef next = Spawn_Fn::Touch_Spwaned_Ball;
  EXPECT_NEAR(next.position().x, drop_point.x, 1e-4) << "the drop point went back to the middle";
  EXPECT_NEAR(next.position().y, drop_point.y, 1e-4);
}

TEST(GameMerge, TwoEqualBallsMergeIntoTheNextValueWhereOneOfThemWas) {
  GameRun run;
  run.start();
  run.frame();
  const tx::ObjectRef below = resting_ball(run, 3, 0, 0.0f);
  // Both places are copied while the balls live, because the merge destroys them and the checks
  // below still need to know where they were.
  const tx::Vec3 below_at = below.position();
  const std::int32_t score = Level_Fn::score;

  const tx::ObjectRef above = board_ball(3, 0, {0.0f, -6.0f, 0.0f});
  tx::Vec3 above_at = above.position();
  // The condition runs between frames, so above_at ends up as the last place seen before the
  // merge, which may lie up to a frame's fall from where the balls met.
  ASSERT_TRUE(run.run_until([&] {
    if (tx::alive(above)) above_at = above.position();
    return !tx::alive(below) && !tx::alive(above);
  }, 200)) << "both balls go";

  const tx::ObjectRef merged = Spawn_Fn::Collision_Spwaned_Ball;
  ASSERT_TRUE(tx::alive(merged));
  EXPECT_EQ(merged.tag(), "32");
  EXPECT_EQ(label_of(merged), "32");
  EXPECT_EQ(Level_Fn::score, score + 10);
  // The new ball takes the place of the ball whose handler acted, then gets
  // its one push: it is still within a step of that place.
  const tx::Vec3 p = merged.position();
  // Either handler may be the one that acts, so either place is accepted; 0.3 leaves room for the
  // push and for the last frame's movement.
  const bool at_below = std::hypot(p.x - below_at.x, p.y - below_at.y) < 0.3f;
  const bool at_above = std::hypot(p.x - above_at.x, p.y - above_at.y) < 0.3f;
  EXPECT_TRUE(at_below || at_above) << "new ball at (" << p.x << ", " << p.y << ")";

  run.frames(150);
  ASSERT_EQ(board().size(), 1u);
  EXPECT_EQ(board()[0].label, "32");
  EXPECT_EQ(Level_Fn::score, score + 10) << "one merge, one gain";
  EXPECT_NEAR(merged.position().y, floor_top + merged.world_scale().x, 0.05f) << "the push nudges, it does not throw";
}

TEST(GameMerge, EqualValuesOfDifferentSeriesTouchAndStayApart) {
  GameRun run;
  run.start();
  run.frame();
  // Both are id 5, 2 << 5 = 64, and differ in series alone: 0 shows 64, 1 shows 64K. A merge that
  // compared just ids would join them.
  const tx::ObjectRef plain = resting_ball(run, 5, 0, 0.0f);
  const tx::ObjectRef kilo = board_ball(5, 1, {0.0f, -6.0f, 0.0f});
  const std::int32_t score = Level_Fn::score;
  run.frames(150);

  ASSERT_TRUE(tx::alive(plain));
  ASSERT_TRUE(tx::alive(kilo));
  EXPECT_EQ(label_of(plain), "64");
  EXPECT_EQ(label_of(kilo), "64K");
  EXPECT_GT(kilo.position().y, plain.position().y + 0.5f) << "they touched: one rests on the other";
  EXPECT_EQ(Level_Fn::score, score);
  EXPECT_EQ(board().size(), 2u);
}

TEST(GameLevel, TheThirtiethMergeRaisesTheLevelAndTheContinueButtonResumesPlay) {
  GameRun run;
  run.start();
  run.frame();
  for (int merge = 1; merge <= 30; ++merge) {
    const std::int32_t score = Level_Fn::score;
    resting_ball(run, 2, 0, -2.0f);
    board_ball(2, 0, {-2.0f, -6.0f, 0.0f});
    ASSERT_TRUE(run.run_until([&] { return Level_Fn::score == score + 10; }, 200)) << "merge " << merge;
    // Clear the board so that merges never cascade.
    tx::destroy(Spawn_Fn::Collision_Spwaned_Ball);
    // A destroyed ball stays present until the frame ends, so this frame has to pass before the
    // next pair is placed at the same x.
    run.frame();
    // Looking after round 29 proves that the level does not rise early; the checks after the loop
    // cover round 30.
    if (merge == 29) {
      EXPECT_EQ(Level_Fn::level, 1);
      EXPECT_FALSE(Global_Vars::Level_Panel.active_in_hierarchy());
    }
  }
  EXPECT_EQ(Level_Fn::level, 2);
  EXPECT_TRUE(Global_Vars::Level_Panel.active_in_hierarchy());
  EXPECT_TRUE(Global_Vars::UI_STATUS);
  EXPECT_FALSE(Global_Vars::Control_Panel.active_self());

  run.frames(25);  // let the panel pop open
  run.press(Global_Vars::Level_Panel.find_child("LVL_Continue"));
  EXPECT_FALSE(Global_Vars::Level_Ctrl.active_self());
  EXPECT_FALSE(Global_Vars::Level_Panel.active_self());
  EXPECT_TRUE(Global_Vars::Control_Panel.active_self());
  EXPECT_TRUE(Global_Vars::Coins_Display_Panel.active_self());
  EXPECT_FALSE(Global_Vars::UI_STATUS);
}

TEST(GamePowerUps, ArmingTheTwoXBallAndCancellingIt) {
  GameRun run;
  run.start();
  run.frame();
  const tx::ObjectRef ordinary = Spawn_Fn::Touch_Spwaned_Ball;
  const tx::ObjectRef button = Global_Vars::PowerUP_Buttons[0];
  const tx::ObjectRef cancel = Global_Vars::PowerUP_Buttons[2];

  // Arming destroys the waiting ball, puts a power-up ball in its place and takes one from the
  // stock at once, 3 to 2, before the ball is dropped.
  run.press(button);
  EXPECT_FALSE(tx::alive(ordinary));
  ASSERT_TRUE(tx::alive(Spawn_Fn::Touch_Spwaned_Ball));
  EXPECT_EQ(Spawn_Fn::Touch_Spwaned_Ball.tag(), "PowerUp_2x");
  EXPECT_EQ(Global_Vars::PowerUP_2X_Count, 2);
  EXPECT_FALSE(button.active_self());
  EXPECT_TRUE(cancel.active_self());
  EXPECT_NEAR(cancel.position().x, button.position().x, 1e-3);

  const tx::ObjectRef armed = Spawn_Fn::Touch_Spwaned_Ball;
  run.press(cancel);
  // Cancelling gives the piece back, 2 to 3. press() has run a frame already, and this one more
  // gives the ordinary ball time to arrive.
  run.frame();
  EXPECT_FALSE(tx::alive(armed));
  EXPECT_EQ(Global_Vars::PowerUP_2X_Count, 3);
  EXPECT_TRUE(button.active_self());
  EXPECT_FALSE(cancel.active_self());
  ASSERT_TRUE(tx::alive(Spawn_Fn::Touch_Spwaned_Ball));
  EXPECT_TRUE(Ball_Ladder::id_of_tag(Spawn_Fn::Touch_Spwaned_Ball.tag()).has_value()) << "an ordinary ball waits again";
}

TEST(GameSave, ARestartBringsTheSameBoardBack) {
  GameRun run;
  run.start();
  run.frame();
  // All seven pairs of id and series differ, so no two of these balls can merge and the number on
  // the board stays seven.
  const struct { int id, series; float x; } balls[] = {
      {0, 0, -4.0f}, {3, 0, -2.0f}, {5, 1, 0.0f}, {10, 2, 2.5f}, {1, 16, 4.0f}, {7, 1, -3.0f}, {2, 5, 1.0f}};
  for (const auto& b : balls) {
    board_ball(b.id, b.series, {b.x, -4.0f, 0.0f});
    run.frames(30);
  }
  // The balls must be at rest before the save: one still moving could drift by more than 0.02 in
  // the frame after the restart.
  run.frames(200);
  // Nothing on this board is the barrier value: a restored "256" would start
  // a board advance.
  Level_Fn::score = 1230;
  Save_Fn::Save();
  const std::vector<game_test::BallState> before = board();
  run.frame();
  ASSERT_TRUE(std::filesystem::exists(run.save_file()));

  run.restart();
  run.frame();
  const std::vector<game_test::BallState> after = board();
  // The loop indexes both lists, so unequal sizes end the test here. Comparing entry i with entry
  // i also holds the restore to the saved order.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].id, before[i].id) << i;
    EXPECT_EQ(after[i].series, before[i].series) << i;
    EXPECT_EQ(after[i].label, before[i].label) << i;
    EXPECT_NEAR(after[i].position.x, before[i].position.x, 0.02f) << i;
    EXPECT_NEAR(after[i].position.y, before[i].position.y, 0.02f) << i;
  }
  EXPECT_EQ(Level_Fn::score, 1230);
  EXPECT_EQ(Controler::Barrier_Limit, "256");
}

TEST(GameSave, ADamagedSaveIsKeptAsideAndANewGameStarts) {
  GameRun run;
  const std::vector<char> junk{'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
  std::filesystem::create_directories(run.save_file().parent_path());
  {
    std::ofstream out(run.save_file(), std::ios::binary);
    out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }

  run.start();
  run.frames(3);
  std::filesystem::path aside = run.save_file();
  // += extends the file name itself; /= would look for a file inside a folder of that name.
  aside += ".damaged";
  ASSERT_TRUE(std::filesystem::exists(aside));
  EXPECT_EQ(bytes_of(aside), junk) << "kept as it was";
  EXPECT_EQ(Level_Fn::level, 1);
  EXPECT_EQ(Level_Fn::score, 0);
  EXPECT_EQ(Controler::Barrier_Limit, "256");
  EXPECT_TRUE(board().empty());
  EXPECT_TRUE(tx::alive(Spawn_Fn::Touch_Spwaned_Ball)) << "play goes on";
  // The new game's first save replaced the junk with a real stream.
  const std::vector<char> now = bytes_of(run.save_file());
  // The junk is 10 bytes long and begins with 'n', so it fails both checks; ASSERT on the size
  // keeps now[0] within range.
  ASSERT_GE(now.size(), 17u);
  EXPECT_EQ(now[0], 0) << "a serialization header record";
}

}  // namespace
