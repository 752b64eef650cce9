/*
 * Checks the ladder's arithmetic with small tables: an id from 0 to 10 stands for the value 2^(id
 * + 1), a series from 0 to 16 picks the suffix, and a position from 0 to 170 combines both. The
 * tests convert between these forms and compare the results with labels written out by hand. The
 * last walk ties the position functions to the successor rule, so a change to one numbering
 * without the other shows up there.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/Ball_Ladder.h"

using namespace Ball_Ladder;

// A series outside 0 to 16 falls back to the bare number: {5, 17} and {5, -1} both give "64", the
// same as series 0.
TEST(Ladder, LabelsJoinValueAndSuffix) {
  struct Case {
    int id, series;
    const char* label;
  } const cases[] = {
      {0, 0, "2"},   {5, 0, "64"},   {5, 1, "64K"},    {10, 16, "2048QDI"}, {5, 17, "64"},
      {5, -1, "64"}, {3, 5, "16QR"}, {9, 15, "1024QD"}, {10, 0, "2048"},    {1, 6, "4QT"},
  };
  for (const Case& c : cases) EXPECT_EQ(label(c.id, c.series), c.label) << c.id << "," << c.series;
}

TEST(Ladder, ValuesAndTheirIds) {
  for (int id = 0; id < ID_COUNT; ++id) {
    EXPECT_EQ(id_of_value(value_of(id)), id);
    EXPECT_EQ(id_of_tag(value_text(id)), id);
  }
  EXPECT_EQ(value_of(10), 2048);
  EXPECT_EQ(value_text(6), "128");
  // The value 1 is a power of two but lies below the first rung, and 4096 lies just past id 10.
  for (int not_a_value : {0, 1, 3, 6, 4096, -2}) EXPECT_EQ(id_of_value(not_a_value), std::nullopt) << not_a_value;
  // Tags are compared as exact text: "02" is refused although it reads as 2, and "64K" because a
  // suffix is not part of a tag.
  for (const char* not_a_tag : {"", "3", "02", "64K", "4096", "PowerUp_2x"})
    EXPECT_EQ(id_of_tag(not_a_tag), std::nullopt) << not_a_tag;
}

// The wrap lands on id 1, not id 0: doubling 2048 gives 4K, which is {1, 1}. From the last series
// it goes back to {1, 0}, which is "4".
TEST(Ladder, SuccessorDoublesAndWraps) {
  struct Case {
    Point from, to;
  } const cases[] = {
      {{0, 0}, {1, 0}},   {{5, 0}, {6, 0}},  {{5, 1}, {6, 1}},  {{9, 16}, {10, 16}},
      {{10, 0}, {1, 1}},  {{10, 15}, {1, 16}}, {{10, 16}, {1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(successor(c.from.id, c.from.series), c.to) << label(c.from.id, c.from.series);
}

// Series 0 holds eleven positions and each later one ten, because it starts at id 1. Above
// position 10 the series is (p - 1) / 10 and the id is (p - 1) % 10 + 1, so 71 gives series 7, id
// 1: "4HT".
TEST(Ladder, PositionsNameTheWholeLadder) {
  struct Case {
    int position;
    const char* label;
  } const cases[] = {{0, "2"}, {10, "2048"}, {11, "4K"}, {20, "2048K"}, {21, "4M"}, {70, "2048QT"},
                     {71, "4HT"}, {170, "2048QDI"}};
  for (const Case& c : cases)
    EXPECT_EQ(label(id_of_position(c.position), *series_of_position(c.position)), c.label) << c.position;
}

TEST(Ladder, SeriesBands) {
  struct Case {
    int position;
    std::optional<int> series;
  } const cases[] = {{0, 0},  {10, 0},  {11, 1},   {20, 1},   {21, 2},           {70, 6},
                     {71, 7}, {80, 7},  {81, 8},   {161, 16}, {170, 16},         {171, std::nullopt},
                     {-1, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(series_of_position(c.position), c.series) << c.position;
}

// Each position doubles the one before, so walking positions and walking
// successors must agree everywhere (the one exception is the wrap after 170).
TEST(Ladder, PositionsFollowTheSuccessorRule) {
  // Stops one short of the last position, so that p + 1 still has a series to dereference.
  for (int p = 0; p < POSITION_LAST; ++p) {
    const Point next = successor(id_of_position(p), *series_of_position(p));
    EXPECT_EQ(next, (Point{id_of_position(p + 1), *series_of_position(p + 1)})) << p;
  }
  EXPECT_EQ(successor(id_of_position(170), *series_of_position(170)), (Point{1, 0}));
}

TEST(Ladder, SeriesReadFromLabelAfterTag) {
  EXPECT_EQ(series_of_label("64", "64"), 0);
  EXPECT_EQ(series_of_label("64K", "64"), 1);
  EXPECT_EQ(series_of_label("2048QDI", "2048"), 16);
  // The whole remainder has to match: "QD" is series 15 although "QDI" begins with it.
  EXPECT_EQ(series_of_label("2048QD", "2048"), 15);
  EXPECT_EQ(series_of_label("64X", "64"), std::nullopt);
  EXPECT_EQ(series_of_label("128", "64"), std::nullopt);
}

TEST(Ladder, BarrierTextAndTemplatePaths) {
  EXPECT_EQ(barrier_text(256, 0), "256");
  EXPECT_EQ(barrier_text(2048, 1), "2048K");
  // The first argument is a value, not an id, so 4096 is printed even though it has no id.
  EXPECT_EQ(barrier_text(4096, 17), "4096");
  EXPECT_EQ(template_path(0, 0), "Balls/Type-0/2_Ball");
  EXPECT_EQ(template_path(0, 10), "Balls/Type-0/2048_Ball");
  EXPECT_EQ(template_path(11, 5), "Balls/Type-11/64_Ball");
}
