/*
 * Queues a scale change on the shared Tweens list; nothing moves until its step runs, and a
 * negative duration or delay counts as zero.
 */
#include "platform/tween.h"

#include <algorithm>

#include "runtime/tween_runner.h"

namespace tx::tween {

void scale(ObjectRef target, Vec3 to, float duration, float delay, Ease curve) {
  if (!alive(target)) return;
  rt::Tweens::Scale s;
  s.target = target;
  s.to = to;
  s.duration = std::max(0.0f, duration);
  s.delay = std::max(0.0f, delay);
  s.curve = [curve](float t) { return ease(curve, t); };
  rt::tweens().add(std::move(s));
}

int running() { return static_cast<int>(rt::tweens().size()); }

}  // namespace tx::tween
