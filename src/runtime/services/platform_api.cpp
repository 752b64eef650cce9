// The free functions of the platform headers, each handed to the installed service.

#include <string>
#include <utility>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/notifications.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "runtime/services/diagnostics.h"
#include "runtime/services/file_io.h"
#include "runtime/services/services.h"

namespace tx {

// --- random ---------------------------------------------------------------------------------

int random::range(int min, int max) { return services::rng().range(min, max); }
float random::range(float min, float max) { return services::rng().range(min, max); }
// Both range() overloads draw from this one generator, so a seed repeats a run only while the
// calls after it keep their order and number; an extra draw shifts the later ones.
void random::seed(std::uint64_t seed) { services::rng().reseed(seed); }

// --- prefs ----------------------------------------------------------------------------------

int prefs::get_int(std::string_view key, int fallback) { return services::prefs().get_int(key).value_or(fallback); }
void prefs::set_int(std::string_view key, int value) { services::prefs().set_int(key, value); }
// The fallback stands in for a missing key and for an entry that is not a text: with "Audio"
// stored as 0, get_string gives the fallback while has_key says true. A stored empty text is
// returned as it is.
std::string prefs::get_string(std::string_view key, std::string_view fallback) {
  auto value = services::prefs().get_string(key);
  return value ? std::move(*value) : std::string(fallback);
}
void prefs::set_string(std::string_view key, std::string_view value) { services::prefs().set_string(key, value); }
bool prefs::has_key(std::string_view key) { return services::prefs().has_key(key); }

// --- files ----------------------------------------------------------------------------------

namespace {

// Says what failed the first time, and again only once the same file has worked in between.
void note_failure(const std::string& path, const std::string& message) {
  // insert() reports false for a path already in the set, so a second failure is dropped even when
  // its message differs from the first.
  if (services::failing_paths().insert(path).second) services::warn(message);
}

void note_success(const std::string& path) { services::failing_paths().erase(path); }

}  // namespace

// Tries to create the folder at each call. When that fails the path is returned all the same, and
// a later read or write there reports its own failure.
std::string files::data_dir() {
  const std::filesystem::path& dir = services::data_dir();
  std::error_code ec;
  // create_directories returns false for a folder that already exists, so the error code decides,
  // not the return value.
  if (std::filesystem::create_directories(dir, ec); ec) {
    note_failure(dir.string(), "cannot create the data folder " + dir.string() + ": " + ec.message());
  }
  return dir.string();
}

// Walks the name part by part between slashes: "saves/slot1.json" gives "saves" and "slot1.json"
// and is accepted, while "../x", "a//b" and "a/" give nothing.
std::optional<std::string> files::path_in_data_dir(std::string_view name) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  std::size_t start = 0;
  // The test includes equality so that a trailing slash is caught: for "a/" start becomes 2, the
  // length, and the empty last part is refused. For "a" start also becomes 2, past the length 1,
  // and the loop ends.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos ||
        part.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    start = end + 1;
  }
  // data_dir() is called last, so a refused name creates no folder. Folders inside the name are
  // not created here.
  return data_dir() + "/" + std::string(name);
}

bool files::exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::optional<std::vector<std::uint8_t>> files::read_all(const std::string& path, std::string* error) {
  std::string problem;
  auto bytes = services::read_file(path, problem);
  if (!bytes) {
    // A missing file is the normal first run, not news; a file that is there but unreadable is.
    if (files::exists(path)) note_failure(path, problem);
    if (error != nullptr) *error = problem;
    return std::nullopt;
  }
  note_success(path);
  return bytes;
}

std::optional<std::string> files::read_text(const std::string& path, std::string* error) {
  auto bytes = read_all(path, error);
  if (!bytes) return std::nullopt;
  // Bytes are copied one for one, with no check of the encoding; an empty file gives an empty
  // text, not nullopt.
  return std::string(bytes->begin(), bytes->end());
}

// Shares the failing paths with read_all: after a failed write, a failed read of the same path
// stays silent until one of the two succeeds. The caller gets the bare problem, the log also that
// the old file is kept.
bool files::write_atomic(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
  std::string problem;
  if (!services::write_file_atomic(path, bytes, problem)) {
    note_failure(path, problem + "; the previous file is kept");
    if (error != nullptr) *error = problem;
    return false;
  }
  note_success(path);
  return true;
}

bool files::write_atomic(const std::string& path, std::string_view text, std::string* error) {
  return write_atomic(path, services::as_bytes(text), error);
}

// Warns directly instead of through note_failure, so repeated calls are each logged. True means
// that the file was moved.
bool files::keep_aside(const std::string& path, std::string_view reason) {
  std::filesystem::path aside;
  std::string problem;
  if (!services::move_aside(path, aside, problem)) {
    services::warn(path + ": " + std::string(reason) + ", and " + problem + "; leaving it as it is");
    return false;
  }
  services::warn(path + ": " + std::string(reason) + "; kept it as " + aside.string());
  return true;
}

// --- ads ------------------------------------------------------------------------------------

void ads::initialize() { services::ads().initialize(); }
bool ads::is_initialized() { return services::ads().initialized(); }
bool ads::banner_on_screen() { return services::ads().banner_on_screen(); }
void ads::show_banner(BannerPosition position, BannerSize size) { services::ads().show_banner(position, size); }
void ads::hide_banner() { services::ads().hide_banner(); }
void ads::show_interstitial() { services::ads().show_interstitial(); }
bool ads::rewarded_available() { return services::ads().rewarded_available(); }
void ads::show_rewarded(std::function<void(bool)> done) { services::ads().show_rewarded(std::move(done)); }

// --- notifications --------------------------------------------------------------------------

std::int32_t notifications::schedule(const Notification& notification) {
  return services::notifications().schedule(notification);
}
void notifications::cancel_all() { services::notifications().cancel_all(); }
std::vector<notifications::Scheduled> notifications::scheduled() { return services::notifications().pending(); }

// --- analytics ------------------------------------------------------------------------------

void analytics::initialize(std::function<void()> on_initialized) {
  services::analytics().initialize(std::move(on_initialized));
}
bool analytics::is_initialized() { return services::analytics().initialized(); }
void analytics::report_activation() { services::analytics().report_activation(); }

// --- app ------------------------------------------------------------------------------------

app::Platform app::platform() { return services::config().platform; }
bool app::is_android() { return platform() == Platform::android; }
std::string_view app::platform_name() {
  // Desktop leaves the switch for the last return, which also gives a result for a value outside
  // the enumerators. With no default label, compilers can point at a platform added without a
  // case.
  switch (platform()) {
    case Platform::android: return "android";
    case Platform::ios: return "ios";
    case Platform::desktop: break;
  }
  return "desktop";
}

}  // namespace tx
