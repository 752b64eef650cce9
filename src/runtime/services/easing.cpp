#include "platform/easing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tx {
namespace {

using Curve = float (*)(float);

constexpr float pi = std::numbers::pi_v<float>;
constexpr float back_overshoot = 1.70158f;  // overshoot of the back curves, about 10%
constexpr float back_in_out = back_overshoot * 1.525f;  // the same overshoot for each half

float power_in(float t, int n) {
  float result = 1.0f;
  for (int i = 0; i < n; ++i) result *= t;
  return result;
}

// Each family is given by its ease-in curve; out and in-out are built from it, so the three
// always agree: out(t) = 1 - in(1 - t), and in-out runs in over the first half, out over the second.
template <Curve In>
float out_of(float t) {
  return 1.0f - In(1.0f - t);
}

template <Curve In>
float in_out_of(float t) {
  return t < 0.5f ? In(2.0f * t) * 0.5f : 1.0f - In(2.0f - 2.0f * t) * 0.5f;
}

float linear(float t) { return t; }
float in_quad(float t) { return power_in(t, 2); }
float in_cubic(float t) { return power_in(t, 3); }
float in_quart(float t) { return power_in(t, 4); }
float in_quint(float t) { return power_in(t, 5); }
float in_sine(float t) { return 1.0f - std::cos(t * pi * 0.5f); }
// 2^(10(t - 1)) is 1/1024 at t = 0; the curve is pinned to 0 there so that it starts at rest.
float in_expo(float t) { return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f); }
float in_circ(float t) { return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t)); }

float out_bounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
float in_bounce(float t) { return 1.0f - out_bounce(1.0f - t); }

float in_back(float t) { return t * t * ((back_overshoot + 1.0f) * t - back_overshoot); }
float in_back_wide(float t) { return t * t * ((back_in_out + 1.0f) * t - back_in_out); }

float in_elastic(float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // Period 0.3 of the unit time, starting a quarter period out so that the tail meets 1 smoothly.
  return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * (2.0f * pi / 3.0f));
}
float in_elastic_wide(float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // Each half of the in-out curve swings with a period half as long again (0.45).
  return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 11.125f) * (2.0f * pi / 4.5f));
}

// Overshoots by about a fifth, swings back below and settles: a stiff, lightly damped spring.
float spring(float t) { return 1.0f - power_in(1.0f - t, 3) * std::cos(2.5f * pi * t); }

// A kick out to the full amount at t = 0.1, then swings to either side that die away to rest.
float punch(float t) {
  const float decay = (1.0f - t) / 0.9f;
  return std::sin(5.0f * pi * t) * decay * decay;
}

// Four even shakes whose size falls off evenly to nothing.
float shake(float t) { return std::sin(8.0f * pi * t) * (1.0f - t); }

struct Entry {
  Ease curve;
  std::string_view name;
  Curve function;
};

constexpr std::array<Entry, ease_count> curves{{
    {Ease::linear, "linear", linear},
    {Ease::in_quad, "in_quad", in_quad},
    {Ease::out_quad, "out_quad", out_of<in_quad>},
    {Ease::in_out_quad, "in_out_quad", in_out_of<in_quad>},
    {Ease::in_cubic, "in_cubic", in_cubic},
    {Ease::out_cubic, "out_cubic", out_of<in_cubic>},
    {Ease::in_out_cubic, "in_out_cubic", in_out_of<in_cubic>},
    {Ease::in_quart, "in_quart", in_quart},
    {Ease::out_quart, "out_quart", out_of<in_quart>},
    {Ease::in_out_quart, "in_out_quart", in_out_of<in_quart>},
    {Ease::in_quint, "in_quint", in_quint},
    {Ease::out_quint, "out_quint", out_of<in_quint>},
    {Ease::in_out_quint, "in_out_quint", in_out_of<in_quint>},
    {Ease::in_sine, "in_sine", in_sine},
    {Ease::out_sine, "out_sine", out_of<in_sine>},
    {Ease::in_out_sine, "in_out_sine", in_out_of<in_sine>},
    {Ease::in_expo, "in_expo", in_expo},
    {Ease::out_expo, "out_expo", out_of<in_expo>},
    {Ease::in_out_expo, "in_out_expo", in_out_of<in_expo>},
    {Ease::in_circ, "in_circ", in_circ},
    {Ease::out_circ, "out_circ", out_of<in_circ>},
    {Ease::in_out_circ, "in_out_circ", in_out_of<in_circ>},
    {Ease::in_bounce, "in_bounce", in_bounce},
    {Ease::out_bounce, "out_bounce", out_bounce},
    {Ease::in_out_bounce, "in_out_bounce", in_out_of<in_bounce>},
    {Ease::in_back, "in_back", in_back},
    {Ease::out_back, "out_back", out_of<in_back>},
    {Ease::in_out_back, "in_out_back", in_out_of<in_back_wide>},
    {Ease::in_elastic, "in_elastic", in_elastic},
    {Ease::out_elastic, "out_elastic", out_of<in_elastic>},
    {Ease::in_out_elastic, "in_out_elastic", in_out_of<in_elastic_wide>},
    {Ease::spring, "spring", spring},
    {Ease::punch, "punch", punch},
    {Ease::shake, "shake", shake},
}};

constexpr bool table_in_enum_order() {
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (static_cast<std::size_t>(curves[i].curve) != i) return false;
  }
  return true;
}
static_assert(table_in_enum_order(), "curves must list every curve in the order of Ease");

const Entry* entry_of(Ease curve) {
  const auto index = static_cast<std::size_t>(curve);
  return index < curves.size() ? &curves[index] : nullptr;
}

}  // namespace

float ease(Ease curve, float t) {
  const Entry* entry = entry_of(curve);
  const float progress = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
  if (entry == nullptr) return progress;
  // The shapes meet their ends exactly, whatever the rounding inside them.
  if (curve != Ease::punch && curve != Ease::shake) {
    if (progress <= 0.0f) return 0.0f;
    if (progress >= 1.0f) return 1.0f;
  } else if (progress <= 0.0f || progress >= 1.0f) {
    return 0.0f;
  }
  return entry->function(progress);
}

std::string_view ease_name(Ease curve) {
  const Entry* entry = entry_of(curve);
  return entry != nullptr ? entry->name : std::string_view{};
}

std::optional<Ease> ease_from_name(std::string_view name) {
  for (const Entry& entry : curves) {
    if (entry.name == name) return entry.curve;
  }
  return std::nullopt;
}

}  // namespace tx
