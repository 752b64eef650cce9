// The window mode of the executable: what runs when --headless is not given,
// and the screenshot of a headless run.
#include <cstdio>
#include <memory>

#include "hosts/desktop/art_data.h"
#include "hosts/desktop/desktop.h"
#include "hosts/desktop/runtime_stage.h"
#include "hosts/host.h"
#include "runtime/engine.h"
#include "runtime/services/services.h"
#include "shell/Level_Loader.h"

namespace {

using tx::host::Options;

// Only the key matters, since desktop_options tests for its presence and never reads the value.
// The empty string returned means that there is no error to report.
std::string flag_on(Options& o, const std::string& name) {
    o.extra[name] = "1";
    return "";
}

// Serves both the window run and the headless screenshot. A limit that was not given becomes -1,
// and a missing window size leaves the defaults of DesktopOptions in place.
tx::desktop::DesktopOptions desktop_options(const Options& o) {
    tx::desktop::DesktopOptions d;
    // The result of parsing can be ignored because the --window handler stores only text that it
    // has already parsed successfully.
    if (const auto it = o.extra.find("window"); it != o.extra.end()) tx::desktop::parse_window_size(it->second, d.window_w, d.window_h);
    if (const auto it = o.extra.find("screenshot"); it != o.extra.end()) d.screenshot = it->second;
    d.frames = o.frames ? static_cast<long long>(*o.frames) : -1;
    d.seconds = o.seconds ? *o.seconds : -1.0;
    d.uncapped = o.extra.contains("uncapped");
    d.report_fps = o.extra.contains("fps");
    d.software = o.extra.contains("software");
    d.data_dir = tx::services::data_dir();
    return d;
}

// The order matters: the presenter is put in config before set_up_run receives it, the project is
// loaded before its scene starts, and the engine is shut down only after the window loop has
// returned. The loop's status is kept across the shutdown as the result.
int run_window(const Options& o) {
    tx::services::Config config;
    // In a window, advertisements are overlays with a countdown and a close control.
    config.ads = std::make_shared<tx::services::TimedAdPresenter>();
    tx::host::set_up_run(o, config);
    tx::rt::Engine& engine = tx::rt::engine();
    engine.load_project(tx::host::project_file(o));
    engine.start_scene(o.scene);
    // The stage needs the art to be constructed, so a factory is passed that builds it once the
    // art is at hand.
    const int status = tx::desktop::run_window(desktop_options(o), [](const tx::desktop::ArtData& art) { return std::make_unique<tx::desktop::RuntimeStage>(art); });
    engine.shutdown();
    return status;
}

// Headless: the picture of the last frame, drawn with the software renderer.
std::string headless_screenshot(const Options& o) {
    // Without --screenshot the summary is empty and no art is loaded.
    const auto it = o.extra.find("screenshot");
    if (it == o.extra.end()) return "";
    const tx::desktop::DesktopOptions d = desktop_options(o);
    std::string error;
    const std::filesystem::path art_dir = tx::desktop::default_art_dir();
    const std::shared_ptr<const tx::desktop::ArtData> art = tx::desktop::load_art_from(art_dir);
    tx::desktop::RuntimeStage stage(*art);
    if (!tx::desktop::write_stage_png(stage, *art, d.window_w, d.window_h, art_dir, it->second, error)) {
        // The detailed reason goes to stderr, while the returned summary only says that there is
        // no picture.
        std::fprintf(stderr, "tumbrelix: %s\n", error.c_str());
        return "no screenshot";
    }
    return "screenshot " + it->second;
}

// The flag handlers only check values and store them in Options::extra; desktop_options reads them
// later, so the flags can come in any order. A handler returns an error text, or an empty string
// if the value is accepted.
tx::host::Extension desktop_extension() {
    tx::host::Extension e;
    e.name = "desktop";
    e.flags = {
        {"--screenshot", "FILE", "write the last frame drawn as a PNG when the run ends (window or headless)",
         [](Options& o, const std::string& v) {
             if (v.empty()) return std::string("needs a file name");
             o.extra["screenshot"] = v;
             return std::string();
         }},
        {"--window", "WxH", "window size in points (default 540x960); headless: the screenshot's size",
         [](Options& o, const std::string& v) {
             int w = 0, h = 0;
             // The numbers are parsed only as a check and then dropped; the text itself is stored
             // and parsed again when the options are built.
             if (!tx::desktop::parse_window_size(v, w, h)) return "expects a size like 540x960, not '" + v + "'";
             o.extra["window"] = v;
             return std::string();
         }},
        {"--uncapped", "", "window: no vertical sync and no frame pacing (for measuring)", [](Options& o, const std::string&) { return flag_on(o, "uncapped"); }},
        {"--software", "", "window: draw with SDL's software renderer", [](Options& o, const std::string&) { return flag_on(o, "software"); }},
        {"--fps", "", "window: print the frames drawn per second at the end", [](Options& o, const std::string&) { return flag_on(o, "fps"); }},
    };
    // The loading scene's component is known in both modes.
    e.setup = [](const Options&) { Level_Loader::Register(); };
    // The picture is drawn as part of making the summary, so the scene must still be in its last
    // state when this hook is called.
    e.summary = headless_screenshot;
    e.run_window = run_window;
    return e;
}

const tx::host::Registrar desktop_window{desktop_extension()};

}  // namespace
