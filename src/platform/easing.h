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
  linear,
  in_quad, out_quad, in_out_quad,
  in_cubic, out_cubic, in_out_cubic,
  in_quart, out_quart, in_out_quart,
  in_quint, out_quint, in_out_quint,
  in_sine, out_sine, in_out_sine,
  in_expo, out_expo, in_out_expo,
  in_circ, out_circ, in_out_circ,
  in_bounce, out_bounce, in_out_bounce,
  in_back, out_back, in_out_back,
  in_elastic, out_elastic, in_out_elastic,
  spring,
  punch,
  shake,
};

inline constexpr std::size_t ease_count = static_cast<std::size_t>(Ease::shake) + 1;

float ease(Ease curve, float t);

// Names as scene data writes them: the enumerators' own, "linear", "in_quad" ... "in_out_elastic",
// "spring", "punch", "shake".
std::string_view ease_name(Ease curve);
std::optional<Ease> ease_from_name(std::string_view name);

}  // namespace tx
