/*
 * Wraps a Box2D world behind ids made of a slot index and a generation, so that callers hold no
 * Box2D pointers and a stale id is recognised instead of reaching whoever has the slot now. Shape
 * settings live in slots, and the Box2D fixtures are derived from them and the body's scale, so a
 * change of scale, geometry or trigger state discards the fixtures and builds them again. A step
 * runs Box2D, which reports new contacts through a listener, and then finds trigger overlaps by
 * its own queries and compares them with those of the previous step. Leave events caused by edits
 * between steps wait in a queue that the next step delivers first. The ray and circle queries use
 * the same fixtures and skip triggers.
 */
#include "runtime/physics/world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace tx::phys {
namespace {

constexpr std::int32_t velocity_iterations = 8;
constexpr std::int32_t position_iterations = 3;
// Rays are cast in pieces no longer than this, so that a hit far away is as
// exact as one nearby: Box2D reports a hit as a fraction of the piece.
constexpr float ray_piece = 256.0f;
// Points of a polygon closer than this are one point (Box2D welds at half a linear slop).
constexpr float weld_distance = 4.0f * b2_linearSlop;
// Sixteen squared slops is the area of a square with side weld_distance. With Box2D's default slop
// of 0.005 that is a side of 0.02 and an area of 0.0004.
constexpr float min_polygon_area = 16.0f * b2_linearSlop * b2_linearSlop;

b2Vec2 to_b2(Vec v) { return {v.x, v.y}; }
Vec from_b2(const b2Vec2& v) { return {v.x, v.y}; }

b2BodyType to_b2(BodyKind k) {
  switch (k) {
    case BodyKind::dynamic:
      return b2_dynamicBody;
    case BodyKind::kinematic:
      return b2_kinematicBody;
    case BodyKind::fixed:
      return b2_staticBody;
  }
  // Reached only by a value outside the enumerators; such a body is made static.
  return b2_staticBody;
}

// Twice the signed area of the triangle o, a, b: positive when the turn is counter-clockwise, zero
// when the three points lie on a line. The hull and both area checks rely on this sign.
float cross(Vec o, Vec a, Vec b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Counter-clockwise convex hull (monotone chain), with points that nearly
// coincide welded; empty when the points span no area.
std::vector<Vec> convex_hull(std::vector<Vec> pts) {
  // The chain below needs the points ordered by x, then y. Welding keeps the first point of each
  // cluster in this order, so `unique` stays sorted too.
  std::sort(pts.begin(), pts.end(), [](Vec a, Vec b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vec> unique;
  for (Vec p : pts) {
    const bool near = std::any_of(unique.begin(), unique.end(),
                                  [&](Vec q) { return std::hypot(p.x - q.x, p.y - q.y) < weld_distance; });
    if (!near) unique.push_back(p);
  }
  if (unique.size() < 3) return {};
  std::vector<Vec> hull(2 * unique.size());
  std::size_t k = 0;
  // Lower side, left to right. A corner that does not turn left is dropped, and since the test
  // includes zero, points along a straight edge go as well.
  for (Vec p : unique) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
    hull[k++] = p;
  }
  // Upper side, right to left. The rightmost point is already on the hull, so the walk starts one
  // before it, and `t` keeps the lower side from being popped. For the unit square the lower side
  // is (0,0), (1,0), (1,1); the walk back tries (1,0), drops it for (0,1) and closes at (0,0).
  for (std::size_t i = unique.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], unique[i]) <= 0.0f) --k;
    hull[k++] = unique[i];
  }
  // The walk ends on the point it began with, so the last entry repeats the first. The square
  // above has k = 5 and keeps 4 corners.
  hull.resize(k - 1);
  if (hull.size() < 3) return {};
  float area = 0.0f;
  for (std::size_t i = 1; i + 1 < hull.size(); ++i) area += cross(hull[0], hull[i], hull[i + 1]);
  if (area * 0.5f < min_polygon_area) return {};
  return hull;
}

// One body found inside a trigger. Ids and owners are copied because the leave event may be made
// after the body is destroyed, when its slot can no longer supply them.
struct Inside {
  BodyId body;
  ShapeId shape;
  std::uint64_t shape_owner = 0;
  std::uint64_t body_owner = 0;
};

// A null `body` marks a free slot. `mass` and `scale` hold what was asked for: Box2D has no notion
// of scale, and a body that is not dynamic reports no mass, so both must be remembered here to be
// applied later.
struct BodySlot {
  b2Body* body = nullptr;
  std::uint32_t generation = 1;
  std::uint64_t owner = 0;
  float mass = 1.0f;
  Vec scale{1.0f, 1.0f};
  std::vector<std::uint32_t> shapes;
};

// A live shape may have no fixtures, either because it is disabled or because its scaled geometry
// is too small to build. `body` is a bare index without a generation, which is enough because
// destroy_body frees a body's shapes along with it.
struct ShapeSlot {
  bool live = false;
  std::uint32_t generation = 1;
  std::uint32_t body = 0;
  ShapeSettings settings;
  bool enabled = true;
  std::vector<b2Fixture*> fixtures;
  std::vector<Inside> inside;  // triggers: bodies inside at the last step, by body index
};

// Undoes the offset of one that build_fixtures adds when it stores the index. Valid only for
// fixtures made there, which is how each fixture in this world comes about.
std::uint32_t shape_index(b2Fixture* f) { return static_cast<std::uint32_t>(f->GetUserData().pointer - 1u); }

// A freed slot if there is one, else a new one at the end.
template <class Slot>
std::uint32_t take_slot(std::vector<Slot>& slots, std::vector<std::uint32_t>& free) {
  // A reused slot keeps its old contents and its raised generation, so the caller must reset the
  // other fields. Growing the vector can move it, which invalidates references to slots of the
  // same vector taken earlier.
  if (free.empty()) {
    slots.emplace_back();
    return static_cast<std::uint32_t>(slots.size() - 1);
  }
  const std::uint32_t index = free.back();
  free.pop_back();
  return index;
}

}  // namespace

// `layers` refers to the World's own matrix, so the filter sees a changed matrix at once; contacts
// that already exist need refilter() to ask again.
struct World::Impl final : b2ContactFilter, b2ContactListener {
  explicit Impl(const CollisionMatrix& l) : layers(l), world(b2Vec2(0.0f, -9.81f)) {
    world.SetContactFilter(this);
    world.SetContactListener(this);
  }

  const CollisionMatrix& layers;
  b2World world;
  std::vector<BodySlot> bodies;
  std::vector<std::uint32_t> free_bodies;
  std::vector<ShapeSlot> shapes;
  std::vector<std::uint32_t> free_shapes;
  // The order makes trigger events come out in the same sequence from step to step. Insertions
  // must go through upper_bound to keep it.
  std::vector<std::uint32_t> triggers;  // live trigger shapes, ascending
  std::vector<TriggerEvent> pending_leaves;
  // Set only while Box2D is stepping; null tells BeginContact to drop what it hears.
  StepEvents* out = nullptr;
  std::size_t live_bodies = 0;

  // scratch, kept to spare allocations per step
  std::vector<Inside> now_inside;
  std::vector<std::uint32_t> candidates;

  // Triggers never make Box2D contacts: their overlaps are found by query
  // after each step, so they see static and sleeping bodies too.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    if (a->IsSensor() || b->IsSensor()) return false;
    return layers.collides(shapes[shape_index(a)].settings.layer, shapes[shape_index(b)].settings.layer);
  }

  // Runs in the middle of Box2D's step, while the world is locked, so it only copies ids, owners
  // and geometry into the event and changes no body or fixture.
  void BeginContact(b2Contact* c) override {
    if (out == nullptr) return;
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    const std::uint32_t ia = shape_index(fa);
    const std::uint32_t ib = shape_index(fb);
    const ShapeSlot& sa = shapes[ia];
    const ShapeSlot& sb = shapes[ib];
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    ContactEvent e;
    e.shape_a = {ia, sa.generation};
    e.shape_b = {ib, sb.generation};
    e.body_a = {sa.body, bodies[sa.body].generation};
    e.body_b = {sb.body, bodies[sb.body].generation};
    e.shape_owner_a = sa.settings.owner;
    e.shape_owner_b = sb.settings.owner;
    e.body_owner_a = bodies[sa.body].owner;
    e.body_owner_b = bodies[sb.body].owner;
    // Without manifold points there is no contact position to read, so the position of body A
    // stands in.
    e.point = c->GetManifold()->pointCount > 0 ? from_b2(wm.points[0]) : from_b2(fa->GetBody()->GetPosition());
    e.normal = from_b2(wm.normal);
    out->contacts.push_back(e);
  }

  // Null for an id out of range, a free slot or an old generation. Generations start at 1 and rise
  // when a slot is freed, so an id kept past destroy_body stops matching even after the slot is
  // reused.
  BodySlot* body(BodyId id) {
    if (id.index >= bodies.size()) return nullptr;
    BodySlot& s = bodies[id.index];
    return s.body != nullptr && s.generation == id.generation ? &s : nullptr;
  }
  const BodySlot* body(BodyId id) const { return const_cast<Impl*>(this)->body(id); }

  ShapeSlot* shape(ShapeId id) {
    if (id.index >= shapes.size()) return nullptr;
    ShapeSlot& s = shapes[id.index];
    return s.live && s.generation == id.generation ? &s : nullptr;
  }
  const ShapeSlot* shape(ShapeId id) const { return const_cast<Impl*>(this)->shape(id); }

  static void wake_touching(b2Body* b) {
    for (b2ContactEdge* ce = b->GetContactList(); ce != nullptr; ce = ce->next) ce->other->SetAwake(true);
  }

  // Wakes the dynamic bodies near `b`: a static or kinematic body moved by
  // hand, or a shape that vanishes, must not leave sleepers hanging or sunk.
  void wake_around(b2Body* b) {
    // Contacts cover the bodies that touch already; the box queries below also reach sleepers that
    // are merely near and have no contact yet.
    wake_touching(b);
    struct Waker final : b2QueryCallback {
      bool ReportFixture(b2Fixture* f) override {
        f->GetBody()->SetAwake(true);
        return true;
      }
    } waker;
    for (b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext())
      for (std::int32_t c = 0; c < f->GetShape()->GetChildCount(); ++c) world.QueryAABB(&waker, f->GetAABB(c));
  }

  // Scales the mass data that Box2D derives from the fixtures to the requested mass. Box2D
  // recomputes that data when fixtures or the body type change, so this must run after such edits.
  // Solid fixtures have density 1: a 2 by 1 box starts at mass 2, and for a requested mass of 6
  // its inertia is multiplied by 3. A requested mass of zero or less counts as 1.
  void apply_mass(BodySlot& bs) {
    b2Body* b = bs.body;
    if (b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    const float target = bs.mass > 0.0f ? bs.mass : 1.0f;
    if (md.mass > 0.0f) {
      md.I *= target / md.mass;
    } else {
      // No solid shapes: Box2D would leave the body weightless and still.
      md.center = b2Vec2_zero;
      // Zero inertia means that forces and contacts move the body but do not turn it.
      md.I = 0.0f;
    }
    md.mass = target;
    b->SetMassData(&md);
  }

  // Derives fixtures from the stored settings and the body's scale. The shape's fixture list must
  // be empty on entry, or old and new fixtures would exist side by side; callers run
  // destroy_fixtures first. It may add none, and the shape then stays live without touching
  // anything.
  void build_fixtures(std::uint32_t index) {
    ShapeSlot& ss = shapes[index];
    BodySlot& bs = bodies[ss.body];
    const ShapeSettings& s = ss.settings;
    const Vec k = bs.scale;
    b2FixtureDef def;
    def.friction = s.friction;
    def.restitution = s.bounce;
    // Zero density keeps triggers out of the body's mass and centre of mass.
    def.density = s.trigger ? 0.0f : 1.0f;
    def.isSensor = s.trigger;
    // Offset by one so that shape 0 differs from the zero of a fixture without user data.
    def.userData.pointer = static_cast<uintptr_t>(index) + 1u;
    if (s.kind == ShapeKind::circle) {
      // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 at scale (2, -3)
      // gives 1.5. The offset follows each axis with its sign, so (1, 1) moves to (2, -3).
      const float r = s.radius * std::max(std::fabs(k.x), std::fabs(k.y));
      // Written as a negation so that NaN is turned away together with zero and negative radii.
      if (!(r > 0.0f)) return;
      b2CircleShape c;
      c.m_p = {s.offset.x * k.x, s.offset.y * k.y};
      c.m_radius = r;
      def.shape = &c;
      ss.fixtures.push_back(bs.body->CreateFixture(&def));
    } else {
      std::vector<Vec> pts;
      pts.reserve(s.points.size());
      // Scaling comes before the hull, so the weld and area limits apply to the final size, and a
      // mirroring scale still ends up counter-clockwise.
      for (Vec p : s.points) pts.push_back({p.x * k.x, p.y * k.y});
      const std::vector<Vec> hull = convex_hull(std::move(pts));
      if (hull.empty()) return;
      // A hull with more corners than Box2D takes becomes a fan of pieces
      // that share corner 0.
      const std::size_t n = hull.size();
      // Each piece holds corner 0 and up to seven more with Box2D's usual limit of 8, and starts
      // at the last corner of the piece before, so no gap opens. A hull of 12 corners gives 0 with
      // 1 to 7, then 0 with 7 to 11.
      for (std::size_t first = 1; first + 1 < n; first += b2_maxPolygonVertices - 2) {
        const std::size_t last = std::min(n - 1, first + b2_maxPolygonVertices - 2);
        b2Vec2 piece[b2_maxPolygonVertices];
        std::int32_t count = 0;
        piece[count++] = to_b2(hull[0]);
        for (std::size_t i = first; i <= last; ++i) piece[count++] = to_b2(hull[i]);
        float area = 0.0f;
        for (std::int32_t i = 1; i + 1 < count; ++i)
          area += cross(from_b2(piece[0]), from_b2(piece[i]), from_b2(piece[i + 1]));
        // A large enough hull can still yield a sliver in the fan, which is left out rather than
        // handed to Box2D as a degenerate polygon.
        if (area * 0.5f < min_polygon_area) continue;
        b2PolygonShape p;
        p.Set(piece, count);
        def.shape = &p;
        ss.fixtures.push_back(bs.body->CreateFixture(&def));
      }
    }
  }

  void destroy_fixtures(ShapeSlot& ss) {
    if (ss.fixtures.empty()) return;
    b2Body* b = bodies[ss.body].body;
    // Must come before the fixtures go: their boxes and contacts are what finds the neighbours to
    // wake.
    wake_around(b);
    for (b2Fixture* f : ss.fixtures) b->DestroyFixture(f);
    ss.fixtures.clear();
  }

  // A trigger that stops looking tells every body inside that it has left.
  void release_trigger(std::uint32_t index) {
    // The events are queued because this runs between steps, with no event list at hand. Call it
    // while the trigger's slot and its body still have their current generations and owners, since
    // leave_event reads them.
    ShapeSlot& ss = shapes[index];
    for (const Inside& in : ss.inside) pending_leaves.push_back(leave_event(index, in));
    ss.inside.clear();
  }

  TriggerEvent make_event(TriggerPhase phase, std::uint32_t index, const Inside& in) const {
    const ShapeSlot& ss = shapes[index];
    TriggerEvent e;
    e.phase = phase;
    e.trigger = {index, ss.generation};
    e.trigger_body = {ss.body, bodies[ss.body].generation};
    e.trigger_owner = ss.settings.owner;
    e.trigger_body_owner = bodies[ss.body].owner;
    e.other = in.shape;
    e.other_body = in.body;
    e.other_owner = in.shape_owner;
    e.other_body_owner = in.body_owner;
    return e;
  }
  TriggerEvent leave_event(std::uint32_t index, const Inside& in) const {
    return make_event(TriggerPhase::leave, index, in);
  }

  // Finds the bodies inside the trigger now and compares them with the last step's list. If A and
  // B were inside and B and C are now, the events are enter C, stay for B and C, leave A; a body
  // that enters thus gets a stay in the same step. A disabled trigger finds nobody, so the bodies
  // still listed leave.
  void update_trigger(std::uint32_t index, std::vector<TriggerEvent>& events) {
    ShapeSlot& ss = shapes[index];
    now_inside.clear();
    if (ss.enabled && !ss.fixtures.empty() && bodies[ss.body].body->IsEnabled()) {
      candidates.clear();
      struct Gather final : b2QueryCallback {
        std::vector<std::uint32_t>* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
          if (!f->IsSensor()) found->push_back(shape_index(f));
          return true;
        }
      } gather;
      gather.found = &candidates;
      // Child 0 is the whole shape, since circles and polygons have just one child. The boxes are
      // fattened, so what this collects are candidates for the exact test below.
      for (b2Fixture* f : ss.fixtures) world.QueryAABB(&gather, f->GetAABB(0));
      // A shape made of several pieces, or met by several trigger fixtures, is collected more than
      // once. Sorting allows the duplicates to be removed and fixes the order in which shapes are
      // looked at.
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
      const b2Body* tb = bodies[ss.body].body;
      const b2Transform& xt = tb->GetTransform();
      // As with contacts, two bodies that never move cannot meet.
      const bool trigger_static = tb->GetType() == b2_staticBody;
      for (std::uint32_t c : candidates) {
        const ShapeSlot& other = shapes[c];
        if (other.body == ss.body || !layers.collides(ss.settings.layer, other.settings.layer)) continue;
        const BodySlot& ob = bodies[other.body];
        if (trigger_static && ob.body->GetType() == b2_staticBody) continue;
        const b2Transform& xo = ob.body->GetTransform();
        bool overlap = false;
        for (const b2Fixture* ft : ss.fixtures) {
          for (const b2Fixture* fo : other.fixtures) {
            if (b2TestOverlap(ft->GetShape(), 0, fo->GetShape(), 0, xt, xo)) {
              overlap = true;
              break;
            }
          }
          if (overlap) break;
        }
        if (overlap)
          now_inside.push_back({{other.body, ob.generation}, {c, other.generation}, other.settings.owner, ob.owner});
      }
      // One entry per body, the body's first shape inside standing for it.
      std::stable_sort(now_inside.begin(), now_inside.end(),
                       [](const Inside& a, const Inside& b) { return a.body.index < b.body.index; });
      // Candidates came in ascending shape order and the sort is stable, so the entry kept for a
      // body is its overlapping shape with the lowest index.
      now_inside.erase(std::unique(now_inside.begin(), now_inside.end(),
                                   [](const Inside& a, const Inside& b) { return a.body == b.body; }),
                       now_inside.end());
    }
    // Only bodies are compared: one that stays inside with a different shape causes neither leave
    // nor enter.
    auto same = [](const Inside& a, const Inside& b) { return a.body == b.body; };
    for (const Inside& in : now_inside)
      if (std::none_of(ss.inside.begin(), ss.inside.end(), [&](const Inside& o) { return same(o, in); }))
        events.push_back(make_event(TriggerPhase::enter, index, in));
    for (const Inside& in : now_inside) events.push_back(make_event(TriggerPhase::stay, index, in));
    for (const Inside& in : ss.inside)
      if (std::none_of(now_inside.begin(), now_inside.end(), [&](const Inside& o) { return same(o, in); }))
        events.push_back(make_event(TriggerPhase::leave, index, in));
    // The new list becomes the memory for the next step, and the old one's storage goes back to
    // the scratch vector for reuse.
    ss.inside.swap(now_inside);
  }
};

World::World() : impl_(std::make_unique<Impl>(matrix_)) {}
World::~World() = default;

// Box2D does not ask the filter again about existing contacts by itself. Refilter marks them for a
// new check and makes refused pairs eligible again; both take effect in the next step.
void World::refilter() {
  for (b2Body* b = impl_->world.GetBodyList(); b != nullptr; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) f->Refilter();
}

void World::set_gravity(Vec g) { impl_->world.SetGravity(to_b2(g)); }
Vec World::gravity() const { return from_b2(impl_->world.GetGravity()); }

BodyId World::create_body(const BodySettings& s) {
  Impl& m = *impl_;
  const std::uint32_t index = take_slot(m.bodies, m.free_bodies);
  BodySlot& bs = m.bodies[index];
  b2BodyDef def;
  def.type = to_b2(s.kind);
  def.position = to_b2(s.position);
  def.angle = s.angle;
  def.gravityScale = s.gravity_scale;
  def.linearDamping = s.linear_damping;
  def.angularDamping = s.angular_damping;
  def.fixedRotation = s.fixed_rotation;
  def.bullet = s.bullet;
  bs.body = m.world.CreateBody(&def);
  bs.owner = s.owner;
  // A b2BodyDef carries no mass, so the value waits in the slot for apply_mass.
  bs.mass = s.mass;
  bs.scale = s.scale;
  bs.shapes.clear();
  ++m.live_bodies;
  return {index, bs.generation};
}

void World::destroy_body(BodyId id) {
  Impl& m = *impl_;
  BodySlot* bs = m.body(id);
  if (bs == nullptr) return;
  for (std::uint32_t si : bs->shapes) {
    ShapeSlot& ss = m.shapes[si];
    if (ss.settings.trigger) {
      // Leave events carry the generations of the trigger and its body, so they must be queued
      // before either is raised below.
      m.release_trigger(si);
      m.triggers.erase(std::find(m.triggers.begin(), m.triggers.end(), si));
    }
    // Only forgets the pointers; DestroyBody further down frees the fixtures, after wake_around
    // has used them to find neighbours.
    ss.fixtures.clear();
    ss.live = false;
    ++ss.generation;
    m.free_shapes.push_back(si);
  }
  bs->shapes.clear();
  m.wake_around(bs->body);
  m.world.DestroyBody(bs->body);
  bs->body = nullptr;
  ++bs->generation;
  m.free_bodies.push_back(id.index);
  --m.live_bodies;
}

bool World::alive(BodyId id) const { return impl_->body(id) != nullptr; }

std::uint64_t World::owner(BodyId id) const {
  const BodySlot* bs = impl_->body(id);
  return bs != nullptr ? bs->owner : 0;
}

void World::set_simulated(BodyId id, bool simulated) {
  Impl& m = *impl_;
  BodySlot* bs = m.body(id);
  if (bs == nullptr || bs->body->IsEnabled() == simulated) return;
  if (!simulated) {
    // Neighbours are woken first because disabling the body removes its contacts and its place in
    // the broad phase. Bodies inside its triggers get their leave in the next step, and a fresh
    // enter if the body is simulated again by then.
    m.wake_around(bs->body);
    for (std::uint32_t si : bs->shapes)
      if (m.shapes[si].settings.trigger) m.release_trigger(si);
  }
  bs->body->SetEnabled(simulated);
}

bool World::simulated(BodyId id) const {
  const BodySlot* bs = impl_->body(id);
  return bs != nullptr && bs->body->IsEnabled();
}

void World::set_kind(BodyId id, BodyKind kind) {
  BodySlot* bs = impl_->body(id);
  if (bs == nullptr || bs->body->GetType() == to_b2(kind)) return;
  impl_->wake_around(bs->body);
  // A body taken out of the simulation stops where it is.
  if (kind != BodyKind::dynamic) {
    bs->body->SetLinearVelocity(b2Vec2_zero);
    bs->body->SetAngularVelocity(0.0f);
  }
  bs->body->SetType(to_b2(kind));
  // SetType recomputes the mass from the fixtures, so the requested mass has to be put back.
  impl_->apply_mass(*bs);
}

BodyKind World::kind(BodyId id) const {
  const BodySlot* bs = impl_->body(id);
  if (bs == nullptr) return BodyKind::fixed;
  switch (bs->body->GetType()) {
    case b2_dynamicBody:
      return BodyKind::dynamic;
    case b2_kinematicBody:
      return BodyKind::kinematic;
    case b2_staticBody:
      break;
  }
  return BodyKind::fixed;
}

void World::set_gravity_scale(BodyId id, float scale) {
  if (BodySlot* bs = impl_->body(id)) {
    bs->body->SetGravityScale(scale);
    bs->body->SetAwake(true);  // a sleeper held at scale 0 must fall when released
  }
}

float World::gravity_scale(BodyId id) const {
  const BodySlot* bs = impl_->body(id);
  return bs != nullptr ? bs->body->GetGravityScale() : 0.0f;
}

void World::set_mass(BodyId id, float mass) {
  if (BodySlot* bs = impl_->body(id)) {
    // Kept for a static or kinematic body too, where apply_mass does nothing; it takes effect when
    // set_kind makes the body dynamic.
    bs->mass = mass;
    impl_->apply_mass(*bs);
  }
}

float World::mass(BodyId id) const {
  const BodySlot* bs = impl_->body(id);
  return bs != nullptr ? bs->body->GetMass() : 0.0f;
}

void World::set_damping(BodyId id, float linear, float angular) {
  if (BodySlot* bs = impl_->body(id)) {
    bs->body->SetLinearDamping(linear);
    bs->body->SetAngularDamping(angular);
  }
}

void World::set_fixed_rotation(BodyId id, bool fixed) {
  if (BodySlot* bs = impl_->body(id)) bs->body->SetFixedRotation(fixed);
}

void World::set_bullet(BodyId id, bool bullet) {
  if (BodySlot* bs = impl_->body(id)) bs->body->SetBullet(bullet);
}

void World::set_velocity(BodyId id, Vec v) {
  if (BodySlot* bs = impl_->body(id)) bs->body->SetLinearVelocity(to_b2(v));
}

Vec World::velocity(BodyId id) const {
  const BodySlot* bs = impl_->body(id);
  return bs != nullptr ? from_b2(bs->body->GetLinearVelocity()) : Vec{};
}

void World::set_angular_velocity(BodyId id, float w) {
  if (BodySlot* bs = impl_->body(id)) bs->body->SetAngularVelocity(w);
}

float World::angular_velocity(BodyId id) const {
  const BodySlot* bs = impl_->body(id);
  return bs != nullptr ? bs->body->GetAngularVelocity() : 0.0f;
}

void World::add_force(BodyId id, Vec force) {
  // The force acts at the centre of mass, so it adds no spin, and it wakes a sleeper. Box2D
  // ignores it on bodies that are not dynamic.
  if (BodySlot* bs = impl_->body(id)) bs->body->ApplyForceToCenter(to_b2(force), true);
}

bool World::awake(BodyId id) const {
  const BodySlot* bs = impl_->body(id);
  return bs != nullptr && bs->body->IsAwake();
}

void World::set_awake(BodyId id, bool awake) {
  if (BodySlot* bs = impl_->body(id)) bs->body->SetAwake(awake);
}

void World::set_pose(BodyId id, Vec position, float angle) {
  BodySlot* bs = impl_->body(id);
  if (bs == nullptr) return;
  b2Body* b = bs->body;
  // Bodies resting on the old place are woken before the move, those near the new place after it.
  if (b->GetType() != b2_dynamicBody) impl_->wake_touching(b);
  b->SetTransform(to_b2(position), angle);
  if (b->GetType() == b2_dynamicBody)
    b->SetAwake(true);
  else
    impl_->wake_around(b);
}

Pose World::pose(BodyId id) const {
  const BodySlot* bs = impl_->body(id);
  if (bs == nullptr) return {};
  return {from_b2(bs->body->GetPosition()), bs->body->GetAngle()};
}

void World::set_scale(BodyId id, Vec scale) {
  Impl& m = *impl_;
  BodySlot* bs = m.body(id);
  if (bs == nullptr || bs->scale == scale) return;
  // Stored first, because build_fixtures reads the scale from the slot.
  bs->scale = scale;
  for (std::uint32_t si : bs->shapes) {
    ShapeSlot& ss = m.shapes[si];
    // A disabled shape has no fixtures to replace; it picks up the new scale when it is enabled.
    if (!ss.enabled) continue;
    // New fixtures mean new contacts, so shapes that were already touching report their contact
    // again in the next step. A trigger keeps its list of bodies inside and is simply compared
    // again.
    m.destroy_fixtures(ss);
    m.build_fixtures(si);
  }
  m.apply_mass(*bs);
  bs->body->SetAwake(true);
}

ShapeId World::add_shape(BodyId body, const ShapeSettings& s) {
  Impl& m = *impl_;
  BodySlot* bs = m.body(body);
  if (bs == nullptr) return {};
  const std::uint32_t index = take_slot(m.shapes, m.free_shapes);
  ShapeSlot& ss = m.shapes[index];
  ss.live = true;
  ss.body = body.index;
  ss.settings = s;
  // The clamp keeps the layer usable as a matrix index and as a shift count in the mask tests.
  ss.settings.layer = std::clamp(s.layer, 0, max_layers - 1);
  ss.enabled = true;
  ss.fixtures.clear();
  ss.inside.clear();
  bs->shapes.push_back(index);
  m.build_fixtures(index);
  m.apply_mass(*bs);
  if (s.trigger) m.triggers.insert(std::upper_bound(m.triggers.begin(), m.triggers.end(), index), index);
  return {index, ss.generation};
}

void World::remove_shape(ShapeId id) {
  Impl& m = *impl_;
  ShapeSlot* ss = m.shape(id);
  if (ss == nullptr) return;
  // The leave events and the fixtures both need the slot's body and generation, so the slot is
  // freed only at the end.
  if (ss->settings.trigger) {
    m.release_trigger(id.index);
    m.triggers.erase(std::find(m.triggers.begin(), m.triggers.end(), id.index));
  }
  m.destroy_fixtures(*ss);
  BodySlot& bs = m.bodies[ss->body];
  bs.shapes.erase(std::find(bs.shapes.begin(), bs.shapes.end(), id.index));
  m.apply_mass(bs);
  ss->live = false;
  ++ss->generation;
  m.free_shapes.push_back(id.index);
}

bool World::alive(ShapeId id) const { return impl_->shape(id) != nullptr; }

void World::set_enabled(ShapeId id, bool enabled) {
  Impl& m = *impl_;
  ShapeSlot* ss = m.shape(id);
  if (ss == nullptr || ss->enabled == enabled) return;
  ss->enabled = enabled;
  // A disabled shape keeps its slot, id and settings and loses only its fixtures, so enabling it
  // rebuilds from what is stored, including changes made meanwhile.
  if (enabled) {
    m.build_fixtures(id.index);
    m.bodies[ss->body].body->SetAwake(true);
  } else {
    if (ss->settings.trigger) m.release_trigger(id.index);
    m.destroy_fixtures(*ss);
  }
  m.apply_mass(m.bodies[ss->body]);
}

bool World::enabled(ShapeId id) const {
  const ShapeSlot* ss = impl_->shape(id);
  return ss != nullptr && ss->enabled;
}

void World::set_layer(ShapeId id, int layer) {
  ShapeSlot* ss = impl_->shape(id);
  if (ss == nullptr) return;
  // Clamped before the comparison, so repeating an out-of-range layer counts as no change.
  layer = std::clamp(layer, 0, max_layers - 1);
  if (ss->settings.layer == layer) return;
  ss->settings.layer = layer;
  for (b2Fixture* f : ss->fixtures) f->Refilter();
}

void World::set_material(ShapeId id, float friction, float bounce) {
  ShapeSlot* ss = impl_->shape(id);
  if (ss == nullptr) return;
  // Stored as well as set on the fixtures, so that a later rebuild keeps the material.
  ss->settings.friction = friction;
  ss->settings.bounce = bounce;
  for (b2Fixture* f : ss->fixtures) {
    f->SetFriction(friction);
    f->SetRestitution(bounce);
  }
  // Contacts that exist mix their materials once; let them mix again.
  b2Body* b = impl_->bodies[ss->body].body;
  for (b2ContactEdge* ce = b->GetContactList(); ce != nullptr; ce = ce->next) {
    ce->contact->ResetFriction();
    ce->contact->ResetRestitution();
  }
}

void World::set_trigger(ShapeId id, bool trigger) {
  Impl& m = *impl_;
  ShapeSlot* ss = m.shape(id);
  if (ss == nullptr || ss->settings.trigger == trigger) return;
  // Bodies inside are released while the shape is still a trigger. The fixtures are then rebuilt,
  // because the trigger state also decides their density and so the body's mass.
  if (ss->settings.trigger) {
    m.release_trigger(id.index);
    m.triggers.erase(std::find(m.triggers.begin(), m.triggers.end(), id.index));
  } else {
    m.triggers.insert(std::upper_bound(m.triggers.begin(), m.triggers.end(), id.index), id.index);
  }
  ss->settings.trigger = trigger;
  if (ss->enabled) {
    m.destroy_fixtures(*ss);
    m.build_fixtures(id.index);
  }
  m.apply_mass(m.bodies[ss->body]);
}

void World::set_geometry(ShapeId id, const ShapeSettings& s) {
  Impl& m = *impl_;
  ShapeSlot* ss = m.shape(id);
  if (ss == nullptr) return;
  // Only the geometry is taken from `s`; its layer, material, trigger flag and owner are ignored.
  ss->settings.kind = s.kind;
  ss->settings.offset = s.offset;
  ss->settings.radius = s.radius;
  ss->settings.points = s.points;
  if (ss->enabled) {
    m.destroy_fixtures(*ss);
    m.build_fixtures(id.index);
    m.bodies[ss->body].body->SetAwake(true);
  }
  m.apply_mass(m.bodies[ss->body]);
}

BodyId World::body_of(ShapeId id) const {
  const ShapeSlot* ss = impl_->shape(id);
  if (ss == nullptr) return {};
  return {ss->body, impl_->bodies[ss->body].generation};
}

std::uint64_t World::owner(ShapeId id) const {
  const ShapeSlot* ss = impl_->shape(id);
  return ss != nullptr ? ss->settings.owner : 0;
}

Aabb World::bounds(ShapeId id) const {
  const ShapeSlot* ss = impl_->shape(id);
  if (ss == nullptr) return {};
  const b2Body* b = impl_->bodies[ss->body].body;
  // A shape without fixtures has no extent, so it gets an empty box at the body's position.
  if (ss->fixtures.empty()) {
    const Vec p = from_b2(b->GetPosition());
    return {p, p};
  }
  // Exact bounds from the shape at the body's pose (the broad phase keeps fattened ones).
  b2AABB box;
  bool first = true;
  for (const b2Fixture* f : ss->fixtures) {
    b2AABB a;
    f->GetShape()->ComputeAABB(&a, b->GetTransform(), 0);
    if (first) {
      box = a;
      first = false;
    } else {
      box.Combine(a);
    }
  }
  return {from_b2(box.lowerBound), from_b2(box.upperBound)};
}

void World::step(float dt, StepEvents& out) {
  Impl& m = *impl_;
  out.clear();
  m.out = &out;
  m.world.Step(dt, velocity_iterations, position_iterations);
  m.out = nullptr;
  // Leaves from edits between steps go ahead of this step's trigger events. A body released and
  // found inside again therefore reads as leave, then enter.
  out.triggers.insert(out.triggers.end(), m.pending_leaves.begin(), m.pending_leaves.end());
  m.pending_leaves.clear();
  for (std::uint32_t t : m.triggers) m.update_trigger(t, out.triggers);
}

RayHit World::ray_cast(Vec origin, Vec direction, std::uint32_t layer_mask) const {
  const Impl& m = *impl_;
  RayHit best;
  const float len = std::hypot(direction.x, direction.y);
  // The negated test also rejects a NaN direction; the result then reports no hit.
  if (!(len > 0.0f) || m.live_bodies == 0) return best;
  const Vec dir{direction.x / len, direction.y / len};

  // Far enough to leave every shape behind: the farthest corner of the
  // bounds of the whole world.
  bool any = false;
  b2AABB all;
  for (const b2Body* b = m.world.GetBodyList(); b != nullptr; b = b->GetNext()) {
    for (const b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      const b2AABB& a = f->GetAABB(0);
      if (!any) {
        all = a;
        any = true;
      } else {
        all.Combine(a);
      }
    }
  }
  if (!any) return best;
  float reach = 0.0f;
  for (float x : {all.lowerBound.x, all.upperBound.x})
    for (float y : {all.lowerBound.y, all.upperBound.y})
      reach = std::max(reach, std::hypot(x - origin.x, y - origin.y));
  // A margin past the farthest corner, so that a shape ending exactly there is still crossed.
  reach += 1.0f;

  struct Nearest final : b2RayCastCallback {
    const Impl* impl = nullptr;
    std::uint32_t mask = all_layers;
    b2Fixture* fixture = nullptr;
    b2Vec2 point{0.0f, 0.0f};
    b2Vec2 normal{0.0f, 0.0f};
    float fraction = 1.0f;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
      // Returning -1 makes Box2D carry on as if the fixture were not there, so triggers and
      // masked-out layers do not block the ray.
      if (f->IsSensor()) return -1.0f;
      const int layer = impl->shapes[shape_index(f)].settings.layer;
      if ((mask >> layer & 1u) == 0) return -1.0f;
      fixture = f;
      point = p;
      normal = n;
      fraction = frac;
      // Returning the fraction shortens the ray to this hit. Later reports can only be nearer, so
      // the last one stored is the nearest.
      return frac;
    }
  };

  // Pieces go outward from the origin, so the first with a hit holds the nearest one and the
  // search stops.
  for (float start = 0.0f; start < reach; start += ray_piece) {
    const float end = std::min(reach, start + ray_piece);
    const b2Vec2 p1{origin.x + dir.x * start, origin.y + dir.y * start};
    const b2Vec2 p2{origin.x + dir.x * end, origin.y + dir.y * end};
    Nearest cb;
    cb.impl = &m;
    cb.mask = layer_mask;
    m.world.RayCast(&cb, p1, p2);
    if (cb.fixture == nullptr) continue;
    const std::uint32_t si = shape_index(cb.fixture);
    const ShapeSlot& ss = m.shapes[si];
    best.hit = true;
    best.point = from_b2(cb.point);
    best.normal = from_b2(cb.normal);
    // The fraction counts within the piece. With a reach of 400 and a hit at 300, the second piece
    // runs from 256 to 400 and reports 44/144, which gives 256 + 44 = 300.
    best.distance = start + cb.fraction * (end - start);
    best.shape = {si, ss.generation};
    best.body = {ss.body, m.bodies[ss.body].generation};
    best.shape_owner = ss.settings.owner;
    best.body_owner = m.bodies[ss.body].owner;
    break;
  }
  return best;
}

void World::overlap_circle(Vec centre, float radius, std::uint32_t layer_mask, std::vector<ShapeRef>& out) const {
  const Impl& m = *impl_;
  out.clear();
  // Negative and NaN radii leave `out` empty; zero is accepted.
  if (!(radius >= 0.0f)) return;
  b2CircleShape probe;
  probe.m_p = b2Vec2_zero;
  probe.m_radius = radius;
  const b2Transform at(to_b2(centre), b2Rot(0.0f));
  struct Gather final : b2QueryCallback {
    const Impl* impl = nullptr;
    std::uint32_t mask = all_layers;
    const b2CircleShape* probe = nullptr;
    const b2Transform* at = nullptr;
    std::vector<std::uint32_t> found;
    bool ReportFixture(b2Fixture* f) override {
      if (f->IsSensor()) return true;
      const std::uint32_t si = shape_index(f);
      if ((mask >> impl->shapes[si].settings.layer & 1u) == 0) return true;
      // The query box has corners the circle does not reach, and the broad phase uses fattened
      // boxes, so each candidate gets an exact test.
      if (b2TestOverlap(probe, 0, f->GetShape(), 0, *at, f->GetBody()->GetTransform())) found.push_back(si);
      return true;
    }
  } gather;
  gather.impl = &m;
  gather.mask = layer_mask;
  gather.probe = &probe;
  gather.at = &at;
  b2AABB box;
  box.lowerBound = {centre.x - radius, centre.y - radius};
  box.upperBound = {centre.x + radius, centre.y + radius};
  m.world.QueryAABB(&gather, box);
  // A polygon split into pieces may be found once per piece; after this each shape appears once,
  // in ascending index order.
  std::sort(gather.found.begin(), gather.found.end());
  gather.found.erase(std::unique(gather.found.begin(), gather.found.end()), gather.found.end());
  for (std::uint32_t si : gather.found) {
    const ShapeSlot& ss = m.shapes[si];
    out.push_back(
        {{si, ss.generation}, {ss.body, m.bodies[ss.body].generation}, ss.settings.owner, m.bodies[ss.body].owner});
  }
}

void World::moving_bodies(std::vector<Moved>& out) const {
  const Impl& m = *impl_;
  out.clear();
  for (std::uint32_t i = 0; i < m.bodies.size(); ++i) {
    const BodySlot& bs = m.bodies[i];
    // Static, sleeping and disabled bodies are skipped because the step does not move them.
    // Kinematic bodies are reported, unlike in awake_count, which counts only dynamic ones.
    if (bs.body == nullptr || bs.body->GetType() == b2_staticBody || !bs.body->IsAwake() || !bs.body->IsEnabled())
      continue;
    out.push_back({{i, bs.generation}, bs.owner, {from_b2(bs.body->GetPosition()), bs.body->GetAngle()}});
  }
}

std::size_t World::body_count() const { return impl_->live_bodies; }

std::size_t World::awake_count() const {
  std::size_t n = 0;
  for (const b2Body* b = impl_->world.GetBodyList(); b != nullptr; b = b->GetNext())
    n += b->GetType() == b2_dynamicBody && b->IsAwake() ? 1u : 0u;
  return n;
}

}  // namespace tx::phys
