// The bot's rule for where to drop.
#include <gtest/gtest.h>

#include "hosts/headless/autoplay.h"

namespace {

using tx::headless::BoardBall;
using tx::headless::choose_column;

TEST(BotColumn, PicksTheHighestUncoveredBallOfTheSameLabelElseTheLowestPoint) {
  const struct Case {
    const char* what;
    std::vector<BoardBall> board;
    int id, series;
    float expect;
  } cases[] = {
      {"empty floor: the middle", {}, 1, 0, 0.0f},
      {"a match on the floor", {{{-3.0f, -12.0f}, 0.5f, 1, 0}}, 1, 0, -3.0f},
      {"same value, other series: not a match; the lowest point is far from it",
       {{{-4.0f, -12.0f}, 0.5f, 1, 1}}, 1, 0, 0.0f},
      {"the higher of two matches", {{{-3.0f, -12.0f}, 0.5f, 1, 0}, {{3.0f, -10.0f}, 0.5f, 1, 0}}, 1, 0, 3.0f},
      {"a covered match does not count",
       {{{-3.0f, -12.0f}, 0.5f, 1, 0}, {{-3.0f, -11.0f}, 0.5f, 4, 0}}, 1, 0, 0.0f},
      {"beyond the drop range: clamped", {{{4.8f, -12.0f}, 0.4f, 0, 0}}, 0, 0, 4.4f},
  };
  for (const Case& c : cases) EXPECT_NEAR(choose_column(c.board, c.id, c.series, 0.48f), c.expect, 1e-4f) << c.what;
}

TEST(BotColumn, WithoutAMatchTheBallGoesWhereThePileIsLowest) {
  // A full first layer, and a second layer with a gap over x = 2.5.
  std::vector<BoardBall> board;
  for (int i = 0; i < 10; ++i) board.push_back({{-4.5f + static_cast<float>(i), -12.0f}, 0.5f, 2, 0});
  for (int i = 0; i < 9; ++i) {
    const float x = -4.0f + static_cast<float>(i);
    if (x != 2.0f && x != 3.0f) board.push_back({{x, -11.1f}, 0.5f, 3, 0});
  }
  // Lowest of all: down between two balls of the first layer, inside the gap.
  const float x = choose_column(board, 0, 0, 0.4f);
  EXPECT_GE(x, 1.95f);
  EXPECT_LE(x, 3.05f);
}

}  // namespace
