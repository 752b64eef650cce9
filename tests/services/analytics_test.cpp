/*
 * Checks when the analytics service becomes ready, what it writes to its event log and how the
 * platform is reported. Initialisation only completes during a later update, which is also when
 * its callback runs. Activations reported before that are counted as ignored and are not logged.
 * The tests read the log back from the fixture's directory and compare it with the service's
 * counters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "fixture.h"
#include "platform/analytics.h"
#include "platform/app.h"

namespace tx::services::testing {
namespace {

// The log holds one JSON object per line. A line that is not valid JSON, or has no "event", throws
// and so fails the test.
std::vector<std::string> logged_events(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> events;
  for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line).at("event"));
  return events;
}

using AnalyticsTest = ServicesTest;

TEST_F(AnalyticsTest, InitialisationFinishesBetweenFramesAndThenReports) {
  bool called = false;
  // The callback itself reports an activation, which requires the service to count as initialised
  // before the callback is called.
  analytics::initialize([&] {
    called = true;
    if (analytics::is_initialized()) analytics::report_activation();
  });
  EXPECT_FALSE(called);
  EXPECT_FALSE(analytics::is_initialized());
  analytics::report_activation();  // a resume before initialisation finished: nothing

  update(1.0 / 60.0);
  EXPECT_TRUE(called);
  EXPECT_TRUE(analytics::is_initialized());
  analytics::report_activation();  // a later resume

  // Of three reports, the one made too early is missing here, leaving the one from the callback
  // and the later resume.
  EXPECT_EQ(logged_events(dir / analytics_file),
            (std::vector<std::string>{"initialize", "initialized", "activation", "activation"}));
  EXPECT_EQ(services::analytics().counts().activations, 2);
  EXPECT_EQ(services::analytics().counts().activations_ignored, 1);
  // Cuts the log at its first line break, because the whole file is not a single JSON document.
  const auto first = nlohmann::json::parse(slurp(dir / analytics_file).substr(0, slurp(dir / analytics_file).find('\n')));
  EXPECT_EQ(first.at("time"), "2025-03-01T12:00:00Z");
}

TEST_F(AnalyticsTest, AnUnavailableServiceCallsBackUninitialised) {
  Config config = make_config();
  config.analytics_available = false;
  configure(config);
  bool called = false;
  // The callback runs even when the service is unavailable, so being called does not mean success;
  // callers have to ask is_initialized.
  analytics::initialize([&] { called = true; });
  update(1.0 / 60.0);
  EXPECT_TRUE(called);
  EXPECT_FALSE(analytics::is_initialized());
  analytics::report_activation();
  EXPECT_EQ(services::analytics().counts().activations, 0);
}

TEST_F(AnalyticsTest, TheDesktopIsNotAndroidUnlessConfigured) {
  EXPECT_EQ(app::platform(), app::Platform::desktop);
  EXPECT_FALSE(app::is_android());
  EXPECT_EQ(app::platform_name(), "desktop");

  // The platform comes from the configuration, so Android behaviour can be tried on a desktop
  // machine.
  Config config = make_config();
  config.platform = app::Platform::android;
  configure(config);
  EXPECT_TRUE(app::is_android());
  EXPECT_EQ(app::platform_name(), "android");
}

}  // namespace
}  // namespace tx::services::testing
