// tx:: scene functions, on the engine's running World.
#include <algorithm>

#include "platform/scene.h"
#include "runtime/engine.h"
#include "runtime/types.h"

namespace tx {

namespace {

rt::World& world() { return rt::engine().world(); }
// Looks the object up again on each call, so the methods below keep no reference between calls,
// and a dead handle throws here.
rt::ObjectData& data(ObjectRef o) { return world().object_or_throw(o.handle()); }

}  // namespace

// ------------------------------------------------------------------ detail

namespace detail {

// Gives null both with no world and for a handle that names no component; the choice to throw is
// left to the caller.
Component* component_ptr(Handle h) {
  if (!rt::engine().has_world()) return nullptr;
  rt::ComponentData* cd = world().component(h);
  return cd ? cd->component.get() : nullptr;
}

// `what` ends the sentence: "object" gives "use of a destroyed or missing object".
void throw_dead(const char* what) {
  throw DeadReference(std::string("use of a destroyed or missing ") + what);
}

Handle add_component(ObjectRef o, std::type_index type, std::unique_ptr<Component> c) {
  return world().add_live(o, std::move(c), rt::find_type(type));
}

// Returns the nearest match by depth. For a root with children A and B, where A has a child C, the
// order is root, A, B, C, so a match on B wins over one on C. Without `children` the queue never
// grows past the start object.
Handle find_component(ObjectRef o, bool (*is_a)(const Component&), bool children, bool include_inactive) {
  rt::World& w = world();
  std::vector<Handle> todo{o.handle()};
  // Called only for its throw: a dead start object is an error, while dead entries met later are
  // skipped.
  w.object_or_throw(o.handle());
  // Breadth-first below the object, like a search of the hierarchy by depth.
  for (std::size_t i = 0; i < todo.size(); ++i) {
    const rt::ObjectData* d = w.object(todo[i]);
    if (!d) continue;
    // The start object is searched even when inactive. An inactive descendant is skipped before
    // its children are queued, which cuts off its whole branch.
    if (i > 0 && !include_inactive && !w.active_in_hierarchy(todo[i])) continue;
    for (Handle c : d->components) {
      const rt::ComponentData* cd = w.component(c);
      if (cd && is_a(*cd->component)) return c;
    }
    if (children) todo.insert(todo.end(), d->children.begin(), d->children.end());
  }
  return {};
}

// Looks at this object alone, in the order of its component list, and returns an empty list when
// nothing matches.
std::vector<Handle> find_components(ObjectRef o, bool (*is_a)(const Component&)) {
  std::vector<Handle> out;
  for (Handle c : data(o).components)
    if (const rt::ComponentData* cd = world().component(c); cd && is_a(*cd->component)) out.push_back(c);
  return out;
}

void destroy_component(Handle h) {
  // With no world there is nothing left to destroy, so the call does nothing instead of failing.
  if (rt::engine().has_world()) world().destroy_component(h);
}

}  // namespace detail

// ------------------------------------------------------------------ handles

bool alive(ObjectRef o) { return rt::engine().has_world() && world().object(o.handle()) != nullptr; }
bool alive(TemplateRef t) { return rt::engine().templates().valid(t); }

const std::string& TemplateRef::path() const { return rt::engine().templates().path(*this); }

const std::string& ObjectRef::name() const { return data(*this).name; }
void ObjectRef::set_name(std::string_view name) const { data(*this).name = name; }
const std::string& ObjectRef::tag() const { return data(*this).tag; }
void ObjectRef::set_tag(std::string_view tag) const { data(*this).tag = tag; }
int ObjectRef::layer() const { return data(*this).layer; }
// The tx:: is needed: inside the class, the plain name finds this member and not the free
// function.
const std::string& ObjectRef::layer_name() const { return tx::layer_name(data(*this).layer); }
void ObjectRef::set_layer(int layer) const {
  // The range matches the 32 bits of a layer mask, where layer_mask() shifts by the index. It is
  // tested before the object is looked up.
  if (layer < 0 || layer > 31) throw std::out_of_range("layer must be 0..31");
  data(*this).layer = layer;
}

bool ObjectRef::active_self() const { return data(*this).active_self; }
bool ObjectRef::active_in_hierarchy() const {
  // Called only so that a dead reference throws instead of getting an answer.
  data(*this);
  return world().active_in_hierarchy(h_);
}
void ObjectRef::set_active(bool active) const { world().set_active(*this, active); }

ObjectRef ObjectRef::parent() const {
  const Handle p = data(*this).parent;
  // A parent handle that names no object is turned into an empty reference, so callers never
  // receive a dead one.
  return world().object(p) ? ObjectRef(p) : ObjectRef();
}
void ObjectRef::set_parent(ObjectRef parent, bool keep_world) const { world().set_parent(*this, parent, keep_world); }
// Returns a copy, so the caller may reparent or destroy children while walking it.
std::vector<ObjectRef> ObjectRef::children() const {
  std::vector<ObjectRef> out;
  for (Handle h : data(*this).children) out.emplace_back(h);
  return out;
}
int ObjectRef::child_count() const { return static_cast<int>(data(*this).children.size()); }
ObjectRef ObjectRef::child(int i) const {
  const auto& kids = data(*this).children;
  if (i < 0 || static_cast<std::size_t>(i) >= kids.size()) throw std::out_of_range("child index");
  return ObjectRef(kids[static_cast<std::size_t>(i)]);
}
// Takes one path part per round: "Arm/Hand" looks for Arm here, then for Hand below it. An empty
// path gives the object itself. The first child with a matching name is followed without going
// back: if two are called Arm and only the second has a Hand, the result is empty. Inactive
// children are found too.
ObjectRef ObjectRef::find_child(std::string_view path) const {
  ObjectRef at = *this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    ObjectRef next;
    for (Handle k : data(at).children)
      if (world().object(k)->name == part) {
        next = ObjectRef(k);
        break;
      }
    // Generation 0 means that next was never assigned, so no child had this name.
    if (next.handle().generation == 0) return {};
    at = next;
  }
  return at;
}

Vec3 ObjectRef::position() const { return world().world_transform(h_).position; }
void ObjectRef::set_position(Vec3 p) const { world().set_world_position(h_, p); }
Vec3 ObjectRef::local_position() const { return data(*this).local_position; }
void ObjectRef::set_local_position(Vec3 p) const { data(*this).local_position = p; }
float ObjectRef::rotation() const { return world().world_transform(h_).rotation; }
void ObjectRef::set_rotation(float degrees) const { world().set_world_rotation(h_, degrees); }
float ObjectRef::local_rotation() const { return data(*this).local_rotation; }
void ObjectRef::set_local_rotation(float degrees) const { data(*this).local_rotation = degrees; }
Vec3 ObjectRef::local_scale() const { return data(*this).local_scale; }
void ObjectRef::set_local_scale(Vec3 s) const { data(*this).local_scale = s; }
Vec3 ObjectRef::world_scale() const { return world().world_transform(h_).scale; }

std::vector<ComponentRef> ObjectRef::components() const {
  std::vector<ComponentRef> out;
  for (Handle h : data(*this).components) out.emplace_back(h);
  return out;
}

// ------------------------------------------------------------------ queries

ObjectRef find_with_tag(std::string_view tag) {
  rt::World& w = world();
  // Objects whose tag matches but which are inactive, themselves or through a parent, are passed
  // over and the search goes on.
  for (Handle h : w.objects_in_order())
    if (const rt::ObjectData* d = w.object(h); d && d->tag == tag && w.active_in_hierarchy(h)) return ObjectRef(h);
  return {};
}

std::vector<ObjectRef> find_all_with_tag(std::string_view tag) {
  rt::World& w = world();
  std::vector<ObjectRef> out;
  for (Handle h : w.objects_in_order())
    if (const rt::ObjectData* d = w.object(h); d && d->tag == tag && w.active_in_hierarchy(h)) out.emplace_back(h);
  return out;
}

// A plain name matches an active object at any depth. With a slash, as in "Hud/Score", the first
// part must name a root and the rest is left to find_child().
ObjectRef find(std::string_view name_or_path) {
  rt::World& w = world();
  const std::size_t slash = name_or_path.find('/');
  const std::string_view first = name_or_path.substr(0, slash);
  for (Handle h : w.objects_in_order()) {
    const rt::ObjectData* d = w.object(h);
    if (!d || d->name != first) continue;
    if (slash == std::string_view::npos) {
      if (w.active_in_hierarchy(h)) return ObjectRef(h);
      continue;
    }
    if (w.object(d->parent)) continue;  // a path starts at a root
    // When the rest of the path fails under this root, the loop tries the next root of the same
    // name.
    const ObjectRef found = ObjectRef(h).find_child(name_or_path.substr(slash + 1));
    if (alive(found) && w.active_in_hierarchy(found.handle())) return found;
  }
  return {};
}

int layer_index(std::string_view name) {
  const auto& layers = rt::engine().project().layers;
  // An empty name gives -1 even if the project has a layer entry with a blank name.
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (!name.empty() && layers[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& layer_name(int layer) {
  static const std::string none;
  const auto& layers = rt::engine().project().layers;
  // set_layer() accepts up to 31 whatever the project lists, so an index past the list is normal
  // and yields the empty string.
  return layer >= 0 && static_cast<std::size_t>(layer) < layers.size() ? layers[static_cast<std::size_t>(layer)]
                                                                         : none;
}

std::uint32_t layer_mask(std::initializer_list<std::string_view> names) {
  std::uint32_t bits = 0;
  for (std::string_view n : names)
    if (const int i = layer_index(n); i >= 0) bits |= 1u << i;
  return bits;
}

// ------------------------------------------------------------------ templates

TemplateRef load_template(std::string_view path) { return rt::engine().templates().find(path); }

ObjectRef instantiate(TemplateRef t, Vec3 position) { return instantiate(t, position, ObjectRef()); }

ObjectRef instantiate(TemplateRef t, Vec3 position, ObjectRef parent) {
  // Both references are checked before anything is built, so a failed call leaves no half-made
  // object in the scene. An empty parent means none; one that is set but dead is an error.
  if (!alive(t)) detail::throw_dead("template");
  if (parent.handle().generation != 0 && !alive(parent)) detail::throw_dead("object");
  rt::World& w = world();
  const ObjectRef root = rt::engine().templates().build(w, t);
  // The parent comes first, so that `position` is a world position whatever the parent's
  // transform. The root's world rotation is set to 0, replacing whatever the template gave it.
  // wake() is last, so whatever it starts finds the object parented and placed.
  if (alive(parent)) w.set_parent(root, parent, false);
  w.set_world_position(root.handle(), position);
  w.set_world_rotation(root.handle(), 0.0f);
  w.wake(root);
  return root;
}

void destroy(ObjectRef o) {
  if (rt::engine().has_world()) world().destroy(o);
}

// ------------------------------------------------------------------ components

ComponentRef Component::ref() const { return ComponentRef(self_); }

void Component::set_enabled(bool enabled) {
  if (!rt::engine().has_world() || !world().component(self_)) {
    enabled_ = enabled;  // not in a scene (yet): just the flag
    return;
  }
  world().set_enabled(*this, enabled);
}

bool Component::active_and_enabled() const {
  const rt::ComponentData* cd = rt::engine().has_world() ? world().component(self_) : nullptr;
  // Reads the flag held in the world's record instead of working it out from enabled_ and the
  // object; it is false outside a scene.
  return cd && cd->live;
}

void Component::start_routine(Routine r) { world().start_routine(*this, std::move(r)); }

void Component::start_routine(std::string_view name) {
  // typeid(*this) gives the actual derived type, so routines registered for the script's own class
  // are found from this base method. An unregistered type ends in the same exception as an unknown
  // name.
  const detail::TypeInfo* t = rt::find_type(std::type_index(typeid(*this)));
  if (t)
    for (const auto& r : t->routines)
      if (r.name == name) {
        start_routine(r.make(*this));
        return;
      }
  throw std::invalid_argument("no routine named '" + std::string(name) + "' on " + rt::type_name(*this));
}

void Component::stop_all_routines() { world().stop_routines(self_); }

// ------------------------------------------------------------------ operations

void invoke(const Operation& op) {
  // From here on, an operation that cannot be resolved is dropped without an error: dead target,
  // no dot, unknown type or name, or no such component.
  if (!alive(op.target)) return;
  // These two act on the object itself and carry no type prefix, so they must be handled before
  // the search for a dot.
  if (op.name == "show" || op.name == "hide") {
    op.target.set_active(op.name == "show");
    return;
  }
  // "Door.open" splits into the type Door and the operation open.
  const std::size_t dot = op.name.find('.');
  if (dot == std::string::npos) return;
  const detail::TypeInfo* t = rt::find_type(std::string_view(op.name).substr(0, dot));
  if (!t) return;
  const std::string_view name = std::string_view(op.name).substr(dot + 1);
  const auto fn = std::find_if(t->ops.begin(), t->ops.end(), [&](const detail::TypeInfo::Op& o) {
    // The same name may exist with and without an int; whether op.arg is set picks between them.
    return o.name == name && o.takes_int == op.arg.has_value();
  });
  if (fn == t->ops.end()) return;
  for (Handle c : data(op.target).components) {
    rt::ComponentData* cd = world().component(c);
    if (!cd) continue;
    Component& comp = *cd->component;
    // The type must match exactly, so a component of a derived class is not called. Only the first
    // match runs, and returning at once keeps the loop off a component list that the call may have
    // changed.
    if (std::type_index(typeid(comp)) == t->type) {
      fn->call(comp, op.arg.value_or(0));
      return;
    }
  }
}

}  // namespace tx
