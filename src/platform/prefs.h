#pragma once
// Preferences: small integers and texts by key that survive restarts.
//
// Reads come from memory. Every set that changes a value rewrites the file at once, atomically,
// so a crash never leaves half a file and nothing set is lost at exit. A damaged file is kept
// aside as "<file>.damaged" and reads give their defaults.

#include <string>
#include <string_view>

namespace tx::prefs {

// The stored integer, or `fallback` when the key is absent or holds something else.
int get_int(std::string_view key, int fallback = 0);
void set_int(std::string_view key, int value);

// The stored text, or `fallback` when the key is absent or holds something else.
std::string get_string(std::string_view key, std::string_view fallback = {});
void set_string(std::string_view key, std::string_view value);

bool has_key(std::string_view key);

}  // namespace tx::prefs
