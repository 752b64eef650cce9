#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "fixture.h"
#include "platform/random.h"
#include "runtime/services/rng.h"

namespace tx::services::testing {
namespace {

std::vector<int> draws(std::uint64_t seed, int count) {
  Rng rng(seed);
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(rng.range(0, 1000));
  return out;
}

TEST(Rng, ASeedRepeatsAndAnotherSeedDoesNot) {
  EXPECT_EQ(draws(42, 64), draws(42, 64));
  EXPECT_NE(draws(42, 64), draws(43, 64));
}

// Replays and bot runs rely on these exact numbers on every machine: a change here is a
// change of every seeded run, not a detail. The values were worked out apart from this code,
// from the published splitmix64 and xoshiro256** definitions and the multiply-shift mapping.
TEST(Rng, KnownSequenceForASeed) {
  Rng rng(42);
  std::vector<int> ints;
  for (int i = 0; i < 8; ++i) ints.push_back(rng.range(0, 100));
  EXPECT_EQ(ints, (std::vector<int>{8, 37, 68, 92, 99, 76, 71, 85}));
  EXPECT_FLOAT_EQ(rng.range(0.05f, 0.19f), 0.15659241f);
}

struct IntRange {
  int min;
  int max;
};

TEST(Rng, WholeNumbersStayInTheirRange) {
  Rng rng(1);
  for (const IntRange r : {IntRange{0, 4}, IntRange{1, 12}, IntRange{-5, 5}, IntRange{7, 8}, IntRange{0, INT_MAX},
                           IntRange{INT_MIN, INT_MAX}, IntRange{INT_MIN, INT_MIN + 2}}) {
    for (int i = 0; i < 2000; ++i) {
      const int v = rng.range(r.min, r.max);
      ASSERT_GE(v, r.min) << r.min << ".." << r.max;
      ASSERT_LT(v, r.max) << r.min << ".." << r.max;
    }
  }
  EXPECT_EQ(rng.range(5, 5), 5) << "an empty range gives its minimum";
  EXPECT_EQ(rng.range(5, 3), 5);
}

TEST(Rng, EveryWholeNumberIsEquallyLikely) {
  Rng rng(3);
  std::array<int, 4> counts{};
  constexpr int draw_count = 40000;
  for (int i = 0; i < draw_count; ++i) ++counts[static_cast<std::size_t>(rng.range(0, 4))];
  for (const int c : counts) EXPECT_NEAR(c, draw_count / 4, draw_count / 4 * 0.05);
}

TEST(Rng, LargeBoundsHaveNoModuloBias) {
  // With x % bound, the lowest third of [0, 3 * 2^30) would come up half the time, not a third.
  Rng rng(5);
  constexpr std::uint32_t bound = 3u << 30;
  constexpr int draw_count = 30000;
  int low = 0;
  for (int i = 0; i < draw_count; ++i) low += rng.below(bound) < (1u << 30) ? 1 : 0;
  EXPECT_NEAR(low, draw_count / 3, draw_count * 0.02);
}

TEST(Rng, FloatsCoverTheirRangeWithBothEnds) {
  Rng rng(9);
  double sum = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const float v = rng.range(0.05f, 0.19f);
    ASSERT_GE(v, 0.05f);
    ASSERT_LE(v, 0.19f);
    const float w = rng.range(0.19f, 0.05f);
    ASSERT_GE(w, 0.05f);
    ASSERT_LE(w, 0.19f);
    sum += rng.range(0.0f, 1.0f);
  }
  EXPECT_NEAR(sum / 20000, 0.5, 0.01);
  EXPECT_EQ(rng.range(2.5f, 2.5f), 2.5f);

  // Across a range one float step wide, both ends come up: the top end is not excluded.
  const float lo = 1.0f;
  const float hi = std::nextafter(lo, 2.0f);
  bool saw_lo = false;
  bool saw_hi = false;
  for (int i = 0; i < 200; ++i) {
    const float v = rng.range(lo, hi);
    saw_lo = saw_lo || v == lo;
    saw_hi = saw_hi || v == hi;
  }
  EXPECT_TRUE(saw_lo && saw_hi);
}

using RandomServiceTest = ServicesTest;

TEST_F(RandomServiceTest, TheConfiguredSeedDrivesTheGameFunctions) {
  std::vector<int> first;
  for (int i = 0; i < 16; ++i) first.push_back(random::range(0, 4));
  restart();  // the same seed again
  std::vector<int> again;
  for (int i = 0; i < 16; ++i) again.push_back(random::range(0, 4));
  EXPECT_EQ(first, again);

  random::seed(7);
  Rng reference(7);
  EXPECT_EQ(random::range(1, 12), reference.range(1, 12));
  EXPECT_EQ(random::range(0.05f, 0.19f), reference.range(0.05f, 0.19f));
}

TEST(RandomUnconfigured, RepeatsFromAFixedSeed) {
  Rng reference(unconfigured_seed);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(random::range(0, 1000), reference.range(0, 1000));
}

}  // namespace
}  // namespace tx::services::testing
