#pragma once
// The platform the game runs on.

#include <string_view>

namespace tx::app {

enum class Platform { desktop, android, ios };

Platform platform();
bool is_android();
// "desktop", "android" or "ios".
std::string_view platform_name();

}  // namespace tx::app
