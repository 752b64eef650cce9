// tumbrelix: the game in a window, or --headless with no display.
#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>

#include "hosts/host.h"
#include "runtime/services/wall_clock.h"

namespace tx::host {

namespace {

// Turns the command line into Options and starts the headless run or the first extension that
// offers a window. Each flag carries a function that writes into the options or returns an error
// text, and an empty text means success all the way from these helpers through parse to main.
// Extensions add themselves to one shared list, which both the parser and the help text read after
// the built-in flags. The exit status is 2 for a bad command line or a build with no window, 1 for
// an exception, and otherwise what the run returns.
std::string to_int(const std::string& text, std::int64_t& out, std::int64_t min) {
  // from_chars stops at the first character it cannot use, so "12x" fails the end test, and "+12"
  // or a leading space fails at once. A number too large for 64 bits sets ec. out may hold a value
  // below min on failure, so callers pass a local and copy it only on success.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size() || out < min)
    return "expects a whole number of at least " + std::to_string(min) + ", not '" + text + "'";
  return "";
}

std::string to_seconds(const std::string& text, double& out) {
  // from_chars for double needs a newer library than some builders have; strtod is exact enough.
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The negated comparison refuses "nan" along with zero and negative numbers, and the upper bound
  // refuses "inf". out is already overwritten by then, which is harmless for --dt because an error
  // ends the program.
  if (text.empty() || end != text.c_str() + text.size() || !(out > 0.0) || out > 1e9)
    return "expects a positive number of seconds, not '" + text + "'";
  return "";
}

// The built-in flags. Extensions add theirs through a Registrar (host.h).
std::vector<Flag> builtin_flags() {
  return {
      {"--headless", "", "run with no window: fixed frame time, scripted input, a summary at the end",
       [](Options& o, const std::string&) {
         o.headless = true;
         return std::string();
       }},
      {"--frames", "N", "stop after N frames (headless default: 600 unless --seconds is given)",
       [](Options& o, const std::string& v) {
         std::int64_t n = 0;
         std::string e = to_int(v, n, 1);
         // Set only on success, so that the option stays empty, and the runner's default applies,
         // unless a valid count was given.
         if (e.empty()) o.frames = n;
         return e;
       }},
      {"--seconds", "S", "stop after S seconds of game time",
       [](Options& o, const std::string& v) {
         double s = 0;
         std::string e = to_seconds(v, s);
         if (e.empty()) o.seconds = s;
         return e;
       }},
      {"--dt", "S", "headless: the fixed frame time in seconds (default 1/60)",
       [](Options& o, const std::string& v) { return to_seconds(v, o.dt); }},
      {"--seed", "N", "seed of the random numbers (default: from the system)",
       [](Options& o, const std::string& v) {
         std::int64_t n = 0;
         std::string e = to_int(v, n, 0);
         // The minimum of 0 makes the change to unsigned keep the value; the largest seed accepted
         // is that of a signed 64-bit number.
         if (e.empty()) o.seed = static_cast<std::uint64_t>(n);
         return e;
       }},
      {"--data-dir", "DIR", "keep preferences, saves and logs in DIR instead of the per-user folders",
       [](Options& o, const std::string& v) {
         o.data_dir = v;
         return std::string();
       }},
      {"--input", "FILE", "headless: touches and button presses by frame (see README)",
       [](Options& o, const std::string& v) {
         o.input = v;
         return std::string();
       }},
      {"--project", "FILE", "the project file (default: data/project.json, else the demo)",
       [](Options& o, const std::string& v) {
         o.project = v;
         return std::string();
       }},
      {"--scene", "N", "start with the scene of build index N (default 0)",
       [](Options& o, const std::string& v) {
         std::int64_t n = 0;
         std::string e = to_int(v, n, 0);
         if (e.empty()) o.scene = static_cast<int>(n);
         return e;
       }},
      {"--clock", "TIME", "headless: the wall clock starts at TIME (2025-01-31T12:00:00Z) and runs with game time",
       [](Options& o, const std::string& v) {
         const auto t = services::from_iso8601(v);
         if (!t) return "expects a time like 2025-01-31T12:00:00Z, not '" + v + "'";
         // The runner reads this count as seconds, so the parsed time has to be in whole seconds.
         o.clock = t->time_since_epoch().count();
         return std::string();
       }},
  };
}

}  // namespace

// A static inside the function exists from the first call, so Registrar objects in other files can
// add to it during start-up in whatever order they are built.
std::vector<Extension>& extensions() {
  static std::vector<Extension> list;
  return list;
}

std::vector<Flag> all_flags() {
  std::vector<Flag> flags = builtin_flags();
  for (const Extension& e : extensions()) flags.insert(flags.end(), e.flags.begin(), e.flags.end());
  return flags;
}

// Applies flags from left to right, so a repeated flag that stores a value keeps the last one. On
// an error the options already applied stay in out. Asking for help does not stop the scan: a bad
// flag after --help is still reported.
std::string parse(int argc, const char* const* argv, Options& out, bool& help) {
  const std::vector<Flag> flags = all_flags();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      continue;
    }
    // Both "--frames 600" and "--frames=600".
    std::optional<std::string> inline_value;
    // Only the first '=' splits, so "--report=a=b" gives the value "a=b". Arguments without the
    // two dashes are left whole.
    if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      inline_value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    const Flag* flag = nullptr;
    // The search goes on after a match, so with equal names the later entry, that of an extension,
    // is used. The pointer refers into flags, which must not change during the loop.
    for (const Flag& f : flags)
      if (f.name == arg) flag = &f;
    if (!flag) return "unknown flag " + arg + " (try --help)";
    std::string value;
    if (!flag->value.empty()) {
      // "--report=" counts as a value, though an empty one; refusing it is left to the flag's own
      // function.
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < argc) {
        // The next argument is taken whatever it looks like, so "--report --autoplay" names a file
        // "--autoplay" and does not start the bot.
        value = argv[++i];
      } else {
        return arg + " needs a value " + flag->value;
      }
    } else if (inline_value) {
      return arg + " takes no value";
    }
    if (std::string e = flag->apply(out, value); !e.empty()) return arg + " " + e;
  }
  return "";
}

std::string help_text() {
  std::string text =
      "Usage: tumbrelix [--headless] [flags]\n"
      "A casual physics puzzle: drop numbered balls, merge equal ones.\n\n";
  for (const Flag& f : all_flags()) {
    std::string left = "  " + f.name + (f.value.empty() ? "" : " " + f.value);
    // Help starts in column 22: "  --frames N" has 12 characters and gets 10 spaces. A longer
    // entry gets two spaces instead, as resize would cut it.
    if (left.size() < 22) left.resize(22, ' ');
    else left += "  ";
    text += left + f.help + "\n";
  }
  text += "  --help              this text\n";
  return text;
}

}  // namespace tx::host

int main(int argc, char** argv) {
  using namespace tx::host;
  Options options;
  bool help = false;
  // Errors are checked before help, so a bad command line ends with status 2 even if help was
  // asked for.
  if (const std::string error = parse(argc, argv, options, help); !error.empty()) {
    std::cerr << "tumbrelix: " << error << "\n";
    return 2;
  }
  if (help) {
    std::cout << help_text();
    return 0;
  }
  try {
    if (options.headless) return run_headless(options);
    // The first extension with a window function takes over the whole run, and its result becomes
    // the exit status.
    for (const Extension& e : extensions())
      if (e.run_window) return e.run_window(options);
    std::cerr << "tumbrelix: this build has no window; run it with --headless\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tumbrelix: " << e.what() << "\n";
    return 1;
  }
}
