#pragma once
// Files in the per-user data directory.
//
// The directory is $XDG_DATA_HOME/tumbrelix (or ~/.local/share/tumbrelix), or the folder
// given to the runner with --data-dir. It is created on first use.
//
// Failures never throw. A write, or a read of a file that is there, that fails says so once on
// the error stream (and again only after the same file has worked in between), and fills
// `error` when asked. Reading a missing file is quiet.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tx::files {

// Absolute path of the data directory, without a trailing separator.
std::string data_dir();

// data_dir() + "/" + name, or nothing when `name` is empty, absolute, or has a ".", ".."
// or empty part, a backslash or a NUL: such names could leave the directory.
std::optional<std::string> path_in_data_dir(std::string_view name);

bool exists(const std::string& path);

// The whole file, or nothing when it is missing or cannot be read.
std::optional<std::vector<std::uint8_t>> read_all(const std::string& path, std::string* error = nullptr);
std::optional<std::string> read_text(const std::string& path, std::string* error = nullptr);

// Replaces the file whole: writes "<path>.tmp", flushes it to disk and renames it over `path`.
// On failure the old file is untouched and the temporary file is removed.
bool write_atomic(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error = nullptr);
bool write_atomic(const std::string& path, std::string_view text, std::string* error = nullptr);

// Moves a file that cannot be used to "<path>.damaged" (replacing an older one) and says so
// with `reason`, so that the next write starts afresh without destroying what was there.
// Returns false when the file could not be moved; then it should not be overwritten either.
bool keep_aside(const std::string& path, std::string_view reason);

}  // namespace tx::files
