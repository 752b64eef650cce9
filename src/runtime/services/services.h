#pragma once
// The local services behind src/platform/{random,prefs,files,ads,notifications,analytics,app}.h.
//
// They work with no set-up: the first use installs them with the defaults of Config (and a
// fixed seed, so that code which never configures repeats). The runner calls configure()
// once at start with its flags; tests call it to point everything at a scratch folder.
// configure() replaces every service with a fresh one, as a restart would.
//
// Files, by default:
//   $XDG_DATA_HOME/tumbrelix/        (~/.local/share/tumbrelix)  the data directory:
//       notifications.json, analytics.jsonl and the game's own files
//   $XDG_CONFIG_HOME/tumbrelix/prefs.json  (~/.config/tumbrelix)
// With Config::data_dir set, all of them, preferences included, live in that one folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/app.h"
#include "runtime/services/ad_service.h"
#include "runtime/services/analytics_log.h"
#include "runtime/services/notification_store.h"
#include "runtime/services/prefs_store.h"
#include "runtime/services/rng.h"
#include "runtime/services/wall_clock.h"

namespace tx::services {

inline constexpr std::uint64_t unconfigured_seed = 1;

inline constexpr const char* prefs_file = "prefs.json";
inline constexpr const char* notifications_file = "notifications.json";
inline constexpr const char* analytics_file = "analytics.jsonl";

struct Config {
  std::filesystem::path data_dir;    // empty: the per-user data directory
  std::filesystem::path config_dir;  // empty: data_dir if that is set, else the per-user config directory
  std::optional<std::uint64_t> seed;  // empty: a seed from the system's entropy
  app::Platform platform = app::Platform::desktop;
  std::shared_ptr<AdPresenter> ads;  // empty: ScriptedAdPresenter with the default AdScript
  WallClock clock;                   // empty: the system clock
  bool analytics_available = true;   // false: initialisation never succeeds
};

void configure(Config config);

// Once per frame, between frames (after the frame's destructions): runs the callbacks of the
// advertising and analytics services that are due. `dt` is the frame's real duration.
void update(double dt);

// The installed services, for hosts and tests.
const Config& config();
const std::filesystem::path& data_dir();  // absolute; not created by asking
AdService& ads();
PrefsStore& prefs();
NotificationStore& notifications();
AnalyticsLog& analytics();
Rng& rng();

struct Report {
  AdCounts ads;
  AnalyticsCounts analytics;
  std::size_t notifications_pending = 0;
};
Report report();
// One line for run summaries: "ads 1 banner, 2 interstitials, 3 of 4 rewarded watched;
// 3 notifications pending; 2 activations".
std::string summary();

// Paths whose last read or write failed, so each failure is reported once, not every frame.
std::set<std::string>& failing_paths();

}  // namespace tx::services
