// The runtime as a host drives it: a project of scenes and templates, the
// running scene, and the frame loop.
//
//   tx::rt::Engine& e = tx::rt::engine();
//   e.load_project("data/project.json");   // throws DataError
//   e.start_scene(0);
//   while (!e.quit_requested()) { e.input().set_touches(...); e.frame(1.0 / 60); }
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input.h"
#include "platform/scenes.h"
#include "runtime/physics_world.h"
#include "runtime/templates.h"
#include "runtime/world.h"

namespace tx::scenes {
struct Loading::State {
  int index = -1;
  std::int64_t requested_frame = 0;
  std::size_t units_done = 0;
  std::size_t units_total = 0;  // of work; 0 until the scene file is read and planned
  bool ready = false;           // all prepared; the swap ends the next frame
  bool done = false;            // swapped in
};
}  // namespace tx::scenes

namespace tx::rt {

// One clear line: the file, the item, what is wrong.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Touches and pointer of the current frame, in reference-canvas pixels.
class Input {
 public:
  // The host's touches for the coming frame (deltas already worked out).
  void set_touches(std::vector<Touch> touches);
  void set_pointer(Vec2 p) { pointer_ = p; }
  const std::vector<Touch>& touches() const { return touches_; }
  Vec2 pointer() const { return pointer_; }

 private:
  std::vector<Touch> touches_;
  Vec2 pointer_;
};

// A host's part in an asynchronous scene load. When the scene file has been
// read and planned, the hook is asked for its work items; they are counted in
// the load's progress and run, a few per frame, after the new scene has been
// built aside (so they can look at its objects) and before it is swapped in.
struct LoadPlan {
  int build_index = -1;
  const Blueprint& scene;
  Templates& templates;
  int budget = 1;  // work units per frame
};
struct IncomingScene {
  World& world;  // built, bound, not yet running: no lifecycle has run
  const Blueprint& scene;
  const std::vector<ObjectRef>& objects;  // the object made for each plan of `scene`
  Templates& templates;
};
struct LoadItem {
  std::string label;  // names the item in an error message
  std::function<void(const IncomingScene&)> run;
  // Work units, counted in the progress and against the frame's budget; an
  // item of a whole budget has a frame to itself.
  int cost = 1;
};
using LoadHook = std::function<std::vector<LoadItem>(const LoadPlan&)>;

struct Project {
  std::filesystem::path root;          // folder the project file lives in
  std::vector<std::filesystem::path> scenes;  // by build index
  std::vector<std::string> layers{"Default"};  // by layer index
  nlohmann::json physics = nlohmann::json::object();
  float fixed_dt = 0.02f;
  int max_physics_steps = 8;           // per frame; older time is dropped
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Reads the project file and the template files it names.
  void load_project(const std::filesystem::path& file);
  // A project built in code (tests): layers and templates given directly.
  void set_project(Project p);
  const Project& project() const { return project_; }
  Templates& templates() { return templates_; }

  // Replaces the running scene now: builds it, runs every start-up routine.
  void start_scene(int build_index);
  void start_scene_file(const std::filesystem::path& file);
  void start_scene_json(const nlohmann::json& scene, const std::string& source);
  int scene_index() const { return scene_index_; }

  // Asks for a scene switch, done over the following frames: at the end of
  // each frame a slice of at most load_budget() units of work (read the file,
  // parse it, plan it, check each template of the project, make and bind each
  // object aside, then the host's items). When all is ready, the swap ends the
  // next frame. A fault stops the load (it throws DataError at that frame's
  // end) and leaves the running scene as it was.
  using PendingLoad = scenes::Loading::State;
  std::shared_ptr<PendingLoad> request_scene(int build_index);
  void set_load_hook(LoadHook hook) { load_hook_ = std::move(hook); }
  // Work units per frame (an item of the runtime's is one unit); a count, not
  // a time, so runs repeat exactly.
  void set_load_budget(int items_per_frame) { load_budget_ = std::max(1, items_per_frame); }
  int load_budget() const { return load_budget_; }

  // One frame of dt seconds: start routines, physics steps and their events,
  // frame steps, tweens, stepped routines, then the frame's destructions.
  void frame(double dt);
  int physics_steps_last_frame() const { return steps_last_frame_; }
  // First contacts and trigger enters delivered since the run began.
  std::int64_t contacts_delivered() const { return contacts_; }

  void focus(bool focused);
  void pause(bool paused);
  // The application ends: every live component's on_quit in scene order, then
  // the running scene is taken out of play (on_disable, on_destroy) and freed.
  // Hosts call it once, at the end of their run.
  void shutdown();
  void request_quit() { quit_ = true; }
  bool quit_requested() const { return quit_; }

  World& world();
  bool has_world() const { return world_ != nullptr; }
  PhysicsWorld* physics_world_ptr() { return physics_.get(); }
  Input& input() { return input_; }

 private:
  struct Load;
  const std::filesystem::path& scene_file(int build_index) const;  // throws for an index out of range
  void build_scene(const nlohmann::json& scene, const std::string& source, int index);
  float scene_fixed_dt(const nlohmann::json& scene, const std::string& source) const;
  // Closes the running scene and puts a built one in its place, not yet woken.
  void install_scene(std::unique_ptr<World> fresh, float fixed_dt, int index);
  void wake_roots(const std::vector<ObjectRef>& roots);
  void advance_load();
  int load_item(Load& l);
  int next_load_cost(const Load& l) const;
  void activate_load();
  void close_scene();
  void physics_step();

  Project project_;
  Templates templates_;
  Input input_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<World> world_;
  std::vector<PhysicsEvent> events_;
  std::unique_ptr<Load> load_;
  LoadHook load_hook_;
  int load_budget_ = 12;
  double accumulator_ = 0.0;
  int steps_last_frame_ = 0;
  std::int64_t contacts_ = 0;
  int scene_index_ = -1;
  bool quit_ = false;
};

Engine& engine();

}  // namespace tx::rt
