#pragma once
// Whole-file reads and atomic whole-file writes on POSIX, with the reason of any failure.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tx::services {

// The whole file, or nothing with `error` set.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path, std::string& error);

// Writes "<path>.tmp", fsyncs it, renames it over `path` and fsyncs the folder. On failure the
// old file is untouched, the temporary file is removed and `error` says what failed.
bool write_file_atomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string& error);

// Renames `path` to "<path>.damaged", replacing an older one.
bool move_aside(const std::filesystem::path& path, std::filesystem::path& aside, std::string& error);

std::span<const std::uint8_t> as_bytes(std::string_view text);

}  // namespace tx::services
