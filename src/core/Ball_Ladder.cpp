/*
 * Converts between ladder ids, series, tags, labels and positions with functions that keep no
 * state. Labels are built from a power of two and an entry of one suffix table. The reverse
 * lookups try the same forward functions or table entries in turn, so both directions follow one
 * definition.
 */
#include "core/Ball_Ladder.h"

#include <array>

namespace Ball_Ladder {
namespace {

// The index is the series, so reordering entries changes what existing labels mean.
constexpr std::array<std::string_view, SERIES_COUNT> kSuffixes = {
    "", "K", "M", "B", "T", "QR", "QT", "HT", "ST", "OT", "NI", "DI", "UD", "DD", "TD", "QD", "QDI"};

bool valid_id(int id) { return id >= 0 && id < ID_COUNT; }

}  // namespace

// Id 5 gives 1 << 6 = 64. The check also keeps the shift count within range.
std::int32_t value_of(int id) { return valid_id(id) ? std::int32_t{1} << (id + 1) : 0; }

std::string value_text(int id) { return valid_id(id) ? std::to_string(value_of(id)) : std::string(); }

std::string_view suffix(int series) {
  return series >= 1 && series < SERIES_COUNT ? kSuffixes[static_cast<std::size_t>(series)] : "";
}

std::string label(int id, int series) {
  std::string text = value_text(id);
  text += suffix(series);
  return text;
}

std::optional<int> id_of_value(std::int32_t value) {
  for (int id = 0; id < ID_COUNT; ++id)
    if (value_of(id) == value) return id;
  return std::nullopt;
}

std::optional<int> id_of_tag(std::string_view tag) {
  for (int id = 0; id < ID_COUNT; ++id)
    if (value_text(id) == tag) return id;
  return std::nullopt;
}

// The whole remainder must match a suffix: "2048" with tag "2" leaves "048" and gives none.
std::optional<int> series_of_label(std::string_view label_text, std::string_view tag) {
  if (!label_text.starts_with(tag)) return std::nullopt;
  const std::string_view rest = label_text.substr(tag.size());
  for (std::size_t s = 0; s < kSuffixes.size(); ++s)
    if (kSuffixes[s] == rest) return static_cast<int>(s);
  return std::nullopt;
}

std::optional<int> series_of_position(int position) {
  if (position < 0 || position > POSITION_LAST) return std::nullopt;
  if (position <= 10) return 0;
  // Bands end on multiples of ten: 11 and 20 give 1, 21 gives 2, 170 gives 16.
  return (position - 1) / 10;
}

// Position 20 gives 10 and 21 gives 1, so id 0 occurs only at position 0.
int id_of_position(int position) { return position <= 10 ? position : ((position - 11) % 10) + 1; }

Point successor(int id, int series) {
  if (id < 10) return {id + 1, series};
  if (series >= SERIES_COUNT - 1) return {1, 0};
  return {1, series + 1};
}

std::string barrier_text(std::int32_t value, int series) {
  std::string text = std::to_string(value);
  text += suffix(series);
  return text;
}

std::string template_path(int skin, int id) {
  return "Balls/Type-" + std::to_string(skin) + "/" + value_text(id) + "_Ball";
}

}  // namespace Ball_Ladder
