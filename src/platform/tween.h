// Tweens: animate an object's local scale to a target over a time, after a
// delay, along an easing curve. Fire and forget: a tween ends by itself, and
// with its object. They run once per frame, after the frame steps.
#pragma once

#include "platform/easing.h"
#include "platform/scene.h"

namespace tx::tween {

// The start scale is read when the delay is over. Punch and shake swing
// about the start and come back to it.
void scale(ObjectRef target, Vec3 to, float duration, float delay = 0.0f, Ease curve = Ease::linear);

// Tweens running now (for tests and run reports).
int running();

}  // namespace tx::tween
