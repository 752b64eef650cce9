// The orthographic camera.
#pragma once

#include <array>

#include "platform/scene.h"

namespace tx {

// A plane n . p + d = 0; points with n . p + d >= 0 are on its inner side.
struct Plane {
  Vec3 normal;
  float distance = 0.0f;
};
using ViewVolume = std::array<Plane, 6>;  // left, right, bottom, top, near, far

// Looks along +z from its object's position. `size` is half the view height
// in world units; the width follows the canvas's 9:16 aspect.
class Camera : public Component {
 public:
  float size = 5.0f;
  float near_clip = 0.3f;
  float far_clip = 1000.0f;
  Color background{0.1f, 0.1f, 0.12f, 1.0f};

  float aspect() const;      // width / height
  Bounds view() const;       // the world rectangle it sees
  ViewVolume view_volume() const;
  // World position of a point in canvas pixels, and back.
  Vec3 canvas_to_world(Vec2 canvas_point) const;
  Vec2 world_to_canvas(Vec3 world_point) const;
  void fields(Fields& f) override;
};

// The camera of the object tagged "MainCamera", else the first active camera.
Ref<Camera> main_camera();

// True if the box lies inside the volume or crosses it (the box spans z = 0).
bool inside_or_crosses(const ViewVolume& volume, Bounds box);

}  // namespace tx
