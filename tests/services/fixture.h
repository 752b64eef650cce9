#pragma once
// Points every service at a scratch folder with a fixed seed and clock, and collects warnings.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/services/diagnostics.h"
#include "runtime/services/scratch_dir.h"
#include "runtime/services/services.h"

namespace tx::services::testing {

using namespace std::chrono_literals;

// 1 March 2025, 12:00 UTC.
inline const std::chrono::sys_seconds fixed_now = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + 12h;

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_sink_ = set_warning_sink([this](std::string_view message) { warnings.emplace_back(message); });
    restart();
  }
  void TearDown() override { set_warning_sink(previous_sink_); }

  // A fresh set of services on the same folder: what a new run of the game would see.
  void restart() { configure(make_config()); }

  virtual Config make_config() {
    Config config;
    config.data_dir = dir.path();
    config.seed = 7;
    config.clock = [this] { return now; };
    return config;
  }

  static std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void put(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  ScratchDir dir;
  std::chrono::system_clock::time_point now = fixed_now;
  std::vector<std::string> warnings;

 private:
  WarningSink previous_sink_;
};

}  // namespace tx::services::testing
