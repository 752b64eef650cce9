#include "runtime/services/analytics_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "runtime/services/diagnostics.h"

namespace tx::services {

AnalyticsLog::AnalyticsLog(std::filesystem::path file, WallClock clock, bool available)
    : file_(std::move(file)), clock_(std::move(clock)), available_(available) {}

void AnalyticsLog::initialize(std::function<void()> on_initialized) {
  // Asking again before the answer only replaces the callback; asking once initialised calls
  // back at the next update all the same.
  on_initialized_ = std::move(on_initialized);
  if (!initialising_ && !initialised_) append("initialize");
  initialising_ = true;
}

void AnalyticsLog::report_activation() {
  if (!initialised_) {
    ++counts_.activations_ignored;
    return;
  }
  ++counts_.activations;
  append("activation");
}

void AnalyticsLog::update() {
  if (!initialising_) return;
  initialising_ = false;
  if (available_ && !initialised_) {
    initialised_ = true;
    append("initialized");
  }
  if (auto done = std::exchange(on_initialized_, {})) done();
}

void AnalyticsLog::append(std::string_view event) {
  const auto now = std::chrono::floor<std::chrono::seconds>(clock_());
  const std::string line = nlohmann::json{{"time", to_iso8601(now)}, {"event", event}}.dump() + "\n";

  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // A log line is appended whole in one write; an interrupted run loses at most its last line.
  std::FILE* out = std::fopen(file_.c_str(), "ae");
  bool ok = out != nullptr;
  int err = errno;
  if (out != nullptr) {
    ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    if (!ok) err = errno;
    if (std::fclose(out) != 0 && ok) {
      ok = false;
      err = errno;
    }
  }
  if (ok) {
    write_failing_ = false;
    return;
  }
  if (!write_failing_) warn("cannot write the analytics log " + file_.string() + ": " + std::strerror(err));
  write_failing_ = true;
}

}  // namespace tx::services
