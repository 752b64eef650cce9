#pragma once
// The preferences file: one JSON object of integers and texts by key,
// {"Audio": 0, "Haptic": 1, "LastSpinTime": "638712345678901234"}.
//
// Loaded on first use; every set that changes a value rewrites it atomically. Entries of other
// kinds (a hand edit) are kept as they are. A file that cannot be read or parsed is moved to
// "<file>.damaged" and the store starts empty; if it cannot even be moved, the store keeps
// its values in memory only, so that the damaged file is never overwritten.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tx::services {

class PrefsStore {
 public:
  explicit PrefsStore(std::filesystem::path file);

  std::optional<int> get_int(std::string_view key);
  std::optional<std::string> get_string(std::string_view key);
  bool has_key(std::string_view key);
  void set_int(std::string_view key, int value);
  void set_string(std::string_view key, std::string_view value);

  const std::filesystem::path& file() const { return file_; }
  // False once the file could be neither read nor moved aside: values then live in memory only.
  bool persistent() const { return persistent_; }

 private:
  void load_once();
  void set(std::string_view key, nlohmann::json value);
  void write();

  std::filesystem::path file_;
  nlohmann::json values_ = nlohmann::json::object();
  bool loaded_ = false;
  bool persistent_ = true;
  bool write_failing_ = false;
};

}  // namespace tx::services
