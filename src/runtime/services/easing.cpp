#include "platform/easing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tx {
namespace {

using Curve = float (*)(float);

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;              // overshoot of the back curves, about 10%
constexpr float kBackInOut = kBack * 1.525f;   // the same overshoot for each half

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
float in_sine(float t) { return 1.0f - std::cos(t * kPi * 0.5f); }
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

float in_back(float t) { return t * t * ((kBack + 1.0f) * t - kBack); }
float in_back_wide(float t) { return t * t * ((kBackInOut + 1.0f) * t - kBackInOut); }

float in_elastic(float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // Period 0.3 of the unit time, starting a quarter period out so that the tail meets 1 smoothly.
  return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * (2.0f * kPi / 3.0f));
}
float in_elastic_wide(float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // Each half of the in-out curve swings with a period half as long again (0.45).
  return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 11.125f) * (2.0f * kPi / 4.5f));
}

// Overshoots by about a fifth, swings back below and settles: a stiff, lightly damped spring.
float spring(float t) { return 1.0f - power_in(1.0f - t, 3) * std::cos(2.5f * kPi * t); }

// A kick out to the full amount at t = 0.1, then swings to either side that die away to rest.
float punch(float t) {
  const float decay = (1.0f - t) / 0.9f;
  return std::sin(5.0f * kPi * t) * decay * decay;
}

// Four even shakes whose size falls off evenly to nothing.
float shake(float t) { return std::sin(8.0f * kPi * t) * (1.0f - t); }

struct Entry {
  Ease curve;
  std::string_view name;
  Curve function;
};

constexpr std::array<Entry, kEaseCount> kCurves{{
    {Ease::Linear, "linear", linear},
    {Ease::InQuad, "easeInQuad", in_quad},
    {Ease::OutQuad, "easeOutQuad", out_of<in_quad>},
    {Ease::InOutQuad, "easeInOutQuad", in_out_of<in_quad>},
    {Ease::InCubic, "easeInCubic", in_cubic},
    {Ease::OutCubic, "easeOutCubic", out_of<in_cubic>},
    {Ease::InOutCubic, "easeInOutCubic", in_out_of<in_cubic>},
    {Ease::InQuart, "easeInQuart", in_quart},
    {Ease::OutQuart, "easeOutQuart", out_of<in_quart>},
    {Ease::InOutQuart, "easeInOutQuart", in_out_of<in_quart>},
    {Ease::InQuint, "easeInQuint", in_quint},
    {Ease::OutQuint, "easeOutQuint", out_of<in_quint>},
    {Ease::InOutQuint, "easeInOutQuint", in_out_of<in_quint>},
    {Ease::InSine, "easeInSine", in_sine},
    {Ease::OutSine, "easeOutSine", out_of<in_sine>},
    {Ease::InOutSine, "easeInOutSine", in_out_of<in_sine>},
    {Ease::InExpo, "easeInExpo", in_expo},
    {Ease::OutExpo, "easeOutExpo", out_of<in_expo>},
    {Ease::InOutExpo, "easeInOutExpo", in_out_of<in_expo>},
    {Ease::InCirc, "easeInCirc", in_circ},
    {Ease::OutCirc, "easeOutCirc", out_of<in_circ>},
    {Ease::InOutCirc, "easeInOutCirc", in_out_of<in_circ>},
    {Ease::InBounce, "easeInBounce", in_bounce},
    {Ease::OutBounce, "easeOutBounce", out_bounce},
    {Ease::InOutBounce, "easeInOutBounce", in_out_of<in_bounce>},
    {Ease::InBack, "easeInBack", in_back},
    {Ease::OutBack, "easeOutBack", out_of<in_back>},
    {Ease::InOutBack, "easeInOutBack", in_out_of<in_back_wide>},
    {Ease::InElastic, "easeInElastic", in_elastic},
    {Ease::OutElastic, "easeOutElastic", out_of<in_elastic>},
    {Ease::InOutElastic, "easeInOutElastic", in_out_of<in_elastic_wide>},
    {Ease::Spring, "spring", spring},
    {Ease::Punch, "punch", punch},
    {Ease::Shake, "shake", shake},
}};

constexpr bool table_in_enum_order() {
  for (std::size_t i = 0; i < kCurves.size(); ++i) {
    if (static_cast<std::size_t>(kCurves[i].curve) != i) return false;
  }
  return true;
}
static_assert(table_in_enum_order(), "kCurves must list every curve in the order of Ease");

const Entry* entry_of(Ease curve) {
  const auto index = static_cast<std::size_t>(curve);
  return index < kCurves.size() ? &kCurves[index] : nullptr;
}

}  // namespace

float ease(Ease curve, float t) {
  const Entry* entry = entry_of(curve);
  const float progress = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
  if (entry == nullptr) return progress;
  // The shapes meet their ends exactly, whatever the rounding inside them.
  if (curve != Ease::Punch && curve != Ease::Shake) {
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
  for (const Entry& entry : kCurves) {
    if (entry.name == name) return entry.curve;
  }
  return std::nullopt;
}

}  // namespace tx
