#include "platform/camera.h"

#include <algorithm>

#include "platform/ui.h"
#include "runtime/engine.h"

namespace tx {

float Camera::aspect() const { return canvas_size.x / canvas_size.y; }

Bounds Camera::view() const {
  const Vec3 p = object().position();
  const float hh = size;
  const float hw = size * aspect();
  return {{p.x - hw, p.y - hh}, {p.x + hw, p.y + hh}};
}

ViewVolume Camera::view_volume() const {
  const Bounds v = view();
  const float z = object().position().z;
  return {{
      {{1, 0, 0}, -v.min.x},          // left: x >= min.x
      {{-1, 0, 0}, v.max.x},          // right: x <= max.x
      {{0, 1, 0}, -v.min.y},          // bottom
      {{0, -1, 0}, v.max.y},          // top
      {{0, 0, 1}, -(z + near_clip)},  // near: z >= z + near
      {{0, 0, -1}, z + far_clip},     // far: z <= z + far
  }};
}

Vec3 Camera::canvas_to_world(Vec2 c) const {
  const Bounds v = view();
  return {v.min.x + (v.max.x - v.min.x) * c.x / canvas_size.x, v.min.y + (v.max.y - v.min.y) * c.y / canvas_size.y,
          0.0f};
}

Vec2 Camera::world_to_canvas(Vec3 w) const {
  const Bounds v = view();
  return {(w.x - v.min.x) / (v.max.x - v.min.x) * canvas_size.x, (w.y - v.min.y) / (v.max.y - v.min.y) * canvas_size.y};
}

void Camera::fields(Fields& f) {
  f.field("size", size);
  f.field("near", near_clip);
  f.field("far", far_clip);
  f.field("background", background);
}

// Enabled on an active object is enough: start-up routines that look for the
// camera must find it whether or not its own start-up has run yet.
Ref<Camera> main_camera() {
  rt::World& w = rt::engine().world();
  const auto usable = [&](Handle c) {
    const rt::ComponentData* cd = w.component(c);
    return cd && cd->component->enabled() && dynamic_cast<const Camera*>(cd->component.get()) &&
           w.active_in_hierarchy(cd->component->object().handle());
  };
  for (ObjectRef o : find_all_with_tag("MainCamera"))
    for (Handle c : w.object(o.handle())->components)
      if (usable(c)) return Ref<Camera>(c);
  for (Handle h : w.objects_in_order())
    if (const rt::ObjectData* d = w.object(h))
      for (Handle c : d->components)
        if (usable(c)) return Ref<Camera>(c);
  return {};
}

bool inside_or_crosses(const ViewVolume& volume, Bounds box) {
  // The box is outside only if it lies wholly behind one plane: test its
  // corner that leans furthest along each plane's normal.
  for (const Plane& p : volume) {
    const float x = p.normal.x >= 0 ? box.max.x : box.min.x;
    const float y = p.normal.y >= 0 ? box.max.y : box.min.y;
    if (p.normal.x * x + p.normal.y * y + p.distance < 0.0f) return false;
  }
  return true;
}

}  // namespace tx
