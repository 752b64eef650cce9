// Shared set-up for the runtime tests: a project in code, a probe component
// that logs its calls, and a physics stand-in that reports scripted events.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene.h"
#include "platform/time.h"
#include "runtime/clock.h"
#include "runtime/engine.h"

namespace fixture {

inline std::vector<std::string>& log() {
  static std::vector<std::string> entries;
  return entries;
}

// Logs "<name>.<hook>" for every lifecycle call it gets.
class Probe : public tx::Component {
 public:
  std::string name;
  void fields(tx::Fields& f) override { f.field("name", name); }
  void awake() override { note("awake"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void fixed_update() override { note("fixed"); }
  void on_collision_enter(const tx::Contact& c) override { note("hit:" + c.other.name()); }
  void on_trigger_stay(const tx::Contact& c) override { note("stay:" + c.other.name()); }
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }
  void on_focus(bool f) override { note(f ? "focus" : "blur"); }
  void on_quit() override { note("quit"); }

  void note(const std::string& what) const { log().push_back(name + "." + what); }
};

// Physics that reports, at each step, whatever the test scripted for it.
class ScriptedPhysics : public tx::rt::PhysicsWorld {
 public:
  static inline std::function<void(int step, std::vector<tx::rt::PhysicsEvent>&)> script;
  static inline int steps = 0;
  void step(float, std::vector<tx::rt::PhysicsEvent>& events) override {
    ++steps;
    if (script) script(steps, events);
  }
};

inline void use_project(std::vector<std::string> layers = {"Default", "Balls", "Doors"}) {
  tx::register_component<Probe>("Probe");
  tx::rt::install_physics({[](const nlohmann::json&) -> std::unique_ptr<tx::rt::PhysicsWorld> {
                             return std::make_unique<ScriptedPhysics>();
                           },
                           nullptr});
  tx::rt::Project p;
  p.layers = std::move(layers);
  tx::rt::engine().set_project(p);
  tx::rt::Clock& c = tx::rt::clock();
  c.frame = 0;
  c.time = 0.0;
  c.fixed_dt = 0.02f;
}

inline void run_scene(const nlohmann::json& scene) { tx::rt::engine().start_scene_json(scene, "test.json"); }

inline void frames(int n, double dt = 1.0 / 60) {
  for (int i = 0; i < n; ++i) tx::rt::engine().frame(dt);
}

// A probe object: {"name": n, "components": [{"type": "Probe", "name": n}]} plus extras.
inline nlohmann::json probe(const std::string& n, nlohmann::json extra = nlohmann::json::object()) {
  nlohmann::json o = {{"name", n}, {"components", {{{"type", "Probe"}, {"name", n}}}}};
  for (auto& [k, v] : extra.items()) o[k] = v;
  return o;
}

inline std::size_t index_of(const std::string& entry) {
  const auto& l = log();
  for (std::size_t i = 0; i < l.size(); ++i)
    if (l[i] == entry) return i;
  ADD_FAILURE() << "no log entry " << entry;
  return l.size();
}

inline int count_of(const std::string& entry) {
  return static_cast<int>(std::count(log().begin(), log().end(), entry));
}

}  // namespace fixture
