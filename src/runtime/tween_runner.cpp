#include "runtime/tween_runner.h"

#include <algorithm>

namespace tx::rt {

Tweens& tweens() {
  static Tweens t;
  return t;
}

void Tweens::step(double dt) {
  for (Scale& s : scales_) {
    if (!alive(s.target)) {
      s.done = true;
      continue;
    }
    s.elapsed += dt;
    if (s.elapsed < s.delay) continue;
    if (!s.begun) {
      // The start value is read when the delay ends, like a tween queued behind another.
      s.begun = true;
      s.from = s.target.local_scale();
    }
    const double run = s.elapsed - s.delay;
    const float t = s.duration > 0.0f ? static_cast<float>(std::min(1.0, run / s.duration)) : 1.0f;
    const float k = s.curve ? s.curve(t) : t;
    s.target.set_local_scale(s.from + (s.to - s.from) * k);
    if (t >= 1.0f) s.done = true;
  }
  std::erase_if(scales_, [](const Scale& s) { return s.done; });
}

}  // namespace tx::rt
