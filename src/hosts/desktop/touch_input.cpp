#include "hosts/desktop/touch_input.h"

#include <algorithm>

namespace tx::desktop {

TouchTracker::Track* TouchTracker::find_live(std::int64_t source) {
    for (Track& t : tracks_) {
        if (t.source == source && !t.up) return &t;
    }
    return nullptr;
}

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
    t.position = canvas;
    t.reported = canvas;
    tracks_.push_back(t);
}

void TouchTracker::move(std::int64_t source, Point canvas) {
    point_at(canvas);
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

std::vector<TouchSample> TouchTracker::next_frame() {
    std::vector<TouchSample> out;
    out.reserve(tracks_.size());
    for (Track& t : tracks_) {
        TouchSample s;
        s.id = t.id;
        s.position = t.position;
        if (t.fresh) {
            // A touch is seen as begun for one whole frame, even if it was
            // lifted before the frame came; it ends at the next one.
            s.phase = TouchPhase::began;
            t.fresh = false;
        } else {
            s.delta = {t.position.x - t.reported.x, t.position.y - t.reported.y};
            if (t.up) {
                s.phase = t.canceled ? TouchPhase::canceled : TouchPhase::ended;
                t.done = true;
            } else {
                const bool still = s.delta.x == 0.0f && s.delta.y == 0.0f;
                s.phase = still ? TouchPhase::stationary : TouchPhase::moved;
            }
        }
        t.reported = t.position;
        out.push_back(s);
    }
    // Ended touches were reported; drop them so their ids can be reused.
    std::erase_if(tracks_, [](const Track& t) { return t.done; });
    return out;
}

}  // namespace tx::desktop
