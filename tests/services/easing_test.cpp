#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/easing.h"

namespace tx {
namespace {

Ease curve_at(std::size_t index) { return static_cast<Ease>(index); }
bool swings_about_zero(Ease e) { return e == Ease::Punch || e == Ease::Shake; }

TEST(Easing, CurvesMeetTheirEndsExactly) {
  for (std::size_t i = 0; i < kEaseCount; ++i) {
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
  const Point points[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InOutQuint, 0.75f, 0.984375f},
      {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutBounce, 1.0f / 2.75f, 1.0f},  // the first touch-down
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::InElastic, 0.5f, -0.015625f},
      {Ease::Spring, 0.4f, 1.216f},
      {Ease::Spring, 0.2f, 1.0f},
      {Ease::Punch, 0.1f, 1.0f},
      {Ease::Punch, 0.2f, 0.0f},
      {Ease::Shake, 0.0625f, 0.9375f},
  };
  for (const Point& p : points) {
    EXPECT_NEAR(ease(p.curve, p.t), p.expected, 2e-5f) << ease_name(p.curve) << " at " << p.t;
  }
}

// in(t) = 1 - out(1 - t), and every in-out curve is point-symmetric about (0.5, 0.5).
TEST(Easing, InOutAndInOutOfAFamilyAgree) {
  const std::string families[] = {"Quad", "Cubic", "Quart", "Quint", "Sine", "Expo", "Circ", "Bounce", "Back", "Elastic"};
  for (const std::string& family : families) {
    const auto in = ease_from_name("easeIn" + family);
    const auto out = ease_from_name("easeOut" + family);
    const auto in_out = ease_from_name("easeInOut" + family);
    ASSERT_TRUE(in && out && in_out) << family;
    EXPECT_NEAR(ease(*in_out, 0.5f), 0.5f, 1e-6f) << family;
    for (float t = 0.05f; t < 1.0f; t += 0.05f) {
      EXPECT_NEAR(ease(*in, t), 1.0f - ease(*out, 1.0f - t), 1e-5f) << family << " at " << t;
      EXPECT_NEAR(ease(*in_out, t), 1.0f - ease(*in_out, 1.0f - t), 1e-5f) << family << " at " << t;
    }
  }
}

TEST(Easing, PlainCurvesRiseWithoutOvershootAndSpringyOnesOvershoot) {
  for (const char* name : {"linear", "easeOutQuad", "easeInOutCubic", "easeInQuart", "easeOutQuint", "easeInOutSine",
                           "easeInExpo", "easeInOutCirc"}) {
    const Ease e = *ease_from_name(name);
    float last = 0.0f;
    for (int i = 1; i <= 100; ++i) {
      const float v = ease(e, static_cast<float>(i) / 100.0f);
      ASSERT_GE(v, last) << name << " at step " << i;
      ASSERT_LE(v, 1.0f) << name;
      last = v;
    }
  }
  for (const char* name : {"easeOutBack", "easeOutElastic", "easeInOutBack", "spring"}) {
    const Ease e = *ease_from_name(name);
    float peak = 0.0f;
    for (int i = 1; i < 100; ++i) peak = std::max(peak, ease(e, static_cast<float>(i) / 100.0f));
    EXPECT_GT(peak, 1.0f) << name;
  }
}

TEST(Easing, NamesRoundTrip) {
  for (std::size_t i = 0; i < kEaseCount; ++i) {
    const Ease e = curve_at(i);
    ASSERT_FALSE(ease_name(e).empty());
    EXPECT_EQ(ease_from_name(ease_name(e)), e) << ease_name(e);
  }
  EXPECT_EQ(ease_name(Ease::OutBack), "easeOutBack");
  EXPECT_FALSE(ease_from_name("easeOutBak"));
  EXPECT_FALSE(ease_from_name(""));
}

}  // namespace
}  // namespace tx
