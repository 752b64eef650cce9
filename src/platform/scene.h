// Scene objects, components, their lifecycle, and templates.
//
// Everything in a scene is named by a handle: a slot index and a generation.
// A handle never dangles. tx::alive(h) is the one test "absent or destroyed":
// a destroyed object stays alive until the end of the frame, then its slot's
// generation moves on and every old handle reads as dead. Using a dead handle
// (other than testing it) throws tx::DeadReference.
//
// A game component derives from tx::Component, overrides the hooks it needs,
// lists its scene-data fields in fields(), and is registered by name:
//
//   class Spinner : public tx::Component {
//    public:
//     float speed = 1.0f;
//     tx::ObjectRef target;
//     void fields(tx::Fields& f) override { f.field("speed", speed); f.field("target", target); }
//     void update() override { ... }
//     void Reset() { ... }
//   };
//   tx::register_component<Spinner>("Spinner").op("Reset", &Spinner::Reset);
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/time.h"

namespace tx {

class Component;
class ObjectRef;
template <class T> class Ref;
using ComponentRef = Ref<Component>;
namespace rt {
class SceneAccess;  // the runtime's key to the private parts below
}

// Thrown when a dead handle is used for anything but alive().
class DeadReference : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// ---------------------------------------------------------------- handles

struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0: the null handle
  friend constexpr bool operator==(Handle, Handle) = default;
};

// A component of type T (or derived from T). -> and * throw on a dead handle.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(Handle h) : h_(h) {}
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(Ref<U> other) : h_(other.handle()) {}  // NOLINT: upcasts are implicit

  Handle handle() const { return h_; }
  T* operator->() const { return &**this; }
  T& operator*() const;
  ObjectRef object() const;
  template <class U>
  friend bool operator==(Ref a, Ref<U> b) { return a.handle() == b.handle(); }

 private:
  Handle h_;
};

// A scene object. Also its transform: position, rotation and scale live here.
// Setters are const: they change the scene, not the handle.
class ObjectRef {
 public:
  ObjectRef() = default;
  explicit ObjectRef(Handle h) : h_(h) {}
  Handle handle() const { return h_; }
  friend bool operator==(ObjectRef, ObjectRef) = default;

  const std::string& name() const;
  void set_name(std::string_view name) const;
  const std::string& tag() const;
  void set_tag(std::string_view tag) const;
  int layer() const;                     // physics layer index 0..31
  const std::string& layer_name() const;
  void set_layer(int layer) const;

  bool active_self() const;
  bool active_in_hierarchy() const;
  // Hiding an object stops the routines of every component below it.
  void set_active(bool active) const;

  ObjectRef parent() const;  // null handle at the root
  // keep_world: the object keeps its world position, rotation and scale.
  void set_parent(ObjectRef parent, bool keep_world = true) const;
  std::vector<ObjectRef> children() const;  // in sibling order
  int child_count() const;
  ObjectRef child(int i) const;
  ObjectRef find_child(std::string_view path) const;  // "A/B/C" below this object

  // Transform. Rotation is about z, in degrees; world scale is the product of
  // the local scales up the parent chain.
  Vec3 position() const;
  void set_position(Vec3 p) const;
  Vec3 local_position() const;
  void set_local_position(Vec3 p) const;
  float rotation() const;
  void set_rotation(float degrees) const;
  float local_rotation() const;
  void set_local_rotation(float degrees) const;
  Vec3 local_scale() const;
  void set_local_scale(Vec3 s) const;
  Vec3 world_scale() const;

  // Components. get/get_in_children return a null Ref when there is none.
  // get_in_children searches the object itself first, then below it by depth,
  // passing over inactive children unless include_inactive.
  template <class T> Ref<T> add() const;
  template <class T> Ref<T> get() const;
  template <class T> Ref<T> get_in_children(bool include_inactive = false) const;
  template <class T> std::vector<Ref<T>> get_all() const;
  std::vector<ComponentRef> components() const;

 private:
  Handle h_;
};

// A template: a resource found by path, instantiated into the scene.
class TemplateRef {
 public:
  TemplateRef() = default;
  explicit TemplateRef(Handle h) : h_(h) {}
  Handle handle() const { return h_; }
  friend bool operator==(TemplateRef, TemplateRef) = default;
  const std::string& path() const;

 private:
  Handle h_;
};

bool alive(ObjectRef o);
bool alive(TemplateRef t);
template <class T> bool alive(Ref<T> c);

// ---------------------------------------------------------------- scene queries

// The first active object with this tag, in scene order; null if none.
ObjectRef find_with_tag(std::string_view tag);
// Every active object with this tag, in scene order.
std::vector<ObjectRef> find_all_with_tag(std::string_view tag);
// An active object by name, or by path from a root ("Canvas/Panel/Title").
ObjectRef find(std::string_view name_or_path);

// The physics layer table of the project.
int layer_index(std::string_view name);  // -1 if there is no such layer
const std::string& layer_name(int layer);
std::uint32_t layer_mask(std::initializer_list<std::string_view> names);

// ---------------------------------------------------------------- templates

// The template at a resource path ("Balls/Type-0/2_Ball"); null if none.
TemplateRef load_template(std::string_view path);
// A new object tree from the template at a world position, with no rotation.
// Start-up routines of its active components run before this returns; start
// routines run before their first frame step.
ObjectRef instantiate(TemplateRef t, Vec3 position);
ObjectRef instantiate(TemplateRef t, Vec3 position, ObjectRef parent);

// Destruction takes effect at the end of the frame; until then the object and
// its components stay alive and keep receiving calls.
void destroy(ObjectRef o);
template <class T> void destroy(Ref<T> c);

// ---------------------------------------------------------------- components

// A physical contact or a trigger overlap, as the receiving component sees it.
struct Contact {
  ObjectRef other;           // the object of the other collider
  ComponentRef other_collider;
  ComponentRef collider;     // this side's collider
  Vec2 point;                // a contact point (triggers: the other's position)
};

// Lifecycle, in scene order within each phase:
//   awake        once, when the object is first active (scene start: all
//                awakes run before any start); for an instantiated object,
//                inside instantiate(). Runs even if the component is disabled.
//   start        once, before the first update/fixed_update/event, and only
//                while enabled on an active object.
//   fixed_update every physics step, before the step is simulated.
//   on_collision_enter / on_trigger_*   after the physics step.
//   update       every frame.
//   on_focus / on_pause   application focus and pause changes.
//   on_enable / on_disable   when the component starts or stops being enabled
//                on an active object (after awake; before destruction).
//   on_destroy   at the end of the frame that destroyed it.
//   on_quit      once, when the application ends (the window closes,
//                tx::scenes::quit() was called, a headless run is over), in
//                scene order, before the scene is taken down (on_disable,
//                on_destroy). The last chance to write what must not be lost.
// A disabled component, or one on an inactive object, gets only awake,
// on_enable/on_disable and on_destroy.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixed_update() {}
  virtual void on_collision_enter(const Contact&) {}
  virtual void on_trigger_enter(const Contact&) {}
  virtual void on_trigger_stay(const Contact&) {}
  virtual void on_trigger_exit(const Contact&) {}
  virtual void on_focus(bool /*focused*/) {}
  virtual void on_pause(bool /*paused*/) {}
  virtual void on_quit() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}

  // The scene-data fields of this component, by name (see Fields).
  virtual void fields(class Fields&) {}

  ObjectRef object() const { return object_; }
  ComponentRef ref() const;
  template <class T> Ref<T> get() const { return object_.get<T>(); }

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool active_and_enabled() const;

  // Runs the routine's first step now; ignored if the object is inactive.
  void start_routine(Routine r);
  // A routine registered for this component's type (ComponentType::routine).
  void start_routine(std::string_view name);
  void stop_all_routines();

 private:
  friend class rt::SceneAccess;
  ObjectRef object_;
  Handle self_;
  bool enabled_ = true;
};

// ---------------------------------------------------------------- scene data

// An operation named in scene data, as buttons call them: "show" or "hide"
// on the target object itself, or "Type.Operation" on its component of that
// registered type, with an optional integer argument.
struct Operation {
  ObjectRef target;
  std::string name;
  std::optional<int> arg;
};
// Calls it; does nothing when the target is dead or lacks the component.
void invoke(const Operation& op);

struct LayerMask {
  std::uint32_t bits = 0;
  bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
};

// The fields a component exposes to scene files. The loader calls fields()
// once per component; each call binds a name to a member. A field missing
// from the data keeps its value; a name in the data that no call binds is an
// error. Object references are written as names or paths; component
// references as {"object": name, "component": type} or a bare object name
// (the first component of that type on it); templates as resource paths;
// layer masks as lists of layer names.
class Fields {
 public:
  virtual ~Fields() = default;
  virtual void field(std::string_view name, bool& v) = 0;
  virtual void field(std::string_view name, int& v) = 0;
  virtual void field(std::string_view name, float& v) = 0;
  virtual void field(std::string_view name, std::string& v) = 0;
  virtual void field(std::string_view name, Vec2& v) = 0;
  virtual void field(std::string_view name, Vec3& v) = 0;
  virtual void field(std::string_view name, Color& v) = 0;
  virtual void field(std::string_view name, LayerMask& v) = 0;
  virtual void field(std::string_view name, ObjectRef& v) = 0;
  virtual void field(std::string_view name, TemplateRef& v) = 0;
  virtual void field(std::string_view name, std::vector<int>& v) = 0;
  virtual void field(std::string_view name, std::vector<float>& v) = 0;
  virtual void field(std::string_view name, std::vector<std::string>& v) = 0;
  virtual void field(std::string_view name, std::vector<Vec3>& v) = 0;
  virtual void field(std::string_view name, std::vector<ObjectRef>& v) = 0;
  virtual void field(std::string_view name, std::vector<TemplateRef>& v) = 0;
  // Written as [{"object": name, "op": "Type.Operation" | "show" | "hide", "arg": n}].
  virtual void field(std::string_view name, std::vector<Operation>& v) = 0;

  template <class T> void field(std::string_view name, Ref<T>& v);
  template <class T> void field(std::string_view name, std::vector<Ref<T>>& v);
  // An enumeration written as one of the given names.
  template <class E> void choice(std::string_view name, E& v,
                                 std::initializer_list<std::pair<std::string_view, E>> names);

 protected:
  using IsA = bool (*)(const Component&);
  virtual void component_field(std::string_view name, Handle& v, IsA is_a, std::type_index type) = 0;
  virtual void component_list_field(std::string_view name, std::vector<Handle>& v, IsA is_a,
                                    std::type_index type) = 0;
  virtual void choice_field(std::string_view name, std::size_t& index,
                            std::span<const std::string_view> names) = 0;
};

// ---------------------------------------------------------------- type registry

namespace detail {
struct TypeInfo {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> make;
  struct Op {
    std::string name;
    bool takes_int;
    std::function<void(Component&, int)> call;
  };
  std::vector<Op> ops;
  struct NamedRoutine {
    std::string name;
    std::function<Routine(Component&)> make;
  };
  std::vector<NamedRoutine> routines;
};
// Registers (or returns the earlier registration of) a type under a name.
TypeInfo& register_type(std::string_view name, std::type_index type,
                        std::function<std::unique_ptr<Component>()> make);
}  // namespace detail

// Adds to a registered type the operations buttons may call and the routines
// components may start by name.
template <class T>
class ComponentType {
 public:
  explicit ComponentType(detail::TypeInfo& info) : info_(&info) {}

  ComponentType& op(std::string_view name, void (T::*fn)()) {
    info_->ops.push_back({std::string(name), false, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  ComponentType& op(std::string_view name, void (T::*fn)(int)) {
    info_->ops.push_back({std::string(name), true, [fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a); }});
    return *this;
  }
  // Class-level operations, called through any component of the type.
  ComponentType& op(std::string_view name, void (*fn)()) {
    info_->ops.push_back({std::string(name), false, [fn](Component&, int) { fn(); }});
    return *this;
  }
  ComponentType& op(std::string_view name, void (*fn)(int)) {
    info_->ops.push_back({std::string(name), true, [fn](Component&, int a) { fn(a); }});
    return *this;
  }
  ComponentType& routine(std::string_view name, Routine (T::*fn)()) {
    info_->routines.push_back({std::string(name), [fn](Component& c) { return (static_cast<T&>(c).*fn)(); }});
    return *this;
  }

 private:
  detail::TypeInfo* info_;
};

// Makes a component type known to scene files by name. Registering the same
// type again returns its registration, so registration may be repeated.
template <class T>
ComponentType<T> register_component(std::string_view name) {
  static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
  return ComponentType<T>(detail::register_type(name, typeid(T), [] { return std::make_unique<T>(); }));
}

// ---------------------------------------------------------------- inline parts

namespace detail {
Component* component_ptr(Handle h);  // null when dead
[[noreturn]] void throw_dead(const char* what);
Handle add_component(ObjectRef o, std::type_index type, std::unique_ptr<Component> c);
// The first component on o (or below it) for which is_a holds; null if none.
Handle find_component(ObjectRef o, bool (*is_a)(const Component&), bool children, bool include_inactive);
std::vector<Handle> find_components(ObjectRef o, bool (*is_a)(const Component&));
void destroy_component(Handle h);
template <class T>
bool is_a(const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }
}  // namespace detail

template <class T>
bool alive(Ref<T> c) { return detail::component_ptr(c.handle()) != nullptr; }

template <class T>
T& Ref<T>::operator*() const {
  Component* c = detail::component_ptr(h_);
  if (!c) detail::throw_dead("component");
  return static_cast<T&>(*c);  // a Ref<T> is only ever made for a T
}

template <class T>
ObjectRef Ref<T>::object() const { return (**this).object(); }

template <class T>
Ref<T> ObjectRef::add() const {
  return Ref<T>(detail::add_component(*this, typeid(T), std::make_unique<T>()));
}
template <class T>
Ref<T> ObjectRef::get() const {
  return Ref<T>(detail::find_component(*this, &detail::is_a<T>, false, true));
}
template <class T>
Ref<T> ObjectRef::get_in_children(bool include_inactive) const {
  return Ref<T>(detail::find_component(*this, &detail::is_a<T>, true, include_inactive));
}
template <class T>
std::vector<Ref<T>> ObjectRef::get_all() const {
  std::vector<Ref<T>> out;
  for (Handle h : detail::find_components(*this, &detail::is_a<T>)) out.emplace_back(h);
  return out;
}

template <class T>
void destroy(Ref<T> c) { detail::destroy_component(c.handle()); }

template <class T>
void Fields::field(std::string_view name, Ref<T>& v) {
  Handle h = v.handle();
  component_field(name, h, &detail::is_a<T>, typeid(T));
  v = Ref<T>(h);
}
template <class T>
void Fields::field(std::string_view name, std::vector<Ref<T>>& v) {
  std::vector<Handle> hs;
  for (const auto& r : v) hs.push_back(r.handle());
  component_list_field(name, hs, &detail::is_a<T>, typeid(T));
  v.clear();
  for (Handle h : hs) v.emplace_back(h);
}
template <class E>
void Fields::choice(std::string_view name, E& v, std::initializer_list<std::pair<std::string_view, E>> names) {
  std::vector<std::string_view> labels;
  std::size_t index = names.size();
  for (const auto& [label, value] : names) {
    if (value == v) index = labels.size();
    labels.push_back(label);
  }
  choice_field(name, index, labels);
  if (index < names.size()) v = names.begin()[index].second;
}

}  // namespace tx
