// The desktop window: SDL2 video, the canvas letterboxed into it, mouse and touch
// as touches, sound, controller rumble, frame pacing and screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tx::desktop {

class Stage;
class SpriteCache;
class TextCache;
struct ArtData;

struct DesktopOptions {
    int window_w = 540;
    int window_h = 960;
    long long frames = -1;           // stop after this many frames (-1: run until closed)
    double seconds = -1.0;           // stop after this much game time (-1: no limit)
    std::filesystem::path screenshot;  // PNG of the last frame drawn, written at the end
    std::filesystem::path data_dir;    // where F12 screenshots go
    std::filesystem::path art_dir;     // folder holding skins.json and art.json
    bool vsync = true;
    bool software = false;            // use SDL's software renderer for the window
    bool quiet = false;
    bool uncapped = false;            // no vertical sync and no frame pacing (benchmarks)
    bool report_fps = false;          // print the frames drawn per second at the end
};

// "540x960" into width and height; false if the text is not two positive sizes.
bool parse_window_size(const std::string& text, int& w, int& h);

// The art and fonts, loaded once. Throws std::runtime_error with a clear message.
std::shared_ptr<const ArtData> load_art_from(const std::filesystem::path& art_dir);
std::filesystem::path default_art_dir();

// Opens the window and runs the stage made by make_stage until the window is
// closed, the stage asks to quit, or the frame count is reached. Returns the exit
// status; every failure prints one line to standard error.
int run_window(const DesktopOptions& opts, const std::function<std::unique_ptr<Stage>(const ArtData&)>& make_stage);

// Draws one frame of the stage with SDL's software renderer onto a surface of
// w x h pixels and writes it as PNG; no display is needed. `art` is what the
// stage was made with; its fonts are found in art_dir. False with a message on failure.
bool write_stage_png(Stage& stage, const ArtData& art, int w, int h, const std::filesystem::path& art_dir, const std::filesystem::path& file, std::string& error);

}  // namespace tx::desktop
