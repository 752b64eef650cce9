// Touch input, in reference-canvas pixels (1080 x 1920, origin bottom-left,
// y up), so that movement feels the same on every window size.
#pragma once

#include <span>

#include "platform/math.h"

namespace tx {

enum class TouchPhase { began, moved, stationary, ended };

struct Touch {
  int id = 0;
  TouchPhase phase = TouchPhase::began;
  Vec2 position;
  Vec2 delta;  // movement since the previous frame
};

// The touches of this frame, in the order the host reported them.
std::span<const Touch> touches();
int touch_count();
// The last pointer position: on a touch screen, that of the latest touch.
Vec2 pointer_position();

}  // namespace tx
