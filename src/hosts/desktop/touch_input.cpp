/*
 * Keeps a list of tracks, one for each press, and turns it into one sample per track whenever
 * next_frame is called. press adds a track, move and release change the live track of the same
 * source, and next_frame alone removes a track once its end is reported. Events only overwrite a
 * position or set flags, so a gesture that outruns the frames is spread over the calls that
 * follow. track_pointer_event is the SDL side and converts coordinates to the canvas before the
 * tracker sees them.
 */
#include "hosts/desktop/touch_input.h"

#include <SDL.h>

#include <algorithm>

namespace tx::desktop {

// A lifted track stays in the list until its end is reported, so one source can own several
// tracks. Skipping those with up set keeps a new press from reviving the old touch. The result
// points into tracks_ and is invalid once the vector grows or is erased from.
TouchTracker::Track* TouchTracker::find_live(std::int64_t source) {
    for (Track& t : tracks_) {
        if (t.source == source && !t.up) return &t;
    }
    return nullptr;
}

// Gives the smallest id not in the list, counting lifted touches still to be reported: with 0 and
// 2 taken it returns 1.
int TouchTracker::free_id() const {
    for (int id = 0;; ++id) {
        const bool used = std::any_of(tracks_.begin(), tracks_.end(), [id](const Track& t) { return t.id == id; });
        if (!used) return id;
    }
}

void TouchTracker::point_at(Point canvas) {
    pointer_ = canvas;
    has_pointer_ = true;
}

void TouchTracker::press(std::int64_t source, Point canvas) {
    point_at(canvas);
    if (Track* t = find_live(source)) {
        // A second press without a release (lost event): treat as a move.
        t->position = canvas;
        return;
    }
    Track t;
    t.source = source;
    t.id = free_id();
    t.pressed = canvas;
    t.position = canvas;
    t.reported = canvas;
    tracks_.push_back(t);
}

void TouchTracker::move(std::int64_t source, Point canvas) {
    point_at(canvas);
    // Without a live track, as after cancel_all with the finger still down, only the pointer
    // moves; no touch starts until the next press.
    if (Track* t = find_live(source)) t->position = canvas;
}

void TouchTracker::release(std::int64_t source, Point canvas) {
    point_at(canvas);
    if (Track* t = find_live(source)) {
        t->position = canvas;
        t->up = true;
    }
}

void TouchTracker::hover(Point canvas) {
    point_at(canvas);
}

// Tracks already lifted keep their normal end. One still fresh is reported as begun first and as
// cancelled a frame later.
void TouchTracker::cancel_all() {
    for (Track& t : tracks_) {
        if (!t.up) {
            t.up = true;
            t.canceled = true;
        }
    }
}

bool TouchTracker::any_down() const {
    return std::any_of(tracks_.begin(), tracks_.end(), [](const Track& t) { return !t.up; });
}

// Press at x 100, drag to 160 and release between two calls: the first call gives began at 100,
// the second moved at 160 with delta 60, the third ended at 160 with delta 0.
std::vector<TouchSample> TouchTracker::next_frame() {
    std::vector<TouchSample> out;
    out.reserve(tracks_.size());
    for (Track& t : tracks_) {
        TouchSample s;
        s.id = t.id;
        s.position = t.position;
        if (t.fresh) {
            // A touch is seen as begun for one whole frame, where it went down,
            // even if it moved or was lifted before the frame came.
            s.phase = TouchPhase::began;
            s.position = t.pressed;
            t.reported = t.pressed;
            t.fresh = false;
        } else {
            s.delta = {t.position.x - t.reported.x, t.position.y - t.reported.y};
            const bool still = s.delta.x == 0.0f && s.delta.y == 0.0f;
            // A cancelled touch does not wait for a still frame: its last movement goes out in the
            // delta of the cancelled sample.
            if (t.up && (still || t.canceled)) {
                s.phase = t.canceled ? TouchPhase::canceled : TouchPhase::ended;
                t.done = true;
            } else {
                // Lifted after moving: the movement first, the end at the next frame,
                // so a game that acts on moving touches does not miss the last of it.
                s.phase = still ? TouchPhase::stationary : TouchPhase::moved;
            }
            t.reported = t.position;
        }
        out.push_back(s);
    }
    // Ended touches were reported; drop them so their ids can be reused.
    std::erase_if(tracks_, [](const Track& t) { return t.done; });
    return out;
}

bool track_pointer_event(TouchTracker& touches, const SDL_Event& e, const PointerMapping& to_canvas) {
    const auto at = [&](Sint32 x, Sint32 y) { return to_canvas.window(static_cast<float>(x), static_cast<float>(y)); };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) touches.press(TouchTracker::mouse_source, at(e.button.x, e.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                const Point p = at(e.motion.x, e.motion.y);
                if ((e.motion.state & SDL_BUTTON_LMASK) != 0) touches.move(TouchTracker::mouse_source, p);
                else touches.hover(p);
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) touches.release(TouchTracker::mouse_source, at(e.button.x, e.button.y));
            return true;
        case SDL_FINGERDOWN:
            touches.press(static_cast<std::int64_t>(e.tfinger.fingerId), to_canvas.finger(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERMOTION:
            touches.move(static_cast<std::int64_t>(e.tfinger.fingerId), to_canvas.finger(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERUP:
            touches.release(static_cast<std::int64_t>(e.tfinger.fingerId), to_canvas.finger(e.tfinger.x, e.tfinger.y));
            return true;
        default:
            return false;
    }
}

}  // namespace tx::desktop
