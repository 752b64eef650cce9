#pragma once
// A Box2D world behind small handles. Nothing of Box2D shows here: bodies and
// shapes are named by slot index and generation, so a stale id reads as gone.
//
// Units: one world unit is one Box2D metre. The game's frames are 30 units
// tall and its balls a fraction of a unit to a few units across, which is the
// size range Box2D is tuned for, so no scaling is applied at the boundary.
//
// Events are collected during the step and handed out after it, when the
// world is unlocked: whoever receives them may create and destroy bodies.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/physics/layers.h"

namespace tx::phys {

struct Vec {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(Vec, Vec) = default;
};

enum class BodyKind : std::uint8_t { dynamic, kinematic, fixed };

struct BodyId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 never names a live body
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(BodyId, BodyId) = default;
};

struct ShapeId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(ShapeId, ShapeId) = default;
};

struct BodySettings {
  BodyKind kind = BodyKind::dynamic;
  Vec position;
  float angle = 0.0f;  // radians
  Vec scale{1.0f, 1.0f};
  float gravity_scale = 1.0f;
  float mass = 1.0f;  // dynamic bodies; the shapes only set how it spreads
  float linear_damping = 0.0f;
  float angular_damping = 0.05f;
  bool fixed_rotation = false;
  bool bullet = false;
  std::uint64_t owner = 0;  // handed back in events and queries
};

enum class ShapeKind : std::uint8_t { circle, polygon };

struct ShapeSettings {
  ShapeKind kind = ShapeKind::circle;
  Vec offset;               // circle centre in the body's frame
  float radius = 0.5f;      // circle
  std::vector<Vec> points;  // polygon, body frame; its convex hull is used
  float friction = 0.4f;
  float bounce = 0.0f;
  bool trigger = false;
  int layer = 0;
  std::uint64_t owner = 0;
};

struct Aabb {
  Vec min;
  Vec max;
};

struct ContactEvent {
  ShapeId shape_a, shape_b;
  BodyId body_a, body_b;
  std::uint64_t shape_owner_a = 0, shape_owner_b = 0;
  std::uint64_t body_owner_a = 0, body_owner_b = 0;
  Vec point;   // first point of contact, world
  Vec normal;  // from a to b
};

enum class TriggerPhase : std::uint8_t { enter, stay, leave };

// One body inside one trigger shape. `other` is that body's first shape inside.
// Triggers see solid shapes (not other triggers) on layers the matrix lets
// meet, when at least one of the two bodies is not static; sleeping bodies
// count. A body inside gets one stay at every step, the step it entered too.
struct TriggerEvent {
  TriggerPhase phase = TriggerPhase::enter;
  ShapeId trigger, other;
  BodyId trigger_body, other_body;
  std::uint64_t trigger_owner = 0, other_owner = 0;
  std::uint64_t trigger_body_owner = 0, other_body_owner = 0;
};

struct StepEvents {
  std::vector<ContactEvent> contacts;
  std::vector<TriggerEvent> triggers;
  void clear() {
    contacts.clear();
    triggers.clear();
  }
};

struct RayHit {
  bool hit = false;
  Vec point;  // (0, 0) when nothing is hit
  Vec normal;
  float distance = 0.0f;
  ShapeId shape;
  BodyId body;
  std::uint64_t shape_owner = 0, body_owner = 0;
};

struct ShapeRef {
  ShapeId shape;
  BodyId body;
  std::uint64_t shape_owner = 0, body_owner = 0;
};

struct Pose {
  Vec position;
  float angle = 0.0f;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  CollisionMatrix& matrix() { return matrix_; }
  const CollisionMatrix& matrix() const { return matrix_; }
  // After changing the matrix: contacts between layers that no longer collide end.
  void refilter();

  void set_gravity(Vec g);
  Vec gravity() const;

  BodyId create_body(const BodySettings& s);
  void destroy_body(BodyId id);
  bool alive(BodyId id) const;
  std::uint64_t owner(BodyId id) const;
  // A body out of the simulation keeps its shapes but touches nothing.
  void set_simulated(BodyId id, bool simulated);
  bool simulated(BodyId id) const;

  void set_kind(BodyId id, BodyKind kind);
  BodyKind kind(BodyId id) const;
  void set_gravity_scale(BodyId id, float scale);
  float gravity_scale(BodyId id) const;
  void set_mass(BodyId id, float mass);
  float mass(BodyId id) const;
  void set_damping(BodyId id, float linear, float angular);
  void set_fixed_rotation(BodyId id, bool fixed);
  void set_bullet(BodyId id, bool bullet);
  void set_velocity(BodyId id, Vec v);
  Vec velocity(BodyId id) const;
  void set_angular_velocity(BodyId id, float radians_per_second);
  float angular_velocity(BodyId id) const;
  // Acts through the next step only.
  void add_force(BodyId id, Vec force);
  bool awake(BodyId id) const;
  void set_awake(BodyId id, bool awake);

  // Teleports the body and wakes it.
  void set_pose(BodyId id, Vec position, float angle);
  Pose pose(BodyId id) const;
  // The object's scale: shapes are rebuilt at the new size when it changes.
  void set_scale(BodyId id, Vec scale);

  ShapeId add_shape(BodyId body, const ShapeSettings& s);
  void remove_shape(ShapeId id);
  bool alive(ShapeId id) const;
  // A disabled shape neither collides, triggers nor shows in queries.
  void set_enabled(ShapeId id, bool enabled);
  bool enabled(ShapeId id) const;
  void set_layer(ShapeId id, int layer);
  void set_material(ShapeId id, float friction, float bounce);
  void set_trigger(ShapeId id, bool trigger);
  // Replaces the geometry (kind, offset, radius, points) and keeps the rest.
  void set_geometry(ShapeId id, const ShapeSettings& s);
  BodyId body_of(ShapeId id) const;
  std::uint64_t owner(ShapeId id) const;
  // The shape's bounds in the world; empty (min = max = body position) when disabled.
  Aabb bounds(ShapeId id) const;

  // One fixed step; `out` is cleared and receives the step's events.
  void step(float dt, StepEvents& out);

  // The nearest solid shape along the ray, with no length limit. Triggers are
  // not hit. `direction` need not be unit length.
  RayHit ray_cast(Vec origin, Vec direction, std::uint32_t layer_mask = all_layers) const;
  // Every solid shape whose area overlaps the circle, in shape order.
  void overlap_circle(Vec centre, float radius, std::uint32_t layer_mask, std::vector<ShapeRef>& out) const;

  struct Moved {
    BodyId body;
    std::uint64_t owner = 0;
    Pose pose;
  };
  // Fills `out` with every body that the last step may have moved: awake, not static.
  void moving_bodies(std::vector<Moved>& out) const;

  std::size_t body_count() const;
  std::size_t awake_count() const;  // dynamic bodies not asleep

  struct Impl;

 private:
  CollisionMatrix matrix_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tx::phys
