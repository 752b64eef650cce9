/*
 * Checks the easing curves from several sides: their end values, chosen points worked out by hand,
 * the symmetry inside a family, their rise or overshoot, and their names. The tests over the whole
 * enum count up to ease_count, so a curve added there is picked up without an edit. The family and
 * shape tests reach curves through ease_from_name instead, so they also depend on the naming
 * pattern in_, out_ and in_out_.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/easing.h"

namespace tx {
namespace {

// Relies on the enumerators running from 0 to ease_count - 1 without gaps.
Ease curve_at(std::size_t index) { return static_cast<Ease>(index); }
// These two end at 0 instead of 1. Another curve that returns to its start has to be listed here,
// or the end test will expect 1 from it.
bool swings_about_zero(Ease e) { return e == Ease::punch || e == Ease::shake; }

TEST(Easing, CurvesMeetTheirEndsExactly) {
  for (std::size_t i = 0; i < ease_count; ++i) {
    const Ease e = curve_at(i);
    EXPECT_EQ(ease(e, 0.0f), 0.0f) << ease_name(e);
    EXPECT_EQ(ease(e, 1.0f), swings_about_zero(e) ? 0.0f : 1.0f) << ease_name(e);
    // A tween's last step can overshoot its time a little: progress is clamped.
    EXPECT_EQ(ease(e, -0.5f), ease(e, 0.0f)) << ease_name(e);
    EXPECT_EQ(ease(e, 1.5f), ease(e, 1.0f)) << ease_name(e);
  }
}

struct Point {
  Ease curve;
  float t;
  float expected;
};

TEST(Easing, KnownPoints) {
  // Values follow from the formulas: in_quint at 0.5 is 0.5^5 = 0.03125, and in_out_quint at 0.75
  // is 1 - 16 * 0.25^5 = 0.984375.
  const Point points[] = {
      {Ease::linear, 0.3f, 0.3f},
      {Ease::in_quad, 0.5f, 0.25f},
      {Ease::out_quad, 0.5f, 0.75f},
      {Ease::in_out_quad, 0.25f, 0.125f},
      {Ease::in_cubic, 0.5f, 0.125f},
      {Ease::out_cubic, 0.5f, 0.875f},
      {Ease::in_quart, 0.5f, 0.0625f},
      {Ease::out_quart, 0.5f, 0.9375f},
      {Ease::in_quint, 0.5f, 0.03125f},
      {Ease::in_out_quint, 0.75f, 0.984375f},
      {Ease::in_sine, 0.5f, 1.0f - std::sqrt(0.5f)},
      {Ease::out_sine, 0.5f, std::sqrt(0.5f)},
      {Ease::in_expo, 0.5f, 0.03125f},
      {Ease::out_expo, 0.5f, 0.96875f},
      {Ease::in_circ, 0.5f, 1.0f - std::sqrt(0.75f)},
      {Ease::out_circ, 0.5f, std::sqrt(0.75f)},
      {Ease::out_bounce, 0.5f, 0.765625f},
      {Ease::in_bounce, 0.5f, 0.234375f},
      {Ease::out_bounce, 1.0f / 2.75f, 1.0f},  // the first touch-down
      {Ease::in_back, 0.5f, -0.0876975f},
      {Ease::out_back, 0.5f, 1.0876975f},
      {Ease::out_elastic, 0.5f, 1.015625f},
      {Ease::in_elastic, 0.5f, -0.015625f},
      {Ease::spring, 0.4f, 1.216f},
      {Ease::spring, 0.2f, 1.0f},
      {Ease::punch, 0.1f, 1.0f},
      {Ease::punch, 0.2f, 0.0f},
      {Ease::shake, 0.0625f, 0.9375f},
  };
  for (const Point& p : points) {
    // The tolerance is absolute, so it also works for points whose expected value is 0.
    EXPECT_NEAR(ease(p.curve, p.t), p.expected, 2e-5f) << ease_name(p.curve) << " at " << p.t;
  }
}

// in(t) = 1 - out(1 - t), and every in-out curve is point-symmetric about (0.5, 0.5).
TEST(Easing, InOutAndInOutOfAFamilyAgree) {
  const std::string families[] = {"quad", "cubic", "quart", "quint", "sine", "expo", "circ", "bounce", "back", "elastic"};
  for (const std::string& family : families) {
    const auto in = ease_from_name("in_" + family);
    const auto out = ease_from_name("out_" + family);
    const auto in_out = ease_from_name("in_out_" + family);
    // Stops before the lookups are dereferenced below if a name is unknown.
    ASSERT_TRUE(in && out && in_out) << family;
    EXPECT_NEAR(ease(*in_out, 0.5f), 0.5f, 1e-6f) << family;
    for (float t = 0.05f; t < 1.0f; t += 0.05f) {
      // For quad at t = 0.25: in gives 0.0625, out at 0.75 gives 0.9375, and 1 - 0.9375 is 0.0625
      // again.
      EXPECT_NEAR(ease(*in, t), 1.0f - ease(*out, 1.0f - t), 1e-5f) << family << " at " << t;
      EXPECT_NEAR(ease(*in_out, t), 1.0f - ease(*in_out, 1.0f - t), 1e-5f) << family << " at " << t;
    }
  }
}

TEST(Easing, PlainCurvesRiseWithoutOvershootAndSpringyOnesOvershoot) {
  for (const char* name : {"linear", "out_quad", "in_out_cubic", "in_quart", "out_quint", "in_out_sine",
                           "in_expo", "in_out_circ"}) {
    // Dereferenced without a check, so the names listed must be ones ease_from_name knows.
    const Ease e = *ease_from_name(name);
    float last = 0.0f;
    for (int i = 1; i <= 100; ++i) {
      const float v = ease(e, static_cast<float>(i) / 100.0f);
      // Equal neighbours pass, so a curve may be flat for a step but may not fall back.
      ASSERT_GE(v, last) << name << " at step " << i;
      ASSERT_LE(v, 1.0f) << name;
      last = v;
    }
  }
  for (const char* name : {"out_back", "out_elastic", "in_out_back", "spring"}) {
    const Ease e = *ease_from_name(name);
    float peak = 0.0f;
    // Stops at 99 because the end value is exactly 1 and says nothing about overshoot.
    for (int i = 1; i < 100; ++i) peak = std::max(peak, ease(e, static_cast<float>(i) / 100.0f));
    EXPECT_GT(peak, 1.0f) << name;
  }
}

TEST(Easing, NamesRoundTrip) {
  for (std::size_t i = 0; i < ease_count; ++i) {
    const Ease e = curve_at(i);
    ASSERT_FALSE(ease_name(e).empty());
    // An empty lookup result is unequal to any enumerator, so a name that is not found fails here
    // too.
    EXPECT_EQ(ease_from_name(ease_name(e)), e) << ease_name(e);
  }
  EXPECT_EQ(ease_name(Ease::out_back), "out_back");
  EXPECT_FALSE(ease_from_name("out_bak"));
  EXPECT_FALSE(ease_from_name(""));
}

}  // namespace
}  // namespace tx
