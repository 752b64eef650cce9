#pragma once
// The wall clock the services stamp their records with, and its text form.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tx::services {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

// "2025-01-31T23:59:07Z" (UTC, whole seconds), and back; nothing for any other text.
std::string to_iso8601(std::chrono::sys_seconds moment);
std::optional<std::chrono::sys_seconds> from_iso8601(std::string_view text);

}  // namespace tx::services
