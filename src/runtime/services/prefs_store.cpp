/*
 * Answers preference lookups from a JSON object in memory that is filled from the file on the
 * first call. Each lookup and change goes through load_once() first, so construction touches no
 * file. A change passes through set(), which compares with the stored value and calls write() only
 * when they differ. Once persistent_ is cleared, write() returns at once and the values last as
 * long as the store.
 */
#include "runtime/services/prefs_store.h"

#include <cerrno>
#include <limits>
#include <string>
#include <utility>

#include "runtime/services/diagnostics.h"
#include "runtime/services/file_io.h"

namespace tx::services {
namespace {

const nlohmann::json* find(const nlohmann::json& values, std::string_view key) {
  const auto it = values.find(key);
  return it == values.end() ? nullptr : &*it;
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file) : file_(std::move(file)) {}

void PrefsStore::load_once() {
  if (loaded_) return;
  // Set before the file is read, so a failed load is not tried again at the next call.
  loaded_ = true;

  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) {
    if (ec) {
      warn("cannot look for the preferences file " + file_.string() + ": " + ec.message() +
           "; preferences are kept for this run only");
      // The file may exist without being visible, and a later write could replace it.
      persistent_ = false;
    }
    return;
  }

  std::string problem;
  if (const auto bytes = read_file(file_, problem)) {
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so falls
    // through to the move below.
    auto parsed = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) {
      values_ = std::move(parsed);
      return;
    }
    problem = parsed.is_discarded() ? "is not valid JSON" : "does not hold a JSON object";
  }

  std::filesystem::path aside;
  std::string move_error;
  if (move_aside(file_, aside, move_error)) {
    warn("preferences file " + file_.string() + ": " + problem + "; kept it as " + aside.string() +
         " and started with default preferences");
  } else {
    warn("preferences file " + file_.string() + ": " + problem + ", and " + move_error +
         "; using default preferences for this run and leaving the file untouched");
    persistent_ = false;
  }
}

std::optional<int> PrefsStore::get_int(std::string_view key) {
  load_once();
  const nlohmann::json* value = find(values_, key);
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  // Only what fits a 32-bit integer counts; a larger number from a hand edit reads as absent.
  if (value->is_number_unsigned()) {
    // Compared as unsigned, because a huge value would turn negative as a signed one:
    // 18446744073709551615 would become -1 and pass the range check. The parser stores
    // non-negative whole numbers as unsigned; set_int stores signed ones.
    const auto number = value->get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(number);
  }
  const auto number = value->get<std::int64_t>();
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(number);
}

std::optional<std::string> PrefsStore::get_string(std::string_view key) {
  load_once();
  const nlohmann::json* value = find(values_, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

bool PrefsStore::has_key(std::string_view key) {
  load_once();
  return find(values_, key) != nullptr;
}

void PrefsStore::set_int(std::string_view key, int value) { set(key, value); }

void PrefsStore::set_string(std::string_view key, std::string_view value) { set(key, std::string(value)); }

void PrefsStore::set(std::string_view key, nlohmann::json value) {
  load_once();
  // A new key gets a null slot here, which equals no integer or text, so a first set is written
  // even when the value is 0 or "".
  nlohmann::json& slot = values_[std::string(key)];
  if (slot == value) return;  // Nothing new: the file already says this.
  slot = std::move(value);
  write();
}

void PrefsStore::write() {
  if (!persistent_) return;
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  std::string error;
  // Replace bad UTF-8 in keys or texts rather than throw: a preference must never stop the game.
  const std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (write_file_atomic(file_, as_bytes(text), error)) {
    write_failing_ = false;
    return;
  }
  // One warning covers a run of failed saves; a save that works clears the flag, so the next
  // failure is reported again.
  if (!write_failing_) warn("cannot save preferences: " + error + "; they are kept for this run");
  write_failing_ = true;
}

}  // namespace tx::services
