#pragma once
// Where per-user files live on a desktop, by the XDG base directory rules.

#include <filesystem>

namespace tx::services {

// $XDG_DATA_HOME/tumbrelix, else ~/.local/share/tumbrelix.
std::filesystem::path default_data_dir();

// $XDG_CONFIG_HOME/tumbrelix, else ~/.config/tumbrelix.
std::filesystem::path default_config_dir();

}  // namespace tx::services
