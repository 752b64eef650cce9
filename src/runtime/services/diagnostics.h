#pragma once
// The services' one way to tell the user that something went wrong and what was done about it.

#include <functional>
#include <string_view>

namespace tx::services {

using WarningSink = std::function<void(std::string_view message)>;

// Writes "tumbrelix: <message>" to the error stream, or hands it to the installed sink.
void warn(std::string_view message);

// Installs a sink (tests capture messages with it); an empty one restores the error stream.
// Returns the sink it replaces.
WarningSink set_warning_sink(WarningSink sink);

}  // namespace tx::services
