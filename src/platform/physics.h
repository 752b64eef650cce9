// 2D physics: rigid bodies, colliders, trigger areas, layers and queries.
//
// A scene object takes part in physics through its components. A Rigidbody2D
// makes the object a body that the simulation moves (dynamic), that only code
// moves (kinematic) or that never moves (static). A collider gives the object
// its shape; a collider on an object without a Rigidbody2D is a static shape
// that follows its object wherever code puts it. Each object is a body of its
// own: colliders on children do not join their parent's body.
//
// Positions flow both ways: code that moves an object moves its body before
// the next physics step, and a step writes the bodies it moved back to their
// objects. Units are world units (the game's frames are 30 tall); rotations
// are degrees about z.
//
// Events arrive after each physics step, through the Component hooks:
//   on_collision_enter   two solid colliders begin to touch (both objects)
//   on_trigger_enter     a body's collider begins to overlap a trigger
//   on_trigger_stay      every step, once for each body inside, the step it entered too
//   on_trigger_exit      it stops overlapping, or its collider goes away
// Trigger events go to the trigger's object and to the other body's object.
// Only solid colliders touch triggers, and only if one of the two has a
// dynamic or kinematic Rigidbody2D. A disabled collider takes no part in any
// of this and is not found by queries.
//
//   auto rb = object().get<tx::Rigidbody2D>();
//   rb->set_gravity_scale(5.0f);
//   tx::RayHit hit = tx::physics::ray_cast(origin, down);
//   for (auto c : tx::physics::overlap_circle(p, 2.0f, mask)) rb->add_force(...);
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace tx {
namespace rt {
class PhysicsAccess;
}

enum class BodyType : std::uint8_t { dynamic, kinematic, static_body };

class Rigidbody2D : public Component {
 public:
  BodyType body_type() const { return body_type_; }
  // Kinematic and static bodies stop where they are.
  void set_body_type(BodyType t);
  // Multiplies the world's gravity for this body; 0 holds it in place.
  float gravity_scale() const { return gravity_scale_; }
  void set_gravity_scale(float s);
  float mass() const { return mass_; }
  void set_mass(float m);
  void set_damping(float linear, float angular);
  bool fixed_rotation() const { return fixed_rotation_; }
  void set_fixed_rotation(bool fixed);

  Vec2 velocity() const;
  void set_velocity(Vec2 v);
  float angular_velocity() const;  // degrees per second
  void set_angular_velocity(float degrees_per_second);
  // A force at the centre of mass, acting through the next physics step only.
  void add_force(Vec2 force);
  bool sleeping() const;
  void wake_up();

  void fields(Fields& f) override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend class rt::PhysicsAccess;
  BodyType body_type_ = BodyType::dynamic;
  float gravity_scale_ = 1.0f;
  float mass_ = 1.0f;
  float linear_damping_ = 0.0f;
  float angular_damping_ = 0.05f;
  bool fixed_rotation_ = false;
  bool bullet_ = false;  // sweeps against other dynamic bodies too
};

// The common part of every collider.
class Collider2D : public Component {
 public:
  bool is_trigger() const { return is_trigger_; }
  void set_trigger(bool trigger);
  float friction() const { return friction_; }
  float bounce() const { return bounce_; }
  void set_material(float friction, float bounce);
  Vec2 offset() const { return offset_; }
  void set_offset(Vec2 offset);
  // World-space bounds of the shape as it stands; a box of no size at the
  // object's position while the collider is disabled.
  Bounds bounds() const;
  // The object's Rigidbody2D, or null for a static collider.
  Ref<Rigidbody2D> attached_rigidbody() const;

  // The outline in the object's frame, before the object's scale: a circle
  // when `points` is empty, else a polygon.
  struct Outline {
    Vec2 centre;
    float radius = 0.0f;
    std::vector<Vec2> points;
  };
  virtual Outline outline() const = 0;

  void fields(Fields& f) override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 protected:
  // The geometry changed: the live shape is rebuilt.
  void reshape();

 private:
  friend class rt::PhysicsAccess;
  bool is_trigger_ = false;
  float friction_ = 0.4f;
  float bounce_ = 0.0f;
  Vec2 offset_;
  std::uint64_t shape_ = 0;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void set_radius(float r);
  Outline outline() const override;
  void fields(Fields& f) override;

 private:
  float radius_ = 0.5f;
};

// A convex outline in the object's frame; a concave outline is filled out to
// its convex hull.
class PolygonCollider2D : public Collider2D {
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void set_points(std::vector<Vec2> points);
  Outline outline() const override;
  void fields(Fields& f) override;

 private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size() const { return size_; }
  void set_size(Vec2 s);
  Outline outline() const override;
  void fields(Fields& f) override;

 private:
  Vec2 size_{1.0f, 1.0f};
};

struct RayHit {
  bool hit = false;
  Vec2 point;  // (0, 0) when nothing is hit
  Vec2 normal;
  float distance = 0.0f;
  Ref<Collider2D> collider;
  ObjectRef object;
  explicit operator bool() const { return hit; }
};

namespace physics {

inline constexpr LayerMask all_layers{0xFFFFFFFFu};

// The length of one physics step in seconds: the project's fixed step, or the scene's.
inline float step_time() { return fixed_delta_time(); }

// The nearest solid collider along the ray from `origin` in `direction`, as
// far as the world reaches. Triggers are passed through.
RayHit ray_cast(Vec2 origin, Vec2 direction, LayerMask mask = all_layers);
// Every solid collider on the mask's layers whose shape overlaps the circle.
std::vector<Ref<Collider2D>> overlap_circle(Vec2 centre, float radius, LayerMask mask = all_layers);

Vec2 gravity();
void set_gravity(Vec2 g);
bool layers_collide(int layer_a, int layer_b);
void set_layers_collide(int layer_a, int layer_b, bool collide);

}  // namespace physics
}  // namespace tx
