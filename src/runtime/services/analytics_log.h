#pragma once
// The analytics service behind tx::analytics: an event log of JSON lines,
// {"time": "2025-01-01T12:00:00Z", "event": "activation"}, appended to a file.
//
// Initialisation finishes at the next update, like a service that has to reach its back end;
// a service configured as unavailable never becomes initialised but still calls back.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/services/wall_clock.h"

namespace tx::services {

struct AnalyticsCounts {
  int activations = 0;          // reported while initialised
  int activations_ignored = 0;  // reported before initialisation finished, or without it
};

class AnalyticsLog {
 public:
  AnalyticsLog(std::filesystem::path file, WallClock clock, bool available);

  void initialize(std::function<void()> on_initialized);
  bool initialized() const { return initialised_; }
  void report_activation();

  // Once per frame, between frames: finishes a pending initialisation and calls back.
  void update();

  const AnalyticsCounts& counts() const { return counts_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  void append(std::string_view event);

  std::filesystem::path file_;
  WallClock clock_;
  bool available_;
  bool initialised_ = false;
  bool initialising_ = false;
  std::function<void()> on_initialized_;
  AnalyticsCounts counts_;
  bool write_failing_ = false;
};

}  // namespace tx::services
