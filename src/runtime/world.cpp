/*
 * Keeps a scene's objects and components in handle tables and runs their lifecycle, from awake to
 * destruction, along with updates, physics events and coroutines. Activity changes go through
 * refresh_subtree, which wakes components and lets refresh call on_enable or on_disable. Starts
 * are queued for start_pending, or run just before a component's first update or contact.
 * Destroying marks and queues; end_of_frame later runs the handlers and frees the slots. Handlers
 * may change the world, so handle lists are copied or walked by index, and pointers looked up
 * again after a call.
 */
#include "runtime/world.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/clock.h"

namespace tx::rt {

namespace {

// Counter-clockwise for positive degrees with y up: (1, 0) by 90 gives (0, 1).
Vec2 rotate(Vec2 v, float degrees) {
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

float safe_div(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

}  // namespace

World::~World() {
  // Coroutine frames refer to their owners: free them first.
  for (auto& r : routines_)
    if (r->coroutine) r->coroutine.destroy();
  routines_.clear();
}

// ------------------------------------------------------------------ objects

ObjectRef World::create_object(std::string name) {
  ObjectData d;
  d.name = std::move(name);
  const Handle h = objects_.insert(std::move(d));
  object_order_.push_back(h);
  return ObjectRef(h);
}

ObjectData& World::object_or_throw(Handle h) {
  ObjectData* d = objects_.get(h);
  if (!d) detail::throw_dead("object");
  return *d;
}

// Every object up the chain must have its own flag set, so a child whose flag is true is still
// inactive under an inactive parent. A dead handle skips the loop and gives false.
bool World::active_in_hierarchy(Handle h) {
  for (ObjectData* d = objects_.get(h); d; d = objects_.get(d->parent))
    if (!d->active_self) return false;
  return objects_.get(h) != nullptr;
}

void World::preorder(Handle root, std::vector<Handle>& out) {
  const ObjectData* d = objects_.get(root);
  if (!d) return;
  out.push_back(root);
  const std::vector<Handle> kids = d->children;  // handlers may edit the tree
  for (Handle k : kids) preorder(k, out);
}

// Children keep their own flags, so reactivating a parent brings back those whose flag is still
// true. on_disable runs first, then the routines below are cancelled; reactivating does not resume
// them.
void World::set_active(ObjectRef o, bool active) {
  ObjectData& d = object_or_throw(o.handle());
  if (d.active_self == active) return;
  d.active_self = active;
  refresh_subtree(o.handle());
  if (!active) cancel_routines_of_inactive();
}

// Handles are gathered first and looked up again one by one, because awake and on_enable may
// change the tree. awaken comes before refresh, which needs awoken set to make a component live.
void World::refresh_subtree(Handle root) {
  std::vector<Handle> tree;
  preorder(root, tree);
  for (Handle h : tree) {
    ObjectData* d = objects_.get(h);
    if (!d) continue;
    const bool active = active_in_hierarchy(h);
    const std::vector<Handle> comps = d->components;
    for (Handle c : comps) {
      ComponentData* cd = components_.get(c);
      if (!cd) continue;
      if (active && !cd->awoken) awaken(c);
      refresh(c);
    }
  }
}

// awoken is set before the call so that a refresh_subtree from inside awake does not wake the
// component twice. cd is not touched after awake, which may grow the table and move it.
void World::awaken(Handle c) {
  ComponentData& cd = *components_.get(c);
  cd.awoken = true;
  queue_start(c);
  cd.component->awake();
}

void World::wake(ObjectRef root) { refresh_subtree(root.handle()); }

void World::set_parent(ObjectRef o, ObjectRef parent, bool keep_world) {
  ObjectData& d = object_or_throw(o.handle());
  if (parent.handle().generation != 0) {
    object_or_throw(parent.handle());
    // Walks from the new parent up to the root; meeting o there would close a loop, on which
    // active_in_hierarchy and world_transform might never end.
    for (Handle p = parent.handle(); p.generation != 0; p = object_or_throw(p).parent)
      if (p == o.handle()) throw std::invalid_argument("set_parent: an object cannot be its own ancestor");
  }
  // Taken before relinking, while the old parent still defines it. Without keep_world the local
  // values stay, so the object may jump in the world.
  const WorldTransform before = world_transform(o.handle());
  if (ObjectData* old = objects_.get(d.parent)) std::erase(old->children, o.handle());
  d.parent = parent.handle();
  if (ObjectData* p = objects_.get(d.parent)) p->children.push_back(o.handle());
  if (keep_world) {
    const WorldTransform pw =
        objects_.get(d.parent) ? world_transform(d.parent) : WorldTransform{};
    set_world_position(o.handle(), before.position);
    set_world_rotation(o.handle(), before.rotation);
    ObjectData& dd = object_or_throw(o.handle());
    // The old world scale over the new parent's: 6 under a parent of 2 becomes 3. A parent scale
    // of 0 gives 0.
    dd.local_scale = {safe_div(before.scale.x, pw.scale.x), safe_div(before.scale.y, pw.scale.y),
                      safe_div(before.scale.z, pw.scale.z)};
  }
  refresh_subtree(o.handle());
  cancel_routines_of_inactive();
}

// Scales, turns, then moves the local position by the parent's world values: local (1, 0) under a
// parent at (10, 0), turned 90 and scaled 2, becomes (2, 0), then (0, 2), then (10, 2). Rotations
// add and scales multiply per axis.
WorldTransform World::world_transform(Handle h) {
  const ObjectData& d = object_or_throw(h);
  if (!objects_.get(d.parent)) return {d.local_position, d.local_rotation, d.local_scale};
  const WorldTransform p = world_transform(d.parent);
  const Vec2 scaled{d.local_position.x * p.scale.x, d.local_position.y * p.scale.y};
  const Vec2 turned = rotate(scaled, p.rotation);
  return {{p.position.x + turned.x, p.position.y + turned.y, p.position.z + d.local_position.z * p.scale.z},
          p.rotation + d.local_rotation,
          {p.scale.x * d.local_scale.x, p.scale.y * d.local_scale.y, p.scale.z * d.local_scale.z}};
}

// Undoes world_transform in reverse order. Under a parent at (10, 0), turned 90 and scaled 2,
// world (10, 2) gives (0, 2), then (2, 0), then local (1, 0).
void World::set_world_position(Handle h, Vec3 pos) {
  ObjectData& d = object_or_throw(h);
  if (!objects_.get(d.parent)) {
    d.local_position = pos;
    return;
  }
  const WorldTransform p = world_transform(d.parent);
  const Vec2 back = rotate({pos.x - p.position.x, pos.y - p.position.y}, -p.rotation);
  object_or_throw(h).local_position = {safe_div(back.x, p.scale.x), safe_div(back.y, p.scale.y),
                                       safe_div(pos.z - p.position.z, p.scale.z)};
}

void World::set_world_rotation(Handle h, float degrees) {
  ObjectData& d = object_or_throw(h);
  const float parent_rotation = objects_.get(d.parent) ? world_transform(d.parent).rotation : 0.0f;
  object_or_throw(h).local_rotation = degrees - parent_rotation;
}

// ------------------------------------------------------------------ components

Handle World::add_component(ObjectRef o, std::unique_ptr<Component> c, const detail::TypeInfo* type) {
  object_or_throw(o.handle());
  Component& ref = *c;
  ComponentData cd;
  cd.component = std::move(c);
  cd.type = type;
  const Handle h = components_.insert(std::move(cd));
  // The component must know its object and handle before any handler runs; refresh and
  // start_routine read them from it.
  SceneAccess::bind(ref, o, h);
  object_or_throw(o.handle()).components.push_back(h);
  component_order_.push_back(h);
  return h;
}

// On an active object, awake and, if enabled, on_enable run before this returns. Otherwise nothing
// runs until refresh_subtree reaches the component.
Handle World::add_live(ObjectRef o, std::unique_ptr<Component> c, const detail::TypeInfo* type) {
  const Handle h = add_component(o, std::move(c), type);
  if (active_in_hierarchy(o.handle())) {
    awaken(h);
    refresh(h);
  }
  return h;
}

void World::set_enabled(Component& c, bool enabled) {
  if (c.enabled() == enabled) return;
  SceneAccess::set_enabled_flag(c, enabled);
  const Handle h = SceneAccess::self(c);
  refresh(h);
  if (enabled) queue_start(h);  // a start it may still owe
}

// Live means awoken, enabled and active in the hierarchy; a handler runs only when that changes.
// live is stored before the call, so a nested refresh does not repeat it. A gone component stays
// out for good.
void World::refresh(Handle h) {
  ComponentData* cd = components_.get(h);
  if (!cd || cd->gone) return;
  const bool live = cd->awoken && cd->component->enabled() && active_in_hierarchy(cd->component->object().handle());
  if (live == cd->live) return;
  cd->live = live;
  if (live)
    cd->component->on_enable();
  else
    cd->component->on_disable();
}

void World::ensure_started(Handle h) {
  ComponentData* cd = components_.get(h);
  if (!cd || cd->started || !cd->live) return;
  cd->started = true;  // before the call, so a start that re-enters does not repeat
  cd->component->start();
}

// The queued flag keeps a handle from entering pending_start_ twice; start_pending leaves it set
// for those it keeps.
void World::queue_start(Handle h) {
  ComponentData* cd = components_.get(h);
  if (!cd || cd->started || cd->queued) return;
  cd->queued = true;
  pending_start_.push_back(h);
}

void World::start_pending() {
  // Starts made inside a start (an object built by a start routine) join the pass.
  std::vector<Handle> keep;
  // Indexed, because a start may append to pending_start_. Entries already started by an update or
  // contact are dropped here.
  for (std::size_t i = 0; i < pending_start_.size(); ++i) {
    const Handle h = pending_start_[i];
    ComponentData* cd = components_.get(h);
    if (!cd || cd->started) continue;
    if (!cd->live) {
      keep.push_back(h);  // disabled or hidden: it starts when it is enabled
      continue;
    }
    cd->queued = false;
    ensure_started(h);
  }
  pending_start_ = std::move(keep);
}

// A live component gets its owed start first; the start may take it out of play.
template <class Fn>
void World::call_started(Handle h, Fn& fn) {
  ComponentData* cd = components_.get(h);
  if (!cd || !cd->live) return;
  ensure_started(h);
  // Looked up again, since start may grow the table and leave the old pointer dangling.
  cd = components_.get(h);
  if (cd && cd->live) fn(*cd->component);
}

template <class Fn>
void World::each_live_component_of(ObjectRef o, Fn&& fn) {
  ObjectData* d = objects_.get(o.handle());
  if (!d) return;
  const std::vector<Handle> comps = d->components;
  for (Handle h : comps) call_started(h, fn);
}

// Components made during a pass wait for the next one.
template <class Fn>
void World::for_each_started(Fn&& fn) {
  const std::size_t n = component_order_.size();
  for (std::size_t i = 0; i < n; ++i) call_started(component_order_[i], fn);
}

void World::fixed_update_all() {
  for_each_started([](Component& c) { c.fixed_update(); });
}

void World::update_all() {
  for_each_started([](Component& c) { c.update(); });
}

void World::deliver(const PhysicsEvent& e) {
  const auto send = [&](ObjectRef to, ObjectRef other, ComponentRef mine, ComponentRef theirs) {
    const Contact contact{other, theirs, mine, e.point};
    each_live_component_of(to, [&](Component& c) {
      switch (e.kind) {
        case PhysicsEvent::Kind::collision_enter: c.on_collision_enter(contact); break;
        case PhysicsEvent::Kind::trigger_enter: c.on_trigger_enter(contact); break;
        case PhysicsEvent::Kind::trigger_stay: c.on_trigger_stay(contact); break;
        case PhysicsEvent::Kind::trigger_exit: c.on_trigger_exit(contact); break;
      }
    });
  };
  send(e.a, e.b, e.a_collider, e.b_collider);
  send(e.b, e.a, e.b_collider, e.a_collider);
}

// Every live component in order, started or not: these calls owe no start.
template <class Fn>
void World::for_each_live(Fn&& fn) {
  const std::size_t n = component_order_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (ComponentData* cd = components_.get(component_order_[i]); cd && cd->live) fn(*cd->component);
}

void World::focus(bool focused) {
  for_each_live([&](Component& c) { c.on_focus(focused); });
}

void World::pause(bool paused) {
  for_each_live([&](Component& c) { c.on_pause(paused); });
}

void World::quit() {
  for_each_live([](Component& c) { c.on_quit(); });
}

// ------------------------------------------------------------------ routines

void World::start_routine(Component& owner, Routine r) {
  if (!r.valid()) return;
  if (!active_in_hierarchy(owner.object().handle())) return;  // dropped: r frees the coroutine
  auto entry = std::make_unique<RoutineEntry>();
  entry->owner = SceneAccess::self(owner);
  entry->coroutine = r.release();
  RoutineEntry& ref = *entry;
  routines_.push_back(std::move(entry));
  // The first step runs at once, up to the first suspension, so an error in it reaches the caller.
  step_routine(ref);
}

void World::step_routine(RoutineEntry& r) {
  // The entry lives in a unique_ptr, so it stays put while routines_ grows.
  Routine::promise_type& p = r.coroutine.promise();
  p.wait = Routine::Wait::none;
  r.running = true;
  r.coroutine.resume();
  r.running = false;
  if (p.error) {
    const std::exception_ptr error = p.error;
    r.cancelled = true;
    std::rethrow_exception(error);
  }
  if (r.coroutine.done()) {
    r.cancelled = true;
    return;
  }
  const Clock& c = clock();
  // The frame number keeps run_routines from resuming it again in this frame. A 0.5 second wait
  // begun at time 2.0 wakes at 2.5; other waits are due from the next frame.
  r.suspended_frame = c.frame;
  r.wake_time = p.wait == Routine::Wait::seconds ? c.time + p.wait_seconds : c.time;
}

// Marks only: the coroutine calling this may be the one stopped, and its frame must not be
// destroyed while it runs.
void World::stop_routines(Handle owner) {
  for (auto& r : routines_)
    if (r->owner == owner) r->cancelled = true;
}

// Looks at the owner's object, not its enabled flag: a disabled component on an active object
// keeps its routines.
void World::cancel_routines_of_inactive() {
  for (auto& r : routines_) {
    if (r->cancelled) continue;
    ComponentData* cd = components_.get(r->owner);
    if (!cd || !active_in_hierarchy(cd->component->object().handle())) r->cancelled = true;
  }
}

void World::run_routines() {
  const Clock& c = clock();
  // Indexed, as a routine may start others and grow the list. Those have had their first step this
  // frame, so the frame test skips them.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& r = *routines_[i];
    if (r.cancelled || r.running || r.suspended_frame >= c.frame) continue;
    if (r.wake_time > c.time + wait_tolerance) continue;
    ComponentData* cd = components_.get(r.owner);
    if (!cd || !active_in_hierarchy(cd->component->object().handle())) {
      r.cancelled = true;
      continue;
    }
    step_routine(r);
  }
  free_ended_routines();
}

// Frees what ended; a running routine is skipped, so a pass nested in one is safe.
void World::free_ended_routines() {
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) {
    if (!r->cancelled || r->running) return false;
    r->coroutine.destroy();
    return true;
  });
}

// ------------------------------------------------------------------ destruction

void World::destroy(ObjectRef o) {
  ObjectData* d = objects_.get(o.handle());
  if (!d || d->doomed) return;
  std::vector<Handle> tree;
  preorder(o.handle(), tree);
  for (Handle h : tree) {
    ObjectData* t = objects_.get(h);
    t->doomed = true;
    for (Handle c : t->components)
      if (ComponentData* cd = components_.get(c)) cd->doomed = true;
  }
  // Only the root is queued, as finalise_object_tree walks down from it. Until end_of_frame the
  // tree stays in play and still gets calls.
  doomed_objects_.push_back(o.handle());
}

void World::destroy_component(Handle h) {
  ComponentData* cd = components_.get(h);
  if (!cd || cd->doomed) return;
  cd->doomed = true;
  doomed_components_.push_back(h);
}

// The handle must be alive. gone is set first, so a refresh inside a handler cannot enable the
// component again, and live is cleared before on_disable so updates and events pass it by.
// on_destroy is owed only to a component that had its awake.
void World::leave_play(Handle c) {
  ComponentData* cd = components_.get(c);
  cd->gone = true;
  stop_routines(c);
  if (cd->live) {
    cd->live = false;
    cd->component->on_disable();
    cd = components_.get(c);
  }
  if (cd->awoken) cd->component->on_destroy();
}

void World::teardown() {
  for (Handle h : object_order_)
    if (ObjectData* d = objects_.get(h); d && !objects_.get(d->parent)) destroy(ObjectRef(h));
  end_of_frame();
}

void World::finalise_object_tree(Handle root) {
  std::vector<Handle> tree;
  preorder(root, tree);
  // Every component first leaves play, then all slots are freed.
  for (Handle h : tree) {
    ObjectData* d = objects_.get(h);
    if (!d) continue;
    const std::vector<Handle> comps = d->components;
    for (Handle c : comps) {
      ComponentData* cd = components_.get(c);
      if (!cd || cd->gone) continue;
      leave_play(c);
    }
  }
  if (ObjectData* d = objects_.get(root))
    if (ObjectData* p = objects_.get(d->parent)) std::erase(p->children, root);
  // A second pass, so that on_destroy can still reach the other objects and components of the
  // tree.
  for (Handle h : tree) {
    ObjectData* d = objects_.get(h);
    if (!d) continue;
    const std::vector<Handle> comps = d->components;
    for (Handle c : comps) components_.erase(c);
    objects_.erase(h);
  }
}

void World::end_of_frame() {
  // A nested call from a handler returns here; the outer loop picks up whatever was queued.
  if (finalising_) return;
  finalising_ = true;
  // on_destroy handlers may destroy more; keep going until nothing is left.
  while (!doomed_objects_.empty() || !doomed_components_.empty()) {
    // Emptied first, so what handlers queue meanwhile lands in the next round. Components go
    // before objects, so the tree walk no longer finds them.
    const std::vector<Handle> comps = std::exchange(doomed_components_, {});
    for (Handle c : comps) {
      ComponentData* cd = components_.get(c);
      if (!cd || cd->gone) continue;
      leave_play(c);
      cd = components_.get(c);  // the handlers may have grown the table
      if (ObjectData* d = objects_.get(cd->component->object().handle())) std::erase(d->components, c);
      components_.erase(c);
    }
    const std::vector<Handle> objs = std::exchange(doomed_objects_, {});
    for (Handle o : objs) finalise_object_tree(o);
  }
  std::erase_if(object_order_, [&](Handle h) { return objects_.get(h) == nullptr; });
  std::erase_if(component_order_, [&](Handle h) { return components_.get(h) == nullptr; });
  std::erase_if(pending_start_, [&](Handle h) { return components_.get(h) == nullptr; });
  free_ended_routines();
  finalising_ = false;
}

}  // namespace tx::rt
