/*
 * Keeps one physics body for each scene object that has an attached rigid body or collider, and
 * carries poses both ways between scene and physics world. Records are indexed by the object's
 * slot, and live_ lists the slots in use. Attaching a component makes the body on demand;
 * detaching frees it once neither a rigid body nor a collider needs it. A step brings in moves
 * made by code, advances the world, writes moved bodies back to their objects, then turns contacts
 * and triggers into events.
 */
#include "runtime/physics/scene_physics.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>

#include "runtime/engine.h"

namespace tx::rt {
namespace {

// The world the components and queries talk to, or null when there is none. The constructor sets
// it, so the newest instance wins.
ScenePhysics* g_current = nullptr;

constexpr float degrees_per_radian = 180.0f / std::numbers::pi_v<float>;

phys::Vec to_phys(Vec2 v) { return {v.x, v.y}; }

phys::BodyKind to_phys(BodyType t) {
  switch (t) {
    case BodyType::dynamic:
      return phys::BodyKind::dynamic;
    case BodyType::kinematic:
      return phys::BodyKind::kinematic;
    case BodyType::static_body:
      break;
  }
  // Static bodies leave the switch and end here, which also gives the function a result for a
  // value outside the enum.
  return phys::BodyKind::fixed;
}

World& scene() { return engine().world(); }

// The object's pose goes through its parents' transforms and back, which
// rounds: a difference this small is that rounding, not a move made by code.
constexpr float position_tolerance = 1e-4f;
constexpr float rotation_tolerance = 1e-3f;  // degrees

int layer_of(const std::string& name, const char* where) {
  const int i = layer_index(name);
  if (i < 0)
    throw DataError(std::string("physics settings: ") + where + " names \"" + name + "\", which is not a layer");
  return i;
}

void read_settings(const nlohmann::json& s, phys::World& w) {
  if (!s.is_object()) throw DataError("physics settings: expected an object");
  // Unknown keys are refused before any setting is applied, so a misspelt "gravity" raises an
  // error instead of silently leaving the default in force.
  for (const auto& [key, value] : s.items())
    if (key != "gravity" && key != "ignore")
      throw DataError("physics settings: unknown key \"" + key + "\" (known: gravity, ignore)");
  if (auto g = s.find("gravity"); g != s.end()) {
    if (!g->is_array() || g->size() != 2 || !(*g)[0].is_number() || !(*g)[1].is_number())
      throw DataError("physics settings: \"gravity\" must be [x, y]");
    w.set_gravity({(*g)[0].get<float>(), (*g)[1].get<float>()});
  }
  if (auto ig = s.find("ignore"); ig != s.end()) {
    if (!ig->is_array()) throw DataError("physics settings: \"ignore\" must be a list of layer pairs");
    for (const auto& pair : *ig) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
        throw DataError("physics settings: each \"ignore\" entry must be [\"LayerA\", \"LayerB\"]");
      // set_collides() writes both directions, so ["A", "B"] also covers ["B", "A"], and naming
      // one layer twice stops it colliding with itself.
      w.matrix().set_collides(layer_of(pair[0].get<std::string>(), "\"ignore\""),
                              layer_of(pair[1].get<std::string>(), "\"ignore\""), false);
    }
  }
}

}  // namespace

ScenePhysics::ScenePhysics(const nlohmann::json& settings) {
  read_settings(settings, world_);
  // Set last: if read_settings() throws, the destructor does not run, and the pointer would be
  // left on a dead object.
  g_current = this;
}

ScenePhysics::~ScenePhysics() {
  // A newer world may have taken the pointer already, and destroying the older one must not clear
  // it.
  if (g_current == this) g_current = nullptr;
}

ScenePhysics* ScenePhysics::current() { return g_current; }

ScenePhysics::Record* ScenePhysics::record(Handle object) {
  if (object.index >= records_.size()) return nullptr;
  Record& r = records_[object.index];
  // The whole handle is compared, not just the index, so a handle to an earlier object of a reused
  // slot gets null. The pointer holds only until ensure() grows records_.
  return r.object == object && r.body ? &r : nullptr;
}

ScenePhysics::Record& ScenePhysics::ensure(ObjectRef o) {
  if (Record* r = record(o.handle())) return *r;
  const Handle h = o.handle();
  if (h.index >= records_.size()) records_.resize(h.index + 1);
  Record& r = records_[h.index];
  if (r.body) release(r);  // left by an earlier object of this slot
  r.object = h;
  const ObjectData& d = scene().object_or_throw(h);
  const WorldTransform wt = scene().world_transform(h);
  // The record starts with the same pose, scale and layer as the body, so the next sync finds no
  // difference to push.
  r.position = wt.position.xy();
  r.rotation = wt.rotation;
  r.scale = {wt.scale.x, wt.scale.y};
  r.layer = d.layer;
  phys::BodySettings bs;
  // Bodies start fixed, which is what a collider without a rigid body needs; apply() sets the real
  // kind when a Rigidbody2D attaches.
  bs.kind = phys::BodyKind::fixed;
  bs.position = to_phys(r.position);
  bs.angle = r.rotation / degrees_per_radian;
  bs.scale = {r.scale.x, r.scale.y};
  bs.owner = pack(h);
  r.body = world_.create_body(bs);
  live_.push_back(h.index);
  return r;
}

void ScenePhysics::release(Record& r) {
  world_.destroy_body(r.body);
  // Must come before the reset below, which wipes the index it reads.
  std::erase(live_, r.object.index);
  r = Record{};
}

void ScenePhysics::attach(const Rigidbody2D& rb) {
  Record& r = ensure(rb.object());
  // The handle has to be stored before apply(), which finds the body through body() and would
  // otherwise get none.
  r.rigidbody = rb.ref().handle();
  apply(rb);
}

void ScenePhysics::detach(const Rigidbody2D& rb) {
  Record* r = record(rb.object().handle());
  // Only the rigid body that holds the record may give it up, so a repeated call has no effect.
  if (r == nullptr || !(r->rigidbody == rb.ref().handle())) return;
  r->rigidbody = {};
  if (r->colliders == 0) {
    release(*r);
    return;
  }
  // Remaining colliders keep the body alive, but with no rigid body to drive it, it becomes fixed.
  world_.set_kind(r->body, phys::BodyKind::fixed);
}

void ScenePhysics::apply(const Rigidbody2D& rb) {
  const phys::BodyId b = body(rb);
  if (!b) return;
  world_.set_kind(b, to_phys(rb.body_type()));
  world_.set_gravity_scale(b, rb.gravity_scale());
  world_.set_mass(b, rb.mass());
  world_.set_damping(b, PhysicsAccess::linear_damping(rb), PhysicsAccess::angular_damping(rb));
  world_.set_fixed_rotation(b, rb.fixed_rotation());
  world_.set_bullet(b, PhysicsAccess::bullet(rb));
}

phys::BodyId ScenePhysics::body(const Rigidbody2D& rb) {
  Record* r = record(rb.object().handle());
  return r != nullptr && r->rigidbody == rb.ref().handle() ? r->body : phys::BodyId{};
}

namespace {
phys::ShapeSettings geometry(const Collider2D& c) {
  const Collider2D::Outline o = c.outline();
  phys::ShapeSettings s;
  s.kind = o.points.empty() ? phys::ShapeKind::circle : phys::ShapeKind::polygon;
  s.offset = to_phys(o.centre);
  s.radius = o.radius;
  s.points.reserve(o.points.size());
  for (Vec2 p : o.points) s.points.push_back(to_phys(p));
  return s;
}
}  // namespace

void ScenePhysics::attach(Collider2D& c) {
  // A repeated attach would add a second shape and count the collider twice, so the body would
  // never be released.
  if (PhysicsAccess::shape(c)) return;
  Record& r = ensure(c.object());
  phys::ShapeSettings s = geometry(c);
  s.friction = c.friction();
  s.bounce = c.bounce();
  s.trigger = c.is_trigger();
  s.layer = r.layer;
  s.owner = pack(c.ref().handle());
  ++r.colliders;
  PhysicsAccess::set_shape(c, world_.add_shape(r.body, s));
}

void ScenePhysics::detach(Collider2D& c) {
  const phys::ShapeId shape = PhysicsAccess::shape(c);
  if (!shape) return;
  // Clearing the id first makes a later detach() of the same collider return early.
  PhysicsAccess::set_shape(c, {});
  world_.remove_shape(shape);
  Record* r = record(c.object().handle());
  if (r == nullptr) return;
  // Generation 0 marks an empty handle, meaning no rigid body. With two colliders and no rigid
  // body, the first detach leaves a count of 1 and keeps the body; the second reaches 0 and
  // releases it.
  if (--r->colliders == 0 && r->rigidbody.generation == 0) release(*r);
}

void ScenePhysics::reshape(const Collider2D& c) {
  if (const phys::ShapeId shape = PhysicsAccess::shape(c)) world_.set_geometry(shape, geometry(c));
}

// Each axis is compared on its own, and angles are not wrapped: a turn from 0 to 360 degrees
// counts as a move.
bool ScenePhysics::moved(Vec2 p, float rotation, const Record& r) {
  return std::abs(p.x - r.position.x) > position_tolerance || std::abs(p.y - r.position.y) > position_tolerance ||
         std::abs(rotation - r.rotation) > rotation_tolerance;
}

void ScenePhysics::sync_from_objects() {
  World& w = scene();
  for (std::size_t i = 0; i < live_.size(); ++i) {
    Record& r = records_[live_[i]];
    const ObjectData* d = w.object(r.object);
    if (d == nullptr) {  // freed without taking its components out of play
      release(r);
      // release() erased this entry and the next one slid into its place, so the index steps back
      // to visit it. At i = 0 the unsigned value wraps and ++i brings it back to 0.
      --i;
      continue;
    }
    const WorldTransform wt = w.world_transform(r.object);
    const Vec2 p = wt.position.xy();
    if (moved(p, wt.rotation, r)) {
      // The record changes only when a move is recognised, so slow drift adds up. Two shifts of
      // 0.00006 are ignored at first, then seen together as 0.00012, above the 0.0001 tolerance.
      r.position = p;
      r.rotation = wt.rotation;
      world_.set_pose(r.body, to_phys(p), wt.rotation / degrees_per_radian);
    }
    const Vec2 s{wt.scale.x, wt.scale.y};
    if (!(s == r.scale)) {
      r.scale = s;
      world_.set_scale(r.body, to_phys(s));
    }
    if (d->layer != r.layer) {
      // Colliders without a shape are skipped below; they take the record's layer when they
      // attach.
      r.layer = d->layer;
      for (const Handle ch : d->components)
        if (const ComponentData* cd = w.component(ch); cd != nullptr)
          if (const auto* col = dynamic_cast<const Collider2D*>(cd->component.get()))
            if (const phys::ShapeId shape = PhysicsAccess::shape(*col)) world_.set_layer(shape, r.layer);
    }
  }
}

void ScenePhysics::write_back() {
  World& w = scene();
  world_.moving_bodies(moved_);
  for (const phys::World::Moved& m : moved_) {
    Record* r = record(unpack(m.owner));
    if (r == nullptr) continue;
    ObjectData* d = w.object(r->object);
    if (d == nullptr) continue;
    const Vec2 p{m.pose.position.x, m.pose.position.y};
    const float degrees = m.pose.angle * degrees_per_radian;
    // Straight into the local transform: one walk up the parents, not one per
    // component of the pose.
    if (w.object(d->parent) == nullptr) {
      // Physics is flat, so the object's own z is kept.
      d->local_position = {p.x, p.y, d->local_position.z};
      d->local_rotation = degrees;
    } else {
      // Undoes the parent's transform in reverse: subtract its position, rotate by its negative
      // angle, divide by its scale. With a parent at (10, 0), turned 90 degrees and scaled by 2, a
      // body at (10, 4) gives rel (0, 4), back (4, 0) and local position (2, 0).
      const WorldTransform pw = w.world_transform(d->parent);
      const float a = -pw.rotation / degrees_per_radian;
      const float c = std::cos(a);
      const float s = std::sin(a);
      const Vec2 rel{p.x - pw.position.x, p.y - pw.position.y};
      const Vec2 back{rel.x * c - rel.y * s, rel.x * s + rel.y * c};
      // A parent scaled to 0 on an axis cannot be inverted, so the local coordinate becomes 0
      // rather than infinity or NaN.
      d->local_position = {pw.scale.x != 0.0f ? back.x / pw.scale.x : 0.0f,
                           pw.scale.y != 0.0f ? back.y / pw.scale.y : 0.0f, d->local_position.z};
      d->local_rotation = degrees - pw.rotation;
    }
    // Remembering the written pose keeps the next sync from taking this result for a move made by
    // code and setting the body's pose again.
    r->position = p;
    r->rotation = degrees;
  }
}

// Appends to the caller's list without clearing it, contacts before triggers.
void ScenePhysics::convert(std::vector<PhysicsEvent>& events) {
  for (const phys::ContactEvent& c : step_events_.contacts) {
    PhysicsEvent e;
    e.kind = PhysicsEvent::Kind::collision_enter;
    e.a = ObjectRef(unpack(c.body_owner_a));
    e.b = ObjectRef(unpack(c.body_owner_b));
    e.a_collider = ComponentRef(unpack(c.shape_owner_a));
    e.b_collider = ComponentRef(unpack(c.shape_owner_b));
    e.point = {c.point.x, c.point.y};
    events.push_back(e);
  }
  for (const phys::TriggerEvent& t : step_events_.triggers) {
    PhysicsEvent e;
    switch (t.phase) {
      case phys::TriggerPhase::enter:
        e.kind = PhysicsEvent::Kind::trigger_enter;
        break;
      case phys::TriggerPhase::stay:
        e.kind = PhysicsEvent::Kind::trigger_stay;
        break;
      case phys::TriggerPhase::leave:
        e.kind = PhysicsEvent::Kind::trigger_exit;
        break;
    }
    // For triggers, side a is the trigger and side b is whatever touched it.
    e.a = ObjectRef(unpack(t.trigger_body_owner));
    e.b = ObjectRef(unpack(t.other_body_owner));
    e.a_collider = ComponentRef(unpack(t.trigger_owner));
    e.b_collider = ComponentRef(unpack(t.other_owner));
    // The event's point is the other body's position after the step, not a point of contact.
    const phys::Vec p = world_.pose(t.other_body).position;
    e.point = {p.x, p.y};
    events.push_back(e);
  }
}

void ScenePhysics::step(float dt, std::vector<PhysicsEvent>& events) {
  // The order matters: syncing first lets the step start from where code put the objects, and
  // writing back before converting means the objects already stand at their new poses when the
  // events are handed over.
  sync_from_objects();
  world_.step(dt, step_events_);
  write_back();
  convert(events);
}

}  // namespace tx::rt
