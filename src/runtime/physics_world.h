// The frame loop's view of the physics engine (implemented in runtime/physics/).
//
// The loop owns the order: per physics step it calls fixed_update on the
// components, then PhysicsWorld::step, then delivers the events that step
// appended, one after another, to the components of both objects. Handlers
// may make and destroy objects, so the world must not hold on to anything the
// events name beyond the step.
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene.h"

namespace tx::rt {

struct PhysicsEvent {
  enum class Kind : std::uint8_t { collision_enter, trigger_enter, trigger_stay, trigger_exit };
  Kind kind = Kind::collision_enter;
  // a receives Contact{other = b, ...} first, then b receives the mirror.
  // A destroyed-this-frame object is still alive and still receives.
  ObjectRef a;
  ObjectRef b;
  ComponentRef a_collider;
  ComponentRef b_collider;
  Vec2 point;
};

class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  // Advances the world by dt seconds and appends the events of this step:
  // first contacts, trigger enters and leaves, and one stay per step for each
  // body inside a trigger.
  virtual void step(float dt, std::vector<PhysicsEvent>& events) = 0;
};

// What a physics implementation hands the runtime.
struct PhysicsBackend {
  // One world per scene run, made before the scene's objects. `settings` is
  // the "physics" object of the project file (gravity, collision matrix ...),
  // or an empty object.
  std::unique_ptr<PhysicsWorld> (*make_world)(const nlohmann::json& settings) = nullptr;
  // Registers the physics component types (Rigidbody2D, CircleCollider2D, ...).
  void (*register_types)() = nullptr;
};

// Installed once at start; without one, scenes run with no physics.
void install_physics(PhysicsBackend backend);
// The world of the running scene; null when no backend is installed.
PhysicsWorld* physics_world();

}  // namespace tx::rt
