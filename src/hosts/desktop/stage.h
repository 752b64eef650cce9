// What the window shows and drives: the running game, or anything else that can
// take touches, advance in time and describe its picture as a Frame.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "hosts/desktop/frame.h"
#include "hosts/desktop/touch_input.h"
#include "hosts/desktop/viewport.h"

namespace tx::desktop {

struct SoundRequest {
    std::string clip;
    float volume = 1.0f;
};

// Rumble strength 0..1 and length in seconds for a haptic pattern.
struct Rumble {
    float low = 0.0f;
    float high = 0.0f;
    float seconds = 0.0f;
};

class SpriteCache;

class Stage {
public:
    virtual ~Stage() = default;

    // The window's texture cache and where its canvas is shown (kept up to date
    // by the window), for a stage that makes art ahead of drawing it.
    virtual void use_art(SpriteCache& /*sprites*/, const Viewport& /*shown*/) {}

    // This frame's touches, pointer in canvas pixels (origin top-left, y down).
    virtual void input(std::span<const TouchSample> touches, Point pointer, bool has_pointer) = 0;
    // One frame of dt seconds of game time.
    virtual void advance(double dt) = 0;
    // The picture as it stands.
    virtual void collect(Frame& out) = 0;

    virtual void focus(bool /*focused*/) {}
    virtual void pause(bool /*paused*/) {}
    virtual bool quit_requested() const { return false; }
    // Frames per second the game asks for (0: as fast as the display allows).
    virtual int target_frame_rate() const { return 60; }
    // Sounds and haptic pulses asked for since the last call.
    virtual void drain_sounds(std::vector<SoundRequest>& /*out*/) {}
    virtual void drain_rumbles(std::vector<Rumble>& /*out*/) {}
    // A key the host does not use itself (for conveniences that go through the game's path).
    virtual void key(int /*sdl_keycode*/) {}
};

}  // namespace tx::desktop
