#pragma once
// Easing curves: pure functions of the progress t in [0, 1] (clamped).
//
// Every curve but punch and shake runs from 0 at t = 0 to 1 at t = 1; back, elastic and
// spring overshoot on the way. Punch and shake swing about 0 and come back to 0 at t = 1:
// a tween that uses them ends where it started, having swung towards its target.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tx {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBounce, OutBounce, InOutBounce,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  Spring,
  Punch,
  Shake,
};

inline constexpr std::size_t kEaseCount = static_cast<std::size_t>(Ease::Shake) + 1;

float ease(Ease curve, float t);

// Names as scene data writes them: "linear", "easeInQuad" ... "easeInOutElastic", "spring",
// "punch", "shake".
std::string_view ease_name(Ease curve);
std::optional<Ease> ease_from_name(std::string_view name);

}  // namespace tx
