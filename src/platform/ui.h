// User-interface controls on a screen-space canvas.
//
// The canvas has a 1080 x 1920 reference resolution; the hosts scale it to
// the window. Objects below a Canvas are placed in canvas pixels (origin at
// the bottom-left, y up); each control is a rectangle of `size` centred on
// its object's position and scaled by the object's world scale.
#pragma once

#include <string>
#include <vector>

#include "platform/scene.h"

namespace tx {

inline constexpr Vec2 canvas_size{1080.0f, 1920.0f};

// The root of a screen-space tree; higher sort orders draw on top.
class Canvas : public Component {
 public:
  int sort_order = 0;
  void fields(Fields& f) override;
};

// What every control shares: its rectangle, and whether it takes pointers.
class UiElement : public Component {
 public:
  Vec2 size{100.0f, 100.0f};
  bool raycast_target = true;
  // The rectangle in canvas pixels.
  Bounds rect() const;
  void fields(Fields& f) override;
};

class Text : public UiElement {
 public:
  enum class Align { left, center, right };
  std::string text;
  float font_size = 48.0f;
  Color color{0.0f, 0.0f, 0.0f, 1.0f};
  Align align = Align::center;
  void fields(Fields& f) override;
};

// Switched off with set_enabled(false).
class Image : public UiElement {
 public:
  std::string sprite;
  Color color;
  float fill = 1.0f;  // 0..1 of the image shown, left to right
  void fields(Fields& f) override;
};

// A press calls each operation of on_click in order, if the button is
// interactable and enabled on an active object.
class Button : public UiElement {
 public:
  bool interactable = true;
  std::vector<Operation> on_click;
  void press();
  void fields(Fields& f) override;
};

class Slider : public UiElement {
 public:
  float value() const { return value_; }
  void set_value(float v);  // clamped to [min_value, max_value]
  float min_value() const { return min_; }
  float max_value() const { return max_; }
  void set_range(float min, float max);  // the value is clamped again
  void awake() override;
  void fields(Fields& f) override;

 private:
  float value_ = 0.0f;
  float min_ = 0.0f;
  float max_ = 1.0f;
};

// Every control that takes pointers and lies under a point in canvas pixels,
// topmost first (higher canvas sort order, then later in scene order).
std::vector<Ref<UiElement>> controls_at(Vec2 canvas_point);

}  // namespace tx
