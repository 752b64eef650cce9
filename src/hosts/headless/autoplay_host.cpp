// The game's part of the executable: its component types, and for headless
// runs the bot (--autoplay) and the report (--report FILE).
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "core/Game_Types.h"
#include "hosts/headless/autoplay.h"
#include "hosts/headless/report.h"
#include "hosts/host.h"
#include "runtime/engine.h"
#include "shell/Meter_Save_Types.h"

namespace tx::host {

namespace {

// Plugs the game into the runner as one extension. Its flags only store text in Options::extra,
// and the hooks look there to see what was asked for. The setup hook registers the component types
// and replaces the shared bot and report with a pair built from the chosen share and seed, so it
// has to run before the frame hooks. Before a frame the bot supplies touches; after it the bot's
// counts go into the report, which the summary hook writes to disk.
struct Play {
  headless::Autoplay bot;
  headless::GameReport report;
};

// The static sits inside the function, so it is built on first use whatever the order in which
// other files' statics start.
std::unique_ptr<Play>& play_slot() {
  static std::unique_ptr<Play> p;
  return p;
}

Play& play() {
  std::unique_ptr<Play>& p = play_slot();
  if (!p) p = std::make_unique<Play>();
  return *p;
}

bool wanted(const Options& o, const char* key) { return o.extra.contains(key); }

const Registrar game{{
    .name = "game",
    .flags =
        {
            {"--autoplay", "", "headless: a bot plays the game through the touch input",
             [](Options& o, const std::string&) {
               o.extra.insert_or_assign("autoplay", std::string(1, '1'));
               return std::string();
             }},
            {"--careless", "P", "headless: with --autoplay, send a share P (0..1) of the drops to a random column",
             [](Options& o, const std::string& v) {
               char* end = nullptr;
               const double p = std::strtod(v.c_str(), &end);
               // Empty text needs its own test, since strtod then leaves end equal to the end of
               // the text. The negated range also turns away "nan", for which both comparisons are
               // false.
               if (v.empty() || end != v.c_str() + v.size() || !(p >= 0.0 && p <= 1.0))
                 return "expects a share between 0 and 1, not '" + v + "'";
               o.extra["careless"] = v;
               return std::string();
             }},
            {"--report", "FILE", "headless: write what the run did to FILE as JSON at exit",
             [](Options& o, const std::string& v) {
               if (v.empty()) return std::string("needs a file name");
               o.extra["report"] = v;
               return std::string();
             }},
        },
    .setup =
        [](const Options& o) {
          register_core_play_types();
          register_meter_save_types();
          const float careless = o.extra.contains("careless") ? std::strtof(o.extra.at("careless").c_str(), nullptr) : 0.0f;
          // Keeps the low 32 bits of a 64-bit seed: 4294967297 becomes 1.
          const auto seed = static_cast<std::uint32_t>(o.seed.value_or(20251222u));
          play_slot() = std::make_unique<Play>(Play{headless::Autoplay(careless, seed), {}});
        },
    .before_frame =
        [](const Options& o) {
          // The runner has already set the scripted touches for this frame, so the bot's list
          // comes second.
          if (wanted(o, "autoplay")) rt::engine().input().set_touches(play().bot.next_touches(static_cast<float>(o.dt)));
        },
    .after_frame =
        [](const Options& o) {
          if (!wanted(o, "autoplay") && !wanted(o, "report")) return;
          Play& p = play();
          p.report.drops = p.bot.drops();
          p.report.panels_closed = p.bot.panels_closed();
          p.report.after_frame(std::cout);
        },
    .summary =
        [](const Options& o) -> std::string {
          if (!wanted(o, "report")) return "";
          std::string error;
          if (!play().report.write(o.extra.at("report"), error)) throw std::runtime_error(error);
          return "report " + o.extra.at("report");
        },
    .run_window = nullptr,
}};

}  // namespace

}  // namespace tx::host
