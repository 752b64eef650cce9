/*
 * Runs a Stage in an SDL window, or paints a single frame of one into a PNG without a window. The
 * main loop passes events to the touch tracker and the stage, gives the stage its input and time
 * step, drains its sounds and rumbles, then collects a frame, paints it and presents it. Pictures
 * are read back between painting and presenting. The window, fonts, caches and painter are built
 * in order of dependence and torn down in reverse, and set-up failures thrown as exceptions end as
 * a message and status 1.
 */
#include "hosts/desktop/desktop.h"

#include "platform/time.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "hosts/desktop/art.h"
#include "hosts/desktop/art_data.h"
#include "hosts/desktop/painter.h"
#include "hosts/desktop/sound.h"
#include "hosts/desktop/sprites.h"
#include "hosts/desktop/stage.h"
#include "hosts/desktop/text.h"
#include "hosts/desktop/touch_input.h"
#include "hosts/desktop/viewport.h"

#ifndef TUMBRELIX_DATA_DIR
// The fallback is relative, so it is looked up from the directory the game is started in; a build
// can define a fixed path instead.
#define TUMBRELIX_DATA_DIR "data"
#endif

namespace tx::desktop {

// Reads a width and a height joined by an x, with nothing left over after either number. w and h
// are written only on success, so a caller's defaults survive a bad text. For "540x960px" the
// second number uses 3 of the 5 remaining characters, so it is refused. The width must be 90 to
// 8192 and the height 160 to 8192.
bool parse_window_size(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    // std::stoi throws both for text that is no number and for a number too large for an int;
    // either ends as false.
    try {
        std::size_t used = 0;
        const int a = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        const int b = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1) return false;
        if (a < 90 || b < 160 || a > 8192 || b > 8192) return false;
        w = a;
        h = b;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::filesystem::path default_art_dir() { return std::filesystem::path(TUMBRELIX_DATA_DIR); }

// Exceptions from load_art pass through to the caller. The data is shared and read-only, so
// several owners can hold one copy.
std::shared_ptr<const ArtData> load_art_from(const std::filesystem::path& art_dir) {
    return std::make_shared<const ArtData>(load_art(art_dir / "skins.json", art_dir / "art.json"));
}

namespace {

struct SdlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The largest pixel density the camera has asked for since the last resize: art
// made for the closest view stays sharp when the camera zooms out.
struct DensityTracker {
    // Requests of 40, 60 and 50 give 40, 60 and 60; after a reset, 50 gives 50.
    float max_ppu = 0.0f;
    void reset() { max_ppu = 0.0f; }
    float update(float ppu) {
        max_ppu = std::max(max_ppu, ppu);
        return max_ppu;
    }
};

// Returns a new surface that the caller must free, or null on failure. SDL does not keep the back
// buffer's content once it is presented, so this has to run after painting and before
// SDL_RenderPresent.
SDL_Surface* read_pixels(SDL_Renderer* r) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

// Takes the result of read_pixels as it comes: a null surface is reported with SDL's last error.
// The surface still belongs to the caller afterwards.
bool save_png(SDL_Surface* s, const std::filesystem::path& file, std::string& error) {
    if (!s) {
        error = "cannot read the frame back: " + std::string(SDL_GetError());
        return false;
    }
    std::error_code ec;
    // The error code keeps a failed create_directories from throwing; if the folder is still
    // missing, the save below fails and reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (IMG_SavePNG(s, file.c_str()) != 0) {
        error = "cannot write " + file.string() + ": " + IMG_GetError();
        return false;
    }
    return true;
}

std::filesystem::path screenshot_name(const std::filesystem::path& dir) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "screenshot-%Y%m%d-%H%M%S", &tm);
    std::filesystem::path p = dir / (std::string(buf) + ".png");
    // The time stamp only resolves seconds, so a second picture within the same second gets "-2",
    // the next "-3", until a free name is found.
    for (int i = 2; std::filesystem::exists(p); ++i) p = dir / (std::string(buf) + "-" + std::to_string(i) + ".png");
    return p;
}

// Owns the SDL session, the window, the renderer and the opened controllers, which is why it
// cannot be copied. It must outlive whatever draws with its renderer, and as it holds the options
// by reference, they must outlive it in turn.
class Window {
public:
    explicit Window(const DesktopOptions& opts) : opts_(opts) {
        // By default SDL can also report a finger as a mouse, and on some platforms a mouse as a
        // finger. Turning both off keeps one press from arriving twice. The scale quality is read
        // when a texture is created, so it too is set before there are any.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            throw SdlError(std::string("cannot open a window (") + SDL_GetError() + "); without a display use --headless or xvfb-run");
        }
        video_ = true;
        // With no display SDL falls back to drawing off screen: fine for a run that
        // ends by itself with a picture, useless for one that waits for a player.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        // A driver named through SDL_VIDEODRIVER counts as a deliberate choice, so the check then
        // lets an off-screen run go on.
        if ((driver == "offscreen" || driver == "dummy") && opts.frames < 0 && opts.seconds < 0.0 && std::getenv("SDL_VIDEODRIVER") == nullptr) {
            throw SdlError("no display to open a window on; use --headless, or xvfb-run for a window without a screen");
        }
        // Controllers only for rumble; a machine without them is fine.
        controllers_ok_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        window_ = SDL_CreateWindow("Tumbrelix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opts.window_w, opts.window_h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) throw SdlError(std::string("cannot open a window: ") + SDL_GetError());
        SDL_SetWindowMinimumSize(window_, 180, 320);
        if (!opts.software) {
            Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
            if (opts.vsync && !opts.uncapped) flags |= SDL_RENDERER_PRESENTVSYNC;
            renderer_ = SDL_CreateRenderer(window_, -1, flags);
        }
        // This covers both the software option and a failed attempt at an accelerated renderer,
        // since renderer_ is still null in either case.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) throw SdlError(std::string("cannot draw in the window: ") + SDL_GetError());
        // The flag is read back from the renderer because asking for vertical sync does not ensure
        // it, and the software fallback never asks. If it is off, the main loop paces the frames
        // itself.
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }

    // The renderer goes before its window, and SDL_Quit comes last because the other calls need
    // SDL running.
    ~Window() {
        for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_Quit();
    }

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    bool vsync() const { return vsync_; }

    // Worked out afresh from the output size on each call, so a resize takes effect without any
    // stored state to update. The size is in pixels, which can exceed the window's own units on a
    // high-density display.
    Viewport viewport() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return fit_canvas(w, h);
    }

    // Mouse positions arrive in window units while the canvas is fitted to output pixels, so both
    // sizes are needed. In a window 500 units and 1000 pixels wide, an x of 100 stands for pixel
    // 200.
    Point window_to_canvas(float x, float y) const {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &dw, &dh);
        return drawable_to_canvas(fit_canvas(dw, dh), window_to_drawable({x, y}, ww, wh, dw, dh));
    }

    // SDL gives finger positions as fractions of the window, so multiplying by the output size
    // yields pixels directly: 0.25 of 1000 is 250.
    Point finger_to_canvas(float nx, float ny) const {
        int dw = 0, dh = 0;
        SDL_GetRendererOutputSize(renderer_, &dw, &dh);
        return drawable_to_canvas(fit_canvas(dw, dh), {nx * static_cast<float>(dw), ny * static_cast<float>(dh)});
    }

    // index is a device index, as sent with the added event. Removal events carry an instance id
    // instead, which is why remove_controller has to ask each open controller for its id.
    void add_controller(int index) {
        if (!controllers_ok_ || !SDL_IsGameController(index)) return;
        if (SDL_GameController* c = SDL_GameControllerOpen(index)) controllers_.push_back(c);
    }

    void remove_controller(SDL_JoystickID id) {
        // The predicate closes the controller just before its pointer is erased, so no closed
        // handle stays in the list. An id that was never opened matches nothing.
        std::erase_if(controllers_, [id](SDL_GameController* c) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != id) return false;
            SDL_GameControllerClose(c);
            return true;
        });
    }

    // Strengths are limited to 0 to 1 before scaling, since converting a float outside the
    // integer's range is undefined; 0.5 becomes 32767. Durations are cut to 2 seconds. A
    // controller that cannot rumble is passed over without an error.
    void rumble(const Rumble& r) {
        const auto strength = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
        const auto ms = static_cast<Uint32>(std::clamp(r.seconds, 0.0f, 2.0f) * 1000.0f);
        for (SDL_GameController* c : controllers_) SDL_GameControllerRumble(c, strength(r.low), strength(r.high), ms);
    }

private:
    const DesktopOptions& opts_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_GameController*> controllers_;
    bool video_ = false;
    bool controllers_ok_ = false;
    bool vsync_ = false;
};

// Ties SDL_ttf to a scope. In run_window it is declared before the TextCache, so the cache is
// destroyed before TTF_Quit runs.
struct FontsOpen {
    FontsOpen() {
        if (TTF_Init() != 0) throw SdlError(std::string("SDL_ttf cannot start: ") + TTF_GetError());
    }
    ~FontsOpen() { TTF_Quit(); }
    FontsOpen(const FontsOpen&) = delete;
    FontsOpen& operator=(const FontsOpen&) = delete;
};

}  // namespace

// Returns 0 after a normal end and 1 if set-up fails, the stage is missing or the requested
// screenshot cannot be saved. make_stage is called once, after the art has loaded and the window
// is open.
int run_window(const DesktopOptions& opts, const std::function<std::unique_ptr<Stage>(const ArtData&)>& make_stage) {
    try {
        const std::filesystem::path art_dir = opts.art_dir.empty() ? default_art_dir() : opts.art_dir;
        const std::shared_ptr<const ArtData> art = load_art_from(art_dir);
        Window win(opts);
        FontsOpen fonts_open;
        TextCache text;
        text.open(find_font(art_dir, art->font_file), find_font(art_dir, art->font_file_plain));
        SpriteCache sprites(win.renderer(), *art, text);
        Painter painter(win.renderer(), sprites, text);
        // The window's icon: the game's biggest ball.
        if (SDL_Surface* icon = paint_ball(art->skins[0], ladder_count - 1, 30).to_surface()) {
            SDL_SetWindowIcon(win.window(), icon);
            SDL_FreeSurface(icon);
        }
        SoundBank sound;
        if (!sound.open() && !opts.quiet) std::fprintf(stderr, "tumbrelix: no audio device; playing silent\n");

        // The stage is created after the art, sprites and window, so it is destroyed before them.
        // A null result ends the run with status 1 and no message of its own.
        std::unique_ptr<Stage> stage = make_stage(*art);
        if (!stage) return 1;
        Viewport shown = win.viewport();
        stage->use_art(sprites, shown);

        TouchTracker touches;
        const PointerMapping to_canvas{[&win](float x, float y) { return win.window_to_canvas(x, y); },
                                       [&win](float nx, float ny) { return win.finger_to_canvas(nx, ny); }};
        DensityTracker density;
        Frame frame;
        std::vector<SoundRequest> sounds;
        std::vector<Rumble> rumbles;
        bool focused = true;
        bool hidden = false;
        bool running = true;
        bool want_f12 = false;
        long long drawn = 0;
        SDL_Surface* last = nullptr;
        std::string error;
        const bool open_ended = opts.frames < 0 && opts.seconds < 0.0;
        // A run without a limit can end at any event, so its last frame is not known in advance.
        // Each frame is read back to have the newest one at hand when the player quits.
        const bool keep_every_frame = !opts.screenshot.empty() && open_ended;
        Uint64 prev = SDL_GetPerformanceCounter();
        const Uint64 started = prev;
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());

        while (running) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                    case SDL_QUIT:
                        running = false;
                        break;
                    case SDL_WINDOWEVENT:
                        switch (e.window.event) {
                            case SDL_WINDOWEVENT_FOCUS_LOST:
                                // The flag tells the stage of each change once, even if the event
                                // repeats. Touches are cancelled because their release may go to
                                // another window and never arrive here.
                                if (focused) {
                                    focused = false;
                                    touches.cancel_all();
                                    stage->focus(false);
                                }
                                break;
                            case SDL_WINDOWEVENT_FOCUS_GAINED:
                                if (!focused) {
                                    focused = true;
                                    stage->focus(true);
                                }
                                break;
                            case SDL_WINDOWEVENT_MINIMIZED:
                            case SDL_WINDOWEVENT_HIDDEN:
                                // One action can send several of these events; the flag makes
                                // pause(true) and pause(false) strictly take turns.
                                if (!hidden) {
                                    hidden = true;
                                    stage->pause(true);
                                }
                                break;
                            case SDL_WINDOWEVENT_RESTORED:
                            case SDL_WINDOWEVENT_SHOWN:
                            case SDL_WINDOWEVENT_EXPOSED:
                                if (hidden) {
                                    hidden = false;
                                    stage->pause(false);
                                }
                                break;
                            case SDL_WINDOWEVENT_SIZE_CHANGED:
                                // The old maximum belongs to the old size: after the window
                                // shrinks it would hold the art at a higher density than any view
                                // now needs.
                                density.reset();
                                break;
                            default:
                                break;
                        }
                        break;
                    case SDL_KEYDOWN:
                        // A held key sends repeats; only the first press counts.
                        if (e.key.repeat) break;
                        // The request is kept until this round's frame has been painted, as there
                        // is no finished picture to read yet.
                        if (e.key.keysym.sym == SDLK_F12) want_f12 = true;
                        else stage->key(e.key.keysym.sym);
                        break;
                    case SDL_CONTROLLERDEVICEADDED:
                        win.add_controller(e.cdevice.which);
                        break;
                    case SDL_CONTROLLERDEVICEREMOVED:
                        win.remove_controller(e.cdevice.which);
                        break;
                    default:
                        track_pointer_event(touches, e, to_canvas);
                        break;
                }
            }
            if (!running || stage->quit_requested()) break;

            const Uint64 now = SDL_GetPerformanceCounter();
            double dt = static_cast<double>(now - prev) / freq;
            prev = now;
            // The clock stands still while the window is hidden or has lost focus.
            const bool clock_runs = focused && !hidden;
            if (!clock_runs) {
                // Keep the picture up to date, slowly, with the game standing still.
                if (open_ended) SDL_WaitEventTimeout(nullptr, 50);
                // Restarting the clock after the wait keeps the idle time out of the next step.
                prev = SDL_GetPerformanceCounter();
                dt = 0.0;
            }
            // A long stall counts for a quarter of a second at most: after a gap of 3 seconds the
            // game moves on by 0.25.
            dt = std::clamp(dt, 0.0, 0.25);

            const std::vector<TouchSample> now_touches = touches.next_frame();
            stage->input(now_touches, touches.pointer(), touches.has_pointer());
            stage->advance(dt);
            // A quit that comes up during the step lets this round finish, with its sounds and
            // picture, whereas the check before the step leaves at once.
            if (stage->quit_requested()) running = false;

            // The lists are kept across frames to reuse their memory, so each must be emptied
            // before the stage fills it, or old sounds could play again.
            sounds.clear();
            stage->drain_sounds(sounds);
            for (const SoundRequest& s : sounds) sound.play(s.clip, s.volume);
            rumbles.clear();
            stage->drain_rumbles(rumbles);
            for (const Rumble& r : rumbles) win.rumble(r);

            frame = Frame{};
            stage->collect(frame);
            const Viewport vp = win.viewport();
            shown = vp;
            // The camera is known only once the frame is collected, and the density has to be set
            // before the painter asks for sprites.
            sprites.set_density(density.update(pixels_per_unit(vp, frame.camera)));
            painter.paint(frame, vp);
            ++drawn;

            // drawn already includes this frame, so a limit of 1 stops after one frame, and a
            // limit of 0 still draws one.
            const bool last_frame = (opts.frames >= 0 && drawn >= opts.frames) ||
                                    (opts.seconds >= 0.0 && tx::time_since_start() >= opts.seconds);
            if (want_f12) {
                want_f12 = false;
                const std::filesystem::path dir = opts.data_dir.empty() ? std::filesystem::path(".") : opts.data_dir;
                SDL_Surface* s = read_pixels(win.renderer());
                const std::filesystem::path file = screenshot_name(dir);
                std::string why;
                if (save_png(s, file, why)) {
                    if (!opts.quiet) std::printf("tumbrelix: screenshot %s\n", file.c_str());
                } else {
                    std::fprintf(stderr, "tumbrelix: %s\n", why.c_str());
                }
                if (s) SDL_FreeSurface(s);
            }
            if (!opts.screenshot.empty() && (last_frame || keep_every_frame)) {
                // last owns the newest picture, so the one before is freed first and no more than
                // one is held at a time.
                if (last) SDL_FreeSurface(last);
                last = read_pixels(win.renderer());
            }
            SDL_RenderPresent(win.renderer());
            if (last_frame) running = false;

            // Without vertical sync, wait out the rest of the frame the game asks for.
            const int fps = stage->target_frame_rate();
            if (!win.vsync() && fps > 0 && !opts.uncapped) {
                const double budget = 1.0 / fps;
                for (;;) {
                    // Sleeps through most of the remaining time and spins through the end, because
                    // SDL_Delay may sleep longer than asked. At 60 frames per second with 4 ms
                    // spent, about 12.7 ms are left and the sleep is 11 ms. Time is counted from
                    // the start of the frame, so the work done is part of the budget.
                    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
                    if (spent >= budget) break;
                    const double left = budget - spent;
                    if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
                }
            }
        }

        if (opts.report_fps) {
            // This is wall time for the whole loop, spells without focus included, so they lower
            // the average.
            const double secs = static_cast<double>(SDL_GetPerformanceCounter() - started) / freq;
            std::printf("tumbrelix window: %lld frames in %.2f s, %.1f frames per second\n", drawn, secs, secs > 0.0 ? static_cast<double>(drawn) / secs : 0.0);
        }
        int status = 0;
        if (!opts.screenshot.empty()) {
            if (!save_png(last, opts.screenshot, error)) {
                std::fprintf(stderr, "tumbrelix: %s\n", last ? error.c_str() : "no frame was drawn, so there is no screenshot");
                status = 1;
            }
        }
        if (last) SDL_FreeSurface(last);
        return status;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "tumbrelix: %s\n", ex.what());
        return 1;
    }
}

// Paints the stage as it stands: collect is called but not advance, so no game time passes. On
// failure it returns false with the reason in error.
bool write_stage_png(Stage& stage, const ArtData& art, int w, int h, const std::filesystem::path& art_dir, const std::filesystem::path& file, std::string& error) {
    try {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface) {
            error = std::string("cannot make a picture: ") + SDL_GetError();
            return false;
        }
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
        if (!r) {
            SDL_FreeSurface(surface);
            error = std::string("cannot draw a picture: ") + SDL_GetError();
            return false;
        }
        bool ok = false;
        {
            // The caller may already have SDL_ttf running, so it is started and stopped here only
            // if it was not. The inner block makes sure the text, sprites and painter are gone
            // before TTF_Quit and before the renderer is destroyed.
            const bool ttf_was = TTF_WasInit() != 0;
            if (!ttf_was) TTF_Init();
            {
                TextCache text;
                const std::filesystem::path dir = art_dir.empty() ? default_art_dir() : art_dir;
                text.open(find_font(dir, art.font_file), find_font(dir, art.font_file_plain));
                SpriteCache sprites(r, art, text);
                Painter painter(r, sprites, text);
                Frame frame;
                stage.collect(frame);
                const Viewport vp = fit_canvas(w, h);
                sprites.set_density(pixels_per_unit(vp, frame.camera));
                painter.paint(frame, vp);
                // The renderer may hold drawing calls back in a batch; presenting carries them out
                // on the surface, which is then saved directly without reading pixels back.
                SDL_RenderPresent(r);
                ok = save_png(surface, file, error);
            }
            if (!ttf_was) TTF_Quit();
        }
        // The renderer draws into the surface, so it has to go first.
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(surface);
        return ok;
    } catch (const std::exception& ex) {
        error = ex.what();
        return false;
    }
}

}  // namespace tx::desktop
