/*
 * Owns the one installed set of services and hands out references into it. Each accessor goes
 * through installed(), which builds a default set if there is none yet; configure() destroys the
 * current set and builds another. install() fills the gaps in the Config, settles the two folders
 * and passes them with the clock to the stores. The set of failing paths lives beside the
 * services, so it too starts empty after configure().
 */
#include "runtime/services/services.h"

#include <utility>

#include "runtime/services/user_dirs.h"

namespace tx::services {
namespace {

struct Installed {
  Config config;
  std::filesystem::path data_dir;
  std::unique_ptr<Rng> rng;
  std::unique_ptr<PrefsStore> prefs;
  std::unique_ptr<AdService> ads;
  std::unique_ptr<NotificationStore> notifications;
  std::unique_ptr<AnalyticsLog> analytics;
  std::set<std::string> failing_paths;
};

// A static inside a function is made at the first call, so this works even when another static's
// initialiser asks for a service.
std::unique_ptr<Installed>& slot() {
  static std::unique_ptr<Installed> installed;
  return installed;
}

// An absolute path keeps its meaning when the working directory changes; if it cannot be worked
// out, the given path is used.
std::filesystem::path absolute_or_same(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path result = std::filesystem::absolute(path, ec);
  return ec ? path : result.lexically_normal();
}

std::unique_ptr<Installed> install(Config config, std::uint64_t seed) {
  auto s = std::make_unique<Installed>();
  if (!config.clock) config.clock = [] { return std::chrono::system_clock::now(); };
  if (!config.ads) config.ads = std::make_shared<ScriptedAdPresenter>(AdScript{});

  s->data_dir = config.data_dir.empty() ? default_data_dir() : absolute_or_same(config.data_dir);
  // Trailing separators would leak into every path the game builds from the folder.
  while (s->data_dir.has_relative_path() && !s->data_dir.has_filename()) s->data_dir = s->data_dir.parent_path();

  std::filesystem::path config_dir = !config.config_dir.empty() ? absolute_or_same(config.config_dir)
                                     : !config.data_dir.empty() ? s->data_dir
                                                                : default_config_dir();

  s->rng = std::make_unique<Rng>(seed);
  s->prefs = std::make_unique<PrefsStore>(config_dir / prefs_file);
  s->ads = std::make_unique<AdService>(config.ads);
  s->notifications = std::make_unique<NotificationStore>(s->data_dir / notifications_file, config.clock);
  s->analytics = std::make_unique<AnalyticsLog>(s->data_dir / analytics_file, config.clock, config.analytics_available);
  // Moved last, because the lines above still read the config.
  s->config = std::move(config);
  return s;
}

Installed& installed() {
  if (!slot()) slot() = install(Config{}, unconfigured_seed);
  return *slot();
}

std::string plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void configure(Config config) {
  // Read before the config is moved into install().
  const std::uint64_t seed = config.seed ? *config.seed : entropy_seed();
  // Drop the old services first: a restart on the same folder must read what they wrote.
  slot().reset();
  slot() = install(std::move(config), seed);
}

void update(double dt) {
  Installed& s = installed();
  s.ads->update(dt);
  s.analytics->update();
}

const Config& config() { return installed().config; }
const std::filesystem::path& data_dir() { return installed().data_dir; }
// This and the references below point into the installed set and dangle after configure(), so
// fetch them again after a restart.
AdService& ads() { return *installed().ads; }
PrefsStore& prefs() { return *installed().prefs; }
NotificationStore& notifications() { return *installed().notifications; }
AnalyticsLog& analytics() { return *installed().analytics; }
Rng& rng() { return *installed().rng; }
std::set<std::string>& failing_paths() { return installed().failing_paths; }

Report report() {
  Installed& s = installed();
  return Report{s.ads->counts(), s.analytics->counts(), s.notifications->pending().size()};
}

std::string summary() {
  const Report r = report();
  return "ads " + plural(r.ads.banners, "banner", "banners") + ", " +
         plural(r.ads.interstitials, "interstitial", "interstitials") + ", " + std::to_string(r.ads.rewarded_watched) +
         " of " + std::to_string(r.ads.rewarded_requested) + " rewarded watched; " +
         plural(static_cast<long>(r.notifications_pending), "notification", "notifications") + " pending; " +
         plural(r.analytics.activations, "activation", "activations");
}

}  // namespace tx::services
