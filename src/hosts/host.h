// What the executable's parts share: the options of a run, the flag table,
// and extensions that other parts of the executable plug in.
//
// An extension lives in a file of src/hosts/ and adds itself at start-up:
//
//   static const tx::host::Registrar autoplay{{
//       .name = "autoplay",
//       .flags = {{"--autoplay", "", "let the bot play",
//                  [](tx::host::Options& o, const std::string&) { o.extra["autoplay"] = "1"; return std::string(); }}},
//       .after_frame = [](const tx::host::Options& o) { ... },
//   }};
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tx::services {
struct Config;
}

namespace tx::host {

struct Options {
  bool headless = false;
  std::optional<std::int64_t> frames;  // headless: stop after this many frames
  std::optional<double> seconds;       // headless: or after this much game time
  double dt = 1.0 / 60.0;              // headless: the fixed frame time
  std::optional<std::uint64_t> seed;
  std::filesystem::path data_dir;      // empty: the per-user data directory
  std::filesystem::path input;         // headless: scripted touches and presses
  std::filesystem::path project;       // empty: the game's project, else the demo
  int scene = 0;                       // build index to start with
  std::optional<std::int64_t> clock;   // headless: wall clock at the start, in seconds since 1970 (UTC)
  std::map<std::string, std::string> extra;  // the values of extension flags
};

// A flag of the command line. `value` names its argument ("N", "FILE"), or is
// empty for a flag without one. `apply` returns an error text, or "" if fine.
struct Flag {
  std::string name;
  std::string value;
  std::string help;
  std::function<std::string(Options&, const std::string& value)> apply;
};

struct Extension {
  std::string name;
  std::vector<Flag> flags;
  // After the services are set up, before the project loads: register types.
  std::function<void(const Options&)> setup;
  // Headless: before every frame, after the scripted touches are set (a bot
  // may set its own).
  std::function<void(const Options&)> before_frame;
  // Headless: after every frame.
  std::function<void(const Options&)> after_frame;
  // Headless: a part for the one-line summary (empty: nothing).
  std::function<std::string(const Options&)> summary;
  // The window mode, if this extension provides one; returns the exit status.
  std::function<int(const Options&)> run_window;
};

std::vector<Extension>& extensions();

struct Registrar {
  explicit Registrar(Extension e) { extensions().push_back(std::move(e)); }
};

// Every flag: the built-in ones, then those of the extensions.
std::vector<Flag> all_flags();

// Fills `out` from argv; an error text on an unknown flag or a bad value.
std::string parse(int argc, const char* const* argv, Options& out, bool& help);
std::string help_text();

// The project file to load: --project, else data/project.json, else the demo.
std::filesystem::path project_file(const Options& o);

// Both modes, before the project loads: the services from `config` with the run's
// data folder and seed, then every extension's setup.
void set_up_run(const Options& o, const services::Config& config);

int run_headless(const Options& o);

}  // namespace tx::host
