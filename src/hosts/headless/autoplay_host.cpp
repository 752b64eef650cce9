// The game's part of the executable: its component types, and for headless
// runs the bot (--autoplay) and the report (--report FILE).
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

struct Play {
  headless::Autoplay bot;
  headless::GameReport report;
};

Play& play() {
  static Play p;
  return p;
}

bool wanted(const Options& o, const char* key) { return o.extra.contains(key); }

const Registrar game{{
    .name = "game",
    .flags =
        {
            {"--autoplay", "", "headless: a bot plays the game through the touch input",
             [](Options& o, const std::string&) {
               o.extra["autoplay"] = "1";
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
        [](const Options&) {
          register_core_play_types();
          register_meter_save_types();
        },
    .before_frame =
        [](const Options& o) {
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
