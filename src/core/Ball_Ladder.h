// The ball value ladder: ladder ids, series, labels, tags and ladder positions.
//
// A ball's value is never held as a number. It is a ladder id 0..10 (values
// 2 .. 2048) and a series 0..16 (suffixes "", "K", .. "QDI"); what the player
// sees and what the game compares is the label, a text. These are the only
// rules that turn one into the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Ball_Ladder {

inline constexpr int ID_COUNT = 11;        // ladder ids 0..10
inline constexpr int SERIES_COUNT = 17;    // series 0..16
inline constexpr int POSITION_LAST = 170;  // ladder positions 0..170
inline constexpr int SKIN_COUNT = 12;      // ball skins 0..11

struct Point {
  int id = 0;
  int series = 0;
  friend constexpr bool operator==(Point, Point) = default;
};

// 2^(id + 1) for id 0..10; 0 for any other id.
std::int32_t value_of(int id);
// "2" .. "2048"; empty for an id outside 0..10.
std::string value_text(int id);
// "" for series 0 and for anything outside 1..16.
std::string_view suffix(int series);
// Value text followed by the suffix: (5, 1) -> "64K", (5, 17) -> "64".
std::string label(int id, int series);
// The id whose value this is (2 -> 0 .. 2048 -> 10); none otherwise.
std::optional<int> id_of_value(std::int32_t value);
// The id whose value text is this tag ("2" -> 0 .. "2048" -> 10); none otherwise.
std::optional<int> id_of_tag(std::string_view tag);
// The series of a label, read from what follows the tag's value text:
// ("64K", "64") -> 1, ("64", "64") -> 0. None if the label does not start
// with the tag or ends in no suffix of the table.
std::optional<int> series_of_label(std::string_view label, std::string_view tag);
// Series band of a ladder position: 0..10 -> 0, then bands of ten; none outside 0..170.
std::optional<int> series_of_position(int position);
// p for p <= 10, ((p - 11) mod 10) + 1 beyond. Meaningful for 0..170.
int id_of_position(int position);
// The next point of the ladder: doubles, 2048 goes to 4 of the next series,
// "2048QDI" wraps to "4".
Point successor(int id, int series);
// Decimal text of the value followed by the suffix of the series.
std::string barrier_text(std::int32_t value, int series);
// "Balls/Type-<skin>/<value text>_Ball".
std::string template_path(int skin, int id);

}  // namespace Ball_Ladder
