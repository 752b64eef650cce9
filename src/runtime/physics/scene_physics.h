// The physics of a running scene: one Box2D world, one body per scene object
// that has a Rigidbody2D or a collider, and the traffic between them.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "platform/physics.h"
#include "runtime/physics/world.h"
#include "runtime/physics_world.h"

namespace tx::rt {

// What the frame loop installs: make_world and register_types.
PhysicsBackend box2d_physics();

// Handles travel through Box2D as owners of bodies and shapes.
inline std::uint64_t pack(Handle h) { return std::uint64_t{h.generation} << 32 | h.index; }
inline Handle unpack(std::uint64_t v) {
  return {static_cast<std::uint32_t>(v & 0xFFFFFFFFu), static_cast<std::uint32_t>(v >> 32)};
}
inline std::uint64_t pack(phys::ShapeId s) { return std::uint64_t{s.generation} << 32 | s.index; }
inline phys::ShapeId unpack_shape(std::uint64_t v) {
  return {static_cast<std::uint32_t>(v & 0xFFFFFFFFu), static_cast<std::uint32_t>(v >> 32)};
}

// The physics runtime's way into the components' private state.
class PhysicsAccess {
 public:
  static float linear_damping(const Rigidbody2D& rb) { return rb.linear_damping_; }
  static float angular_damping(const Rigidbody2D& rb) { return rb.angular_damping_; }
  static bool bullet(const Rigidbody2D& rb) { return rb.bullet_; }
  static phys::ShapeId shape(const Collider2D& c) { return unpack_shape(c.shape_); }
  static void set_shape(Collider2D& c, phys::ShapeId s) { c.shape_ = s ? pack(s) : 0; }
};

class ScenePhysics final : public PhysicsWorld {
 public:
  // settings: {"gravity": [x, y], "ignore": [["LayerA", "LayerB"], ...]}
  explicit ScenePhysics(const nlohmann::json& settings);
  ~ScenePhysics() override;
  ScenePhysics(const ScenePhysics&) = delete;
  ScenePhysics& operator=(const ScenePhysics&) = delete;

  // The world of the running scene, or null.
  static ScenePhysics* current();

  void step(float dt, std::vector<PhysicsEvent>& events) override;

  phys::World& world() { return world_; }

  // Bodies follow their components: a live Rigidbody2D sets the body's kind
  // and settings; colliders alone make a static body.
  void attach(const Rigidbody2D& rb);
  void detach(const Rigidbody2D& rb);
  void apply(const Rigidbody2D& rb);  // settings changed
  void attach(Collider2D& c);
  void detach(Collider2D& c);
  void reshape(const Collider2D& c);  // geometry changed
  // The body of the object's Rigidbody2D while it is live.
  phys::BodyId body(const Rigidbody2D& rb);

  // Moves every body whose object code has moved since the last step;
  // queries call it so that they see the scene as it stands.
  void sync_from_objects();

 private:
  struct Record {
    Handle object;
    phys::BodyId body;
    Handle rigidbody;  // the live Rigidbody2D, if any
    int colliders = 0;
    // The object's world transform as last seen, to tell code moves apart.
    Vec2 position;
    float rotation = 0.0f;
    Vec2 scale{1.0f, 1.0f};
    int layer = 0;
  };

  static bool moved(Vec2 p, float rotation, const Record& r);
  Record* record(Handle object);
  Record& ensure(ObjectRef o);
  void release(Record& r);
  void write_back();
  void convert(std::vector<PhysicsEvent>& events);

  phys::World world_;
  std::vector<Record> records_;      // by object slot index
  std::vector<std::uint32_t> live_;  // slots with a body, in order of making
  phys::StepEvents step_events_;
  std::vector<phys::World::Moved> moved_;
};

}  // namespace tx::rt
