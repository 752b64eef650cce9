// What a headless run did, for tests, demos and benchmarks: sampled after
// every frame, printed once per game minute, written as JSON at exit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

namespace tx::headless {

class GameReport {
 public:
  // Samples the game after a frame; at every full minute of game time a
  // progress line goes to `progress`.
  void after_frame(std::ostream& progress);

  nlohmann::json json() const;
  // Writes the report whole (a temporary file renamed over the target).
  // False, with `error` set, when the file cannot be written.
  bool write(const std::filesystem::path& file, std::string& error) const;

  std::int64_t merges() const { return merges_; }

  // Counts the bot adds to the report.
  std::int64_t drops = 0;
  std::int64_t panels_closed = 0;

 private:
  std::int64_t frames_ = 0;
  double seconds_ = 0.0;
  std::int64_t merges_ = 0;
  std::int64_t game_overs_ = 0;
  std::int64_t advances_ = 0;
  std::int64_t balls_ = 0;
  std::int32_t last_score_ = 0;
  std::string last_barrier_;
  bool sampled_ = false;
  bool game_over_shown_ = false;
  std::int64_t minutes_printed_ = 0;
};

}  // namespace tx::headless
