// Mouse and touch-screen events turned into per-frame touches with phases.
//
// Events arrive between frames in window terms; the game reads touches once per
// frame, each with a phase and the movement since the previous frame, in
// reference-canvas pixels, so the feel of a drag does not depend on window size.
//
// No part of a gesture is folded away when its events bunch up between two
// frames (a slow frame, a quick flick): a touch begins where it went down, its
// movement comes as a frame of its own, and it ends only after its movement has
// been reported. A whole drag inside one frame still reads as begin, move, end.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "hosts/desktop/viewport.h"

union SDL_Event;

namespace tx::desktop {

enum class TouchPhase { began, moved, stationary, ended, canceled };

struct TouchSample {
    int id = 0;  // small number, reused once its touch has ended
    TouchPhase phase = TouchPhase::began;
    Point position;  // canvas pixels, origin top-left, y down
    Point delta;     // movement since the previous frame, canvas pixels
};

class TouchTracker {
public:
    // The mouse acts as one finger with its own source.
    static constexpr std::int64_t mouse_source = -1;

    void press(std::int64_t source, Point canvas);
    void move(std::int64_t source, Point canvas);
    void release(std::int64_t source, Point canvas);
    // The pointer moved with no button or finger down.
    void hover(Point canvas);
    // Focus lost: every touch still down ends as cancelled at the next frame.
    void cancel_all();

    // Closes the events gathered since the last call into this frame's touches.
    std::vector<TouchSample> next_frame();

    Point pointer() const { return pointer_; }
    bool has_pointer() const { return has_pointer_; }
    bool any_down() const;

private:
    struct Track {
        std::int64_t source = 0;
        int id = 0;
        Point pressed;   // where it went down
        Point position;
        Point reported;  // position given to the game at the last frame
        bool fresh = true;
        bool up = false;
        bool canceled = false;
        bool done = false;  // its end has been reported
    };

    Track* find_live(std::int64_t source);
    int free_id() const;
    void point_at(Point canvas);

    std::vector<Track> tracks_;
    Point pointer_;
    bool has_pointer_ = false;
};

// Where the window's coordinates land on the canvas: mouse events come in
// window points, finger events as fractions of the window.
struct PointerMapping {
    std::function<Point(float x, float y)> window;
    std::function<Point(float nx, float ny)> finger;
};

// Feeds one mouse or finger event to the tracker: the left button is the mouse's
// finger, motion with it held is a drag, without it a hover; mouse events that SDL
// makes up from touches are left out, the fingers come on their own. False if the
// event is neither mouse nor finger.
bool track_pointer_event(TouchTracker& touches, const SDL_Event& e, const PointerMapping& to_canvas);

}  // namespace tx::desktop
