// Small value types shared by every platform header.
#pragma once

#include <algorithm>

namespace tx {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  // Compares floats exactly, so results reached by different arithmetic may differ; a NaN
  // component makes a value unequal even to itself.
  friend constexpr bool operator==(Vec2, Vec2) = default;
  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  // The scalar goes on the right; there is no float * Vec2 overload.
  friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
};

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  friend constexpr bool operator==(Vec3, Vec3) = default;
  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  constexpr Vec2 xy() const { return {x, y}; }
};

// Linear colour, components 0..1.
struct Color {
  // Defaults to opaque white.
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  friend constexpr bool operator==(Color, Color) = default;
};

// Axis-aligned box in world units.
struct Bounds {
  // Nothing here enforces min <= max; a default box has no size and sits at the origin.
  Vec2 min;
  Vec2 max;
  friend constexpr bool operator==(Bounds, Bounds) = default;
};

constexpr float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
// Clamping t means no extrapolation: lerp(2, 6, 0.25) is 3, and t = 1.5 gives 6, as t = 1 does.
constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// Each component goes through the scalar overload, so t is clamped here too.
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}

}  // namespace tx
