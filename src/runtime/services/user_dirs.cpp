#include "runtime/services/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tx::services {
namespace {

constexpr const char* folder_name = "tumbrelix";

std::filesystem::path home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return home;
  }
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  // No home at all (a bare service account): keep the files beside the working directory.
  return std::filesystem::current_path();
}

// The XDG rules ignore a variable that is unset, empty or not absolute.
std::filesystem::path base_dir(const char* variable, const char* fallback_below_home) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return value;
  }
  return home_dir() / fallback_below_home;
}

}  // namespace

std::filesystem::path default_data_dir() { return base_dir("XDG_DATA_HOME", ".local/share") / folder_name; }

std::filesystem::path default_config_dir() { return base_dir("XDG_CONFIG_HOME", ".config") / folder_name; }

}  // namespace tx::services
