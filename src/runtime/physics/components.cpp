// Rigidbody2D, the colliders and the queries: the game's side of physics.
#include <numbers>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/physics.h"
#include "runtime/engine.h"
#include "runtime/physics/scene_physics.h"

namespace tx {
namespace {

using rt::ScenePhysics;

constexpr float degrees_per_radian = 180.0f / std::numbers::pi_v<float>;

phys::Vec to_phys(Vec2 v) { return {v.x, v.y}; }
Vec2 from_phys(phys::Vec v) { return {v.x, v.y}; }

// Runs f(world, body) when the rigid body is live in a running scene.
template <class F>
auto with_body(const Rigidbody2D& rb, F&& f) {
  using R = decltype(f(std::declval<phys::World&>(), phys::BodyId{}));
  // The body is looked up on each call because it comes and goes as the component is enabled and
  // disabled. One can only be found through a non-null p, so the calls below need no null check of
  // their own.
  ScenePhysics* p = ScenePhysics::current();
  const phys::BodyId b = p != nullptr ? p->body(rb) : phys::BodyId{};
  if constexpr (std::is_void_v<R>) {
    if (b) f(p->world(), b);
  } else {
    // Without a live body a getter returns a value-initialised result, for example 0 for
    // angular_velocity() and false for sleeping().
    return b ? f(p->world(), b) : R{};
  }
}

}  // namespace

// ------------------------------------------------------------------ Rigidbody2D

void Rigidbody2D::set_body_type(BodyType t) {
  // The field is stored first because apply() reads the type back from the component. apply() also
  // pushes the other settings again, and does nothing while no body is attached.
  body_type_ = t;
  if (ScenePhysics* p = ScenePhysics::current()) p->apply(*this);
}

// The field keeps the value while there is no body, and attach() hands it over later through
// apply(). The mass, damping and fixed rotation setters work the same way.
void Rigidbody2D::set_gravity_scale(float s) {
  gravity_scale_ = s;
  with_body(*this, [&](phys::World& w, phys::BodyId b) { w.set_gravity_scale(b, s); });
}

void Rigidbody2D::set_mass(float m) {
  mass_ = m;
  with_body(*this, [&](phys::World& w, phys::BodyId b) { w.set_mass(b, m); });
}

void Rigidbody2D::set_damping(float linear, float angular) {
  linear_damping_ = linear;
  angular_damping_ = angular;
  with_body(*this, [&](phys::World& w, phys::BodyId b) { w.set_damping(b, linear, angular); });
}

void Rigidbody2D::set_fixed_rotation(bool fixed) {
  fixed_rotation_ = fixed;
  with_body(*this, [&](phys::World& w, phys::BodyId b) { w.set_fixed_rotation(b, fixed); });
}

Vec2 Rigidbody2D::velocity() const {
  return with_body(*this, [](phys::World& w, phys::BodyId b) { return from_phys(w.velocity(b)); });
}

// No field backs the velocity, so a value set while the body is not live is dropped. The same goes
// for angular velocity and forces.
void Rigidbody2D::set_velocity(Vec2 v) {
  with_body(*this, [&](phys::World& w, phys::BodyId b) { w.set_velocity(b, to_phys(v)); });
}

float Rigidbody2D::angular_velocity() const {
  return with_body(*this, [](phys::World& w, phys::BodyId b) { return w.angular_velocity(b) * degrees_per_radian; });
}

void Rigidbody2D::set_angular_velocity(float degrees_per_second) {
  with_body(*this, [&](phys::World& w, phys::BodyId b) {
    // Dividing undoes the factor: 90 degrees per second becomes about 1.571 radians per second.
    w.set_angular_velocity(b, degrees_per_second / degrees_per_radian);
  });
}

void Rigidbody2D::add_force(Vec2 force) {
  with_body(*this, [&](phys::World& w, phys::BodyId b) { w.add_force(b, to_phys(force)); });
}

bool Rigidbody2D::sleeping() const {
  return with_body(*this, [](phys::World& w, phys::BodyId b) { return !w.awake(b); });
}

void Rigidbody2D::wake_up() {
  with_body(*this, [](phys::World& w, phys::BodyId b) { w.set_awake(b, true); });
}

void Rigidbody2D::fields(Fields& f) {
  f.choice("body_type", body_type_,
           {{"dynamic", BodyType::dynamic}, {"kinematic", BodyType::kinematic}, {"static", BodyType::static_body}});
  f.field("gravity_scale", gravity_scale_);
  f.field("mass", mass_);
  f.field("linear_damping", linear_damping_);
  f.field("angular_damping", angular_damping_);
  f.field("fixed_rotation", fixed_rotation_);
  f.field("bullet", bullet_);
}

// attach() ends in apply(), so settings loaded by fields() or changed while disabled reach the
// body here.
void Rigidbody2D::on_enable() {
  if (ScenePhysics* p = ScenePhysics::current()) p->attach(*this);
}
void Rigidbody2D::on_disable() {
  if (ScenePhysics* p = ScenePhysics::current()) p->detach(*this);
}
// This may follow an on_disable() that has already run; detach() then finds no record holding this
// component and returns.
void Rigidbody2D::on_destroy() { on_disable(); }

// ------------------------------------------------------------------ colliders

void Collider2D::set_trigger(bool trigger) {
  // The field must change even when there is a shape, since attach() reads it again whenever the
  // collider is enabled anew.
  is_trigger_ = trigger;
  if (ScenePhysics* p = ScenePhysics::current())
    if (const phys::ShapeId s = rt::PhysicsAccess::shape(*this)) p->world().set_trigger(s, trigger);
}

void Collider2D::set_material(float friction, float bounce) {
  friction_ = friction;
  bounce_ = bounce;
  if (ScenePhysics* p = ScenePhysics::current())
    if (const phys::ShapeId s = rt::PhysicsAccess::shape(*this)) p->world().set_material(s, friction, bounce);
}

void Collider2D::set_offset(Vec2 offset) {
  offset_ = offset;
  reshape();
}

// Replaces the geometry of the existing shape with the current outline(). A collider without a
// shape needs nothing here, because attach() reads the outline when it makes one.
void Collider2D::reshape() {
  if (ScenePhysics* p = ScenePhysics::current()) p->reshape(*this);
}

Bounds Collider2D::bounds() const {
  ScenePhysics* p = ScenePhysics::current();
  const phys::ShapeId s = rt::PhysicsAccess::shape(*this);
  if (p == nullptr || !s) {
    // With no shape to measure, the result is a box of zero size at the object's position, without
    // the collider's offset.
    const Vec2 at = object().position().xy();
    return {at, at};
  }
  // An object moved by code since the last step still has its old pose in the physics world, so
  // the poses are brought over before the box is read.
  p->sync_from_objects();
  const phys::Aabb box = p->world().bounds(s);
  return {from_phys(box.min), from_phys(box.max)};
}

Ref<Rigidbody2D> Collider2D::attached_rigidbody() const { return object().get<Rigidbody2D>(); }

void Collider2D::fields(Fields& f) {
  f.field("is_trigger", is_trigger_);
  f.field("friction", friction_);
  f.field("bounce", bounce_);
  f.field("offset", offset_);
}

void Collider2D::on_enable() {
  if (ScenePhysics* p = ScenePhysics::current()) p->attach(*this);
}
void Collider2D::on_disable() {
  if (ScenePhysics* p = ScenePhysics::current()) p->detach(*this);
}
// A second detach() does nothing, as the first one cleared the shape id.
void Collider2D::on_destroy() { on_disable(); }

void CircleCollider2D::set_radius(float r) {
  radius_ = r;
  reshape();
}

// The empty point list is what marks a circle: geometry() in scene_physics.cpp picks the shape
// kind by it.
Collider2D::Outline CircleCollider2D::outline() const { return {offset(), radius_, {}}; }

void CircleCollider2D::fields(Fields& f) {
  Collider2D::fields(f);
  f.field("radius", radius_);
  // The negated test also refuses NaN, which "radius_ <= 0" would let through.
  if (!(radius_ > 0.0f)) throw rt::DataError("CircleCollider2D: \"radius\" must be above 0");
}

void PolygonCollider2D::set_points(std::vector<Vec2> points) {
  points_ = std::move(points);
  reshape();
}

Collider2D::Outline PolygonCollider2D::outline() const {
  Outline o;
  o.points.reserve(points_.size());
  // Polygons carry the offset in their corners and leave the outline's centre alone, unlike
  // circles, which pass it as the centre.
  for (Vec2 p : points_) o.points.push_back(p + offset());
  return o;
}

void PolygonCollider2D::fields(Fields& f) {
  Collider2D::fields(f);
  // Corners pass through Fields as Vec3 with z at 0, and z is dropped on the way back. The list
  // starts from the current corners, so they survive if the call leaves it untouched.
  std::vector<Vec3> pts;
  for (Vec2 p : points_) pts.push_back({p.x, p.y, 0.0f});
  f.field("points", pts);
  points_.clear();
  for (Vec3 p : pts) points_.push_back(p.xy());
  if (points_.size() < 3) throw rt::DataError("PolygonCollider2D: \"points\" needs at least 3 corners");
}

void BoxCollider2D::set_size(Vec2 s) {
  size_ = s;
  reshape();
}

Collider2D::Outline BoxCollider2D::outline() const {
  const Vec2 h{size_.x * 0.5f, size_.y * 0.5f};
  const Vec2 c = offset();
  // Corners run counter-clockwise from the lower left. A size of 2 by 1 with no offset gives (-1,
  // -0.5), (1, -0.5), (1, 0.5), (-1, 0.5). Having points, a box is handled as a polygon.
  return {{}, 0.0f, {{c.x - h.x, c.y - h.y}, {c.x + h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}, {c.x - h.x, c.y + h.y}}};
}

void BoxCollider2D::fields(Fields& f) {
  Collider2D::fields(f);
  f.field("size", size_);
  if (!(size_.x > 0.0f && size_.y > 0.0f)) throw rt::DataError("BoxCollider2D: \"size\" must be above 0 on both axes");
}

// ------------------------------------------------------------------ queries

namespace physics {

RayHit ray_cast(Vec2 origin, Vec2 direction, LayerMask mask) {
  RayHit out;
  ScenePhysics* p = ScenePhysics::current();
  if (p == nullptr) return out;
  // Queries see moves made by code earlier in the same frame only because of this sync.
  p->sync_from_objects();
  const phys::RayHit h = p->world().ray_cast(to_phys(origin), to_phys(direction), mask.bits);
  if (!h.hit) return out;
  out.hit = true;
  out.point = from_phys(h.point);
  out.normal = from_phys(h.normal);
  out.distance = h.distance;
  // The owners are the packed handles stored when the shape and body were made: the collider's
  // handle for the shape, the object's for the body.
  out.collider = Ref<Collider2D>(rt::unpack(h.shape_owner));
  out.object = ObjectRef(rt::unpack(h.body_owner));
  return out;
}

std::vector<Ref<Collider2D>> overlap_circle(Vec2 centre, float radius, LayerMask mask) {
  std::vector<Ref<Collider2D>> out;
  ScenePhysics* p = ScenePhysics::current();
  if (p == nullptr) return out;
  p->sync_from_objects();
  std::vector<phys::ShapeRef> found;
  p->world().overlap_circle(to_phys(centre), radius, mask.bits, found);
  out.reserve(found.size());
  // One entry is added per shape found, so an object with two overlapping colliders can appear
  // through both.
  for (const phys::ShapeRef& s : found) out.emplace_back(rt::unpack(s.shape_owner));
  return out;
}

Vec2 gravity() {
  ScenePhysics* p = ScenePhysics::current();
  return p != nullptr ? from_phys(p->world().gravity()) : Vec2{};
}

void set_gravity(Vec2 g) {
  if (ScenePhysics* p = ScenePhysics::current()) p->world().set_gravity(to_phys(g));
}

bool layers_collide(int a, int b) {
  // The range check comes first because the matrix lookup indexes its array unchecked. An index
  // such as 32 or -1 collides with nothing.
  if (a < 0 || b < 0 || a >= phys::max_layers || b >= phys::max_layers) return false;
  ScenePhysics* p = ScenePhysics::current();
  // Without a running world the answer is true, matching a fresh matrix, where every pair
  // collides.
  return p == nullptr || p->world().matrix().collides(a, b);
}

void set_layers_collide(int a, int b, bool collide) {
  ScenePhysics* p = ScenePhysics::current();
  if (p == nullptr) return;
  p->world().matrix().set_collides(a, b, collide);
  // The matrix is changed first so that refilter() works from the new table. Out-of-range layers
  // leave the matrix as it was.
  p->world().refilter();
}

}  // namespace physics

// ------------------------------------------------------------------ backend

namespace rt {
namespace {

std::unique_ptr<PhysicsWorld> make_world(const nlohmann::json& settings) {
  return std::make_unique<ScenePhysics>(settings);
}

void register_types() {
  register_component<Rigidbody2D>("Rigidbody2D");
  register_component<CircleCollider2D>("CircleCollider2D");
  register_component<PolygonCollider2D>("PolygonCollider2D");
  register_component<BoxCollider2D>("BoxCollider2D");
}

}  // namespace

// Hands over two function pointers; no world is built and no type registered until they are
// called.
PhysicsBackend box2d_physics() { return {&make_world, &register_types}; }

}  // namespace rt
}  // namespace tx
