// The barrier and the spawn window, on the controller's class-level state.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/Ball_Ladder.h"
#include "core/Controler.h"

namespace {

// The controller's fields are class-level and outlive a test, so a test that counts advances from
// a new game has to begin here. Refresh_Window goes last: it brings the derived arrays in line
// with the Spawn_VALUES and Spawn_SERIES set above it.
void New_Game() {
  Controler::Barrier_Limit = "256";
  Controler::ANS = 256;
  Controler::PROD = 256;
  Controler::SERIES_STAGE = 0;
  Controler::Spawn_VALUES = {0, 1, 2, 3};
  Controler::Spawn_SERIES = 0;
  Controler::Refresh_Window();
}

// The window as the player sees it: the labels of its four candidates.
std::string Window() {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    // The second argument is the series a candidate keeps when its position has no band. The -1 is
    // no real series, so a window past the ladder could not pass for a valid one.
    const Ball_Ladder::Point p = Controler::Candidate(i, -1);
    out += (i ? " " : "") + Ball_Ladder::label(p.id, p.series);
  }
  return out;
}

}  // namespace

TEST(Barrier, SequenceOfANewGame) {
  struct Row {
    int advance;  // advances made since the start
    const char* barrier;
    int stage;
    const char* window;
  } const rows[] = {
      {0, "256", 0, "2 4 8 16"},          {1, "512", 0, "2 4 8 16"},
      {2, "1024", 0, "2 4 8 16"},         {3, "2048", 1, "4 8 16 32"},
      {4, "4K", 1, "8 16 32 64"},         {5, "8K", 1, "16 32 64 128"},
      {12, "1024K", 1, "2048 4K 8K 16K"}, {13, "2048K", 2, "4K 8K 16K 32K"},
      {14, "4M", 2, "8K 16K 32K 64K"},    {23, "2048M", 3, "4M 8M 16M 32M"},
      {24, "4B", 3, "8M 16M 32M 64M"},
  };
  New_Game();
  int made = 0;
  for (const Row& row : rows) {
    // The count carries over from row to row, so the rows must stay in ascending order: going from
    // row 5 to row 12 makes seven more advances, not twelve.
    for (; made < row.advance; ++made) Controler::Barrier_Advance();
    EXPECT_EQ(Controler::Barrier_Limit, row.barrier) << "after " << row.advance;
    EXPECT_EQ(Controler::SERIES_STAGE, row.stage) << "after " << row.advance;
    EXPECT_EQ(Window(), row.window) << "after " << row.advance;
  }
}

TEST(Barrier, TheWindowFirstMovesAtTheAdvanceToTheFirst2048) {
  New_Game();
  Controler::Barrier_Limit = "1024";
  Controler::ANS = Controler::PROD = 1024;
  Controler::Barrier_Advance();
  EXPECT_EQ(Controler::Barrier_Limit, "2048");
  EXPECT_EQ(Controler::SERIES_STAGE, 1);
  EXPECT_EQ(Controler::ANS, 2048);
  // PROD starts again at 2 when the stage rises, while ANS still holds 2048. The next advance
  // doubles PROD and gives 4, the number in "4K".
  EXPECT_EQ(Controler::PROD, 2);
  EXPECT_EQ(Controler::Spawn_VALUES, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(Controler::Spawn_SERIES, 1);
  // These are ladder positions, Spawn_SERIES + i. They equal the ids only up to position 10;
  // position 11 has id 1 again.
  EXPECT_EQ(Controler::SpawnSERIES_VALUES, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(Controler::Spawn_setVALUES, Controler::Spawn_VALUES);
}

// After the first 2048 the top candidate stays six ladder points below the
// barrier, and "4K" first tops the window when the barrier becomes "256K".
TEST(Barrier, WindowClimbsInStepWithTheBarrier) {
  New_Game();
  // Three advances lead to "2048", where the fixed distance begins: the window starts at position
  // 1, its top is 4, and the barrier stands at 10.
  for (int i = 0; i < 3; ++i) Controler::Barrier_Advance();
  std::string first_4K_barrier;
  // The last round puts the barrier at position 160, still short of the ladder's end at 170, so
  // each point checked here has a series.
  for (int advance = 0; advance < 150; ++advance) {
    Controler::Barrier_Advance();
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(Controler::Spawn_VALUES[i], Ball_Ladder::id_of_position(Controler::Spawn_SERIES + i));
    const int top = Controler::Spawn_SERIES + 3;
    const Ball_Ladder::Point barrier_point{Ball_Ladder::id_of_position(top + 6),
                                           Ball_Ladder::series_of_position(top + 6).value_or(-1)};
    ASSERT_EQ(Ball_Ladder::label(barrier_point.id, barrier_point.series), Controler::Barrier_Limit);
    // The space makes this match the whole label, since "64K" also ends in "4K". "4K" is position
    // 11, and six above it is 17, "256K".
    if (first_4K_barrier.empty() && Window().ends_with(" 4K")) first_4K_barrier = Controler::Barrier_Limit;
  }
  EXPECT_EQ(first_4K_barrier, "256K");
}

// Past "2048QDI" the stage leaves the ladder: the text stays, ANS runs on.
TEST(Barrier, BeyondTheLadderTheTextStays) {
  New_Game();
  while (Controler::Barrier_Limit != "2048QDI") Controler::Barrier_Advance();
  // The stage is already 17 at this text. ANS goes on from PROD, 2 to 4 and then 8, just as it
  // does from "2048" to "4K".
  Controler::Barrier_Advance();
  EXPECT_EQ(Controler::SERIES_STAGE, 17);
  EXPECT_EQ(Controler::Barrier_Limit, "2048QDI");
  EXPECT_EQ(Controler::ANS, 4);
  Controler::Barrier_Advance();
  EXPECT_EQ(Controler::Barrier_Limit, "2048QDI");
  EXPECT_EQ(Controler::ANS, 8);
}

TEST(Barrier, CandidatesTakeTheSeriesOfTheirBand) {
  struct Case {
    std::array<std::int32_t, 4> ids;
    int series_start;
    int index;
    int previous;
    Ball_Ladder::Point expected;
  } const cases[] = {
      {{8, 9, 10, 1}, 8, 3, 0, {1, 1}},   // "4K"
      {{8, 9, 10, 1}, 8, 2, 0, {10, 0}},  // "2048"
      {{1, 2, 3, 4}, 71, 0, 0, {1, 7}},   // "4HT"
      {{10, 1, 2, 3}, 80, 1, 0, {1, 8}},  // "4ST"
      {{10, 1, 2, 3}, 170, 1, 16, {1, 16}},  // position 171 has no band: keeps 16
      {{10, 1, 2, 3}, 170, 1, 4, {1, 4}},
  };
  // The position is series_start + index: 8 + 3 = 11 falls in series 1, 8 + 2 = 10 still in series
  // 0. The last two rows differ only in `previous`, which shows that the kept series comes from
  // the argument and is not a clamp to the last band.
  for (const Case& c : cases) {
    Controler::Spawn_VALUES = c.ids;
    Controler::Spawn_SERIES = c.series_start;
    Controler::Refresh_Window();
    EXPECT_EQ(Controler::Candidate(c.index, c.previous), c.expected) << c.series_start << "+" << c.index;
  }
}
