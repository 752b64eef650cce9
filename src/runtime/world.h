// The scene store: slots of objects and components, hierarchy, lifecycle,
// stepped routines and end-of-frame destruction. One World per scene run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "runtime/physics_world.h"

namespace tx::rt {

struct ObjectData {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active_self = true;
  bool doomed = false;  // destroyed this frame; still alive until the frame ends
  Handle parent;
  std::vector<Handle> children;
  std::vector<Handle> components;
  Vec3 local_position;
  float local_rotation = 0.0f;
  Vec3 local_scale{1.0f, 1.0f, 1.0f};
};

struct ComponentData {
  std::unique_ptr<Component> component;
  const detail::TypeInfo* type = nullptr;  // null for unregistered types
  bool awoken = false;
  bool started = false;
  bool live = false;  // awoken, enabled and on an active object: gets the calls
  bool doomed = false;
  bool gone = false;  // being freed at the end of the frame
  bool queued = false;  // in the list of starts still owed
};

// Slots with generations; a freed slot's generation moves on so old handles die.
template <class T>
class SlotTable {
 public:
  Handle insert(T value) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.value = std::move(value);
    s.used = true;
    return {index, s.generation};
  }
  T* get(Handle h) {
    if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return s.used && s.generation == h.generation ? &s.value : nullptr;
  }
  void erase(Handle h) {
    if (!get(h)) return;
    Slot& s = slots_[h.index];
    T old = std::move(s.value);  // destroyed after the slot is consistent again
    s.value = T{};
    s.used = false;
    s.generation = s.generation == UINT32_MAX ? 1 : s.generation + 1;
    free_.push_back(h.index);
  }

 private:
  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool used = false;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

struct WorldTransform {
  Vec3 position;
  float rotation = 0.0f;
  Vec3 scale{1.0f, 1.0f, 1.0f};
};

class World {
 public:
  World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  // ---- objects
  ObjectRef create_object(std::string name);  // a root; no lifecycle yet
  ObjectData* object(Handle h) { return objects_.get(h); }
  ObjectData& object_or_throw(Handle h);
  bool active_in_hierarchy(Handle h);
  void set_active(ObjectRef o, bool active);
  void set_parent(ObjectRef o, ObjectRef parent, bool keep_world);
  WorldTransform world_transform(Handle h);
  void set_world_position(Handle h, Vec3 p);
  void set_world_rotation(Handle h, float degrees);
  const std::vector<Handle>& objects_in_order() const { return object_order_; }

  // ---- components
  ComponentData* component(Handle h) { return components_.get(h); }
  // Adds without lifecycle; wake() or add_live() brings it to life.
  Handle add_component(ObjectRef o, std::unique_ptr<Component> c, const detail::TypeInfo* type);
  // Adds during play: awake and enable at once if the object is active.
  Handle add_live(ObjectRef o, std::unique_ptr<Component> c, const detail::TypeInfo* type);
  void set_enabled(Component& c, bool enabled);

  // Awake (and enable) every component of the subtree that is active and not
  // awake yet, in preorder. Used when a scene or template has been built.
  void wake(ObjectRef root);

  // ---- destruction at the end of the frame
  void destroy(ObjectRef o);
  void destroy_component(Handle h);
  void end_of_frame();
  // Takes every object out of play (on_disable, on_destroy) and frees it.
  void teardown();

  // ---- frame phases
  void start_pending();
  void fixed_update_all();
  void update_all();
  void deliver(const PhysicsEvent& e);
  void focus(bool focused);
  void pause(bool paused);
  void quit();

  // ---- routines
  void start_routine(Component& owner, Routine r);
  void stop_routines(Handle owner);
  void run_routines();

 private:
  template <class Fn> void for_each_started(Fn&& fn);
  template <class Fn> void for_each_live(Fn&& fn);
  template <class Fn> void call_started(Handle c, Fn& fn);
  struct RoutineEntry {
    Handle owner;  // component
    Routine::Handle coroutine;
    std::int64_t suspended_frame = 0;
    double wake_time = 0.0;
    bool cancelled = false;
    bool running = false;
  };

  void refresh(Handle c);        // fires on_enable/on_disable on a change of `live`
  void refresh_subtree(Handle o);  // awake + refresh after activation changes
  void awaken(Handle c);  // its start-up routine, once; from then it owes a start
  void ensure_started(Handle c);
  void queue_start(Handle c);
  void step_routine(RoutineEntry& r);
  void cancel_routines_of_inactive();
  void free_ended_routines();
  void preorder(Handle root, std::vector<Handle>& out);
  void finalise_object_tree(Handle root);
  void leave_play(Handle c);
  template <class Fn> void each_live_component_of(ObjectRef o, Fn&& fn);

  SlotTable<ObjectData> objects_;
  SlotTable<ComponentData> components_;
  std::vector<Handle> object_order_;     // creation order: "scene order"
  std::vector<Handle> component_order_;  // creation order: the order of calls
  std::vector<Handle> pending_start_;
  std::vector<Handle> doomed_objects_;
  std::vector<Handle> doomed_components_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  bool finalising_ = false;
};

// The runtime's access to Component's private parts.
class SceneAccess {
 public:
  static void bind(Component& c, ObjectRef o, Handle self) {
    c.object_ = o;
    c.self_ = self;
  }
  static Handle self(const Component& c) { return c.self_; }
  static void set_enabled_flag(Component& c, bool e) { c.enabled_ = e; }
};

}  // namespace tx::rt
