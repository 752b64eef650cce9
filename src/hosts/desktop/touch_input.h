// Mouse and touch-screen events turned into per-frame touches with phases.
//
// Events arrive between frames in window terms; the game reads touches once per
// frame, each with a phase and the movement since the previous frame, in
// reference-canvas pixels, so the feel of a drag does not depend on window size.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/desktop/viewport.h"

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

}  // namespace tx::desktop
