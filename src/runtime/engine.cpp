/*
 * Drives the running scene: it reads the project, builds a World from scene data and advances it
 * frame by frame. A scene comes either at once through build_scene or spread over frames through
 * request_scene, advance_load and activate_load; both ways build a separate World, then meet in
 * install_scene and wake_roots. Clock and physics backend are function-level statics, and the tx::
 * functions at the end read the same clock and engine. Scenes started by build index need a
 * project set first.
 */
#include "runtime/engine.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/time.h"
#include "runtime/clock.h"
#include "runtime/physics/scene_physics.h"
#include "runtime/tween_runner.h"
#include "runtime/types.h"

namespace tx::rt {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

PhysicsBackend& backend() {
  // Created on first use, so a backend can be installed before the engine itself exists.
  static PhysicsBackend b;
  return b;
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataError(file.string() + ": cannot be read");
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A read error halfway would otherwise pass as a shorter file.
  if (in.bad()) throw DataError(file.string() + ": cannot be read");
  return text;
}

json parse_json(const std::string& text, const fs::path& file) {
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    // nlohmann's message carries the line and column; keep only that part.
    std::string what = e.what();
    if (const std::size_t at = what.find("at line"); at != std::string::npos) what = what.substr(at);
    throw DataError(file.string() + ": malformed JSON " + what);
  }
}

json read_json(const fs::path& file) { return parse_json(read_text(file), file); }

// An unknown key is an error, so a misspelt setting cannot silently fall back to its default.
void check_keys(const json& j, const std::set<std::string>& keys, const std::string& where) {
  for (const auto& [key, value] : j.items())
    if (!keys.contains(key)) throw DataError(where + ": unknown key '" + key + "'");
}

std::int64_t local_wall_clock() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  // Nanoseconds become 100 ns ticks, then the zone offset in seconds is added: one hour east of
  // UTC adds 3600 * 10,000,000 ticks.
  return unix_epoch_ticks + since / 100 + static_cast<std::int64_t>(local.tm_gmtoff) * ticks_per_second;
}

}  // namespace

Clock& clock() {
  static Clock c{.wall_clock = local_wall_clock};
  return c;
}

void install_physics(PhysicsBackend b) {
  backend() = b;
  // The backend brings its own component types, which must be registered before a scene that names
  // them is built.
  if (b.register_types) b.register_types();
}

PhysicsWorld* physics_world() { return engine().physics_world_ptr(); }

void Input::set_touches(std::vector<Touch> touches) {
  touches_ = std::move(touches);
  // With no touches the pointer keeps its last place; with several, the last in the list sets it.
  if (!touches_.empty()) pointer_ = touches_.back().position;
}

Engine& engine() {
  static Engine e;
  return e;
}

// Box2D physics unless a test installs a stand-in.
Engine::Engine() {
  register_builtin_types();
  if (!backend().make_world) install_physics(box2d_physics());
}

// No hooks at exit: statics they might use may already be gone. Hosts call
// shutdown() to take the scene out of play in good order.
Engine::~Engine() = default;

void Engine::shutdown() {
  // The quit hooks run first, while the scene is still whole.
  if (world_) world_->quit();
  close_scene();
}

World& Engine::world() {
  if (!world_) throw std::logic_error("no scene is running");
  return *world_;
}

void Engine::set_project(Project p) {
  // The old scene goes before its project and templates are replaced.
  close_scene();
  project_ = std::move(p);
  templates_.clear();
}

void Engine::load_project(const fs::path& file) {
  const json j = read_json(file);
  const std::string where = file.string();
  if (!j.is_object()) throw DataError(where + ": expected an object");
  check_keys(j, {"scenes", "layers", "templates", "physics", "fixed_dt", "max_physics_steps"}, where);
  Project p;
  p.root = file.parent_path();
  p.layers = {"Default"};
  try {
    if (j.contains("layers")) p.layers = j.at("layers").get<std::vector<std::string>>();
    if (p.layers.size() > 32) throw DataError(where + ": layers: at most 32");
    for (const std::string& s : j.value("scenes", std::vector<std::string>{})) p.scenes.push_back(p.root / s);
    if (j.contains("physics")) p.physics = j.at("physics");
    // Both numbers are read in wide types and checked before narrowing, so a step count of
    // 4294967297 is refused instead of wrapping to 1.
    const double fixed_dt = j.value("fixed_dt", static_cast<double>(p.fixed_dt));
    const std::int64_t max_steps = j.value("max_physics_steps", std::int64_t{p.max_physics_steps});
    if (!(fixed_dt > 0.0) || fixed_dt > 1.0 || max_steps < 1 || max_steps > 1000)
      throw DataError(where + ": fixed_dt must be above 0 and at most 1, max_physics_steps 1 to 1000");
    p.fixed_dt = static_cast<float>(fixed_dt);
    p.max_physics_steps = static_cast<int>(max_steps);
  } catch (const json::exception&) {
    throw DataError(where + ": scenes, layers and templates are lists of texts; fixed_dt and max_physics_steps numbers");
  }
  if (!p.physics.is_object()) throw DataError(where + ": physics: expected an object");
  // Must come before the templates are added below, because set_project clears them.
  set_project(p);
  // Template files: listed files, or every .json below a listed folder, sorted.
  std::vector<fs::path> files;
  if (j.contains("templates")) {
    if (!j["templates"].is_array()) throw DataError(where + ": templates: expected a list");
    for (const json& t : j["templates"]) {
      if (!t.is_string()) throw DataError(where + ": templates: expected a list of texts");
      const fs::path at = p.root / t.get<std::string>();
      std::error_code ec;
      // With an error code a missing path does not throw here; it counts as a file and read_json
      // reports it by name.
      if (fs::is_directory(at, ec)) {
        std::vector<fs::path> found;
        for (const auto& e : fs::recursive_directory_iterator(at, ec))
          if (e.is_regular_file() && e.path().extension() == ".json") found.push_back(e.path());
        // Directory order is unspecified, so sorting gives the same load order on every machine.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
      } else {
        files.push_back(at);
      }
    }
  }
  for (const fs::path& f : files) templates_.add_file(read_json(f), f.string());
}

const fs::path& Engine::scene_file(int build_index) const {
  if (build_index < 0 || static_cast<std::size_t>(build_index) >= project_.scenes.size())
    throw DataError("no scene with build index " + std::to_string(build_index) + " (the project has " +
                    std::to_string(project_.scenes.size()) + ")");
  return project_.scenes[static_cast<std::size_t>(build_index)];
}

void Engine::start_scene(int build_index) {
  const fs::path& file = scene_file(build_index);
  build_scene(read_json(file), file.string(), build_index);
}

// Scenes that do not come from the project's list carry the index -1.
void Engine::start_scene_file(const fs::path& file) { build_scene(read_json(file), file.string(), -1); }

void Engine::start_scene_json(const json& scene, const std::string& source) { build_scene(scene, source, -1); }

void Engine::close_scene() {
  // Teardown runs while world_ and physics_ are still set, so code called from it can still reach
  // them through the engine.
  if (world_) world_->teardown();
  world_.reset();
  physics_.reset();
  tweens().clear();
  events_.clear();
  // A load still under way is dropped too, which is why activate_load takes its own out first.
  load_.reset();
  accumulator_ = 0.0;
}

float Engine::scene_fixed_dt(const json& scene, const std::string& source) const {
  if (!scene.is_object()) throw DataError(source + ": expected an object with \"objects\"");
  check_keys(scene, {"objects", "fixed_dt"}, source);
  // The project's step length holds unless the scene gives its own.
  float fixed_dt = project_.fixed_dt;
  if (scene.contains("fixed_dt")) {
    if (!scene["fixed_dt"].is_number() || !(scene["fixed_dt"].get<double>() > 0.0) || scene["fixed_dt"].get<double>() > 1.0)
      throw DataError(source + ": fixed_dt: expected a number above 0 and at most 1");
    fixed_dt = static_cast<float>(scene["fixed_dt"].get<double>());
  }
  return fixed_dt;
}

void Engine::build_scene(const json& scene, const std::string& source, int index) {
  const float fixed_dt = scene_fixed_dt(scene, source);
  const Blueprint b = parse_objects(scene.value("objects", json::array()), source);
  // Build aside, so a fault leaves the running scene as it was.
  auto fresh = std::make_unique<World>();
  const std::vector<ObjectRef> roots = build(*fresh, b, templates_);
  install_scene(std::move(fresh), fixed_dt, index);
  wake_roots(roots);
}

void Engine::install_scene(std::unique_ptr<World> fresh, float fixed_dt, int index) {
  close_scene();
  clock().fixed_dt = fixed_dt;
  // The physics world is ready before any component wakes, so start-up code can already use it.
  if (backend().make_world) physics_ = backend().make_world(project_.physics);
  world_ = std::move(fresh);
  scene_index_ = index;
}

// Every start-up routine of the scene now; the start routines come with the first frame.
void Engine::wake_roots(const std::vector<ObjectRef>& roots) {
  for (ObjectRef r : roots)
    if (world_->object(r.handle())) world_->wake(r);
}

// ------------------------------------------------------------------ asynchronous load

struct Engine::Load {
  enum class Phase { read, parse, plan, templates, build, host, ready };
  // Shared with the caller, who can still read progress and the done mark after the Load itself is
  // gone.
  std::shared_ptr<PendingLoad> handle;
  fs::path file;
  std::string source;
  Phase phase = Phase::read;
  std::string text;
  json doc;
  float fixed_dt = 0.02f;
  Blueprint scene;
  std::vector<std::string> to_check;  // templates not checked yet
  std::size_t checked = 0;
  std::unique_ptr<World> world;
  std::unique_ptr<Builder> builder;
  std::vector<LoadItem> host;
  std::size_t host_done = 0;
};

std::shared_ptr<Engine::PendingLoad> Engine::request_scene(int build_index) {
  // A bad index throws here and leaves a pending load alone; a missing or malformed file shows up
  // only in a later frame.
  const fs::path& file = scene_file(build_index);
  auto load = std::make_unique<Load>();
  load->handle = std::make_shared<PendingLoad>();
  load->handle->index = build_index;
  load->handle->requested_frame = clock().frame;
  load->file = file;
  load->source = load->file.string();
  std::shared_ptr<PendingLoad> handle = load->handle;
  // Replaces a request still under way, whose handle then stays as it was and is never marked
  // ready.
  load_ = std::move(load);
  return handle;
}

// One item of work. Each phase's items are counted in the total once the plan is made.
// Returns its cost in work units.
int Engine::load_item(Load& l) {
  int cost = 1;
  switch (l.phase) {
    case Load::Phase::read:
      l.text = read_text(l.file);
      l.phase = Load::Phase::parse;
      break;
    case Load::Phase::parse:
      l.doc = parse_json(l.text, l.file);
      l.text = {};
      l.phase = Load::Phase::plan;
      break;
    case Load::Phase::plan: {
      l.fixed_dt = scene_fixed_dt(l.doc, l.source);
      l.scene = parse_objects(l.doc.value("objects", json::array()), l.source);
      // A scene's components may load any template by path, so every one of
      // the project is checked now rather than in the middle of play.
      for (const std::string& p : templates_.paths())
        if (!templates_.checked(p)) l.to_check.push_back(p);
      // Built beside the running world, which keeps playing until activate_load swaps them.
      l.world = std::make_unique<World>();
      l.builder = std::make_unique<Builder>(*l.world, l.scene, templates_);
      if (load_hook_) l.host = load_hook_(LoadPlan{l.handle->index, l.scene, templates_, load_budget_});
      // The 3 stands for read, parse and plan. With 5 templates to check, 40 build steps and host
      // items costing 1 and 10, the total is 3 + 5 + 40 + 11 = 59.
      l.handle->units_total = 3 + l.to_check.size() + l.builder->steps();
      for (LoadItem& item : l.host) {
        // A cost below 1 would let items run without using up the frame's budget.
        item.cost = std::max(1, item.cost);
        l.handle->units_total += static_cast<std::size_t>(item.cost);
      }
      l.phase = Load::Phase::templates;
      break;
    }
    case Load::Phase::templates:
      if (l.checked < l.to_check.size()) templates_.find(l.to_check[l.checked++]);
      break;
    case Load::Phase::build:
      l.builder->step();
      break;
    case Load::Phase::host: {
      LoadItem& item = l.host[l.host_done++];
      cost = item.cost;
      try {
        item.run(IncomingScene{*l.world, l.scene, l.builder->made(), templates_});
      } catch (const DataError&) {
        // Data errors pass unchanged; other exceptions are wrapped with the scene source and the
        // item's label.
        throw;
      } catch (const std::exception& e) {
        throw DataError(l.source + ": " + item.label + ": " + e.what());
      }
      break;
    }
    case Load::Phase::ready:
      return 0;
  }
  l.handle->units_done += static_cast<std::size_t>(cost);
  // Phases without (more) items give way to the next one at once.
  if (l.phase == Load::Phase::templates && l.checked == l.to_check.size()) l.phase = Load::Phase::build;
  // The checks stand in phase order, so one call can pass through several phases that have nothing
  // left to do.
  if (l.phase == Load::Phase::build && l.builder->done()) l.phase = Load::Phase::host;
  if (l.phase == Load::Phase::host && l.host_done == l.host.size()) l.phase = Load::Phase::ready;
  if (l.phase == Load::Phase::ready) l.handle->ready = true;
  return cost;
}

int Engine::next_load_cost(const Load& l) const {
  // In the host phase an item is always left, since load_item moves to ready as soon as the last
  // one is done.
  return l.phase == Load::Phase::host ? l.host[l.host_done].cost : 1;
}

void Engine::advance_load() {
  Load& l = *load_;
  try {
    // A frame takes what fits in its budget, and at least one item.
    int spent = 0;
    // With a budget of 8 and costs 3, 4 and 5, the first two run and the third waits, as 12 is too
    // much; an item costing 20 runs alone in its frame.
    while (l.phase != Load::Phase::ready && (spent == 0 || spent + next_load_cost(l) <= load_budget_))
      spent += load_item(l);
  } catch (...) {
    load_.reset();  // the running scene stays as it was
    throw;
  }
}

void Engine::activate_load() {
  // Taken out of load_ first, because install_scene closes the old scene and that resets load_.
  // The local pointer keeps the builder alive for its roots below.
  const std::unique_ptr<Load> l = std::move(load_);
  install_scene(std::move(l->world), l->fixed_dt, l->handle->index);
  // Marked before waking, so start-up code that looks at the handle finds the load done.
  l->handle->done = true;
  wake_roots(l->builder->roots());
}

void Engine::physics_step() {
  Clock& c = clock();
  struct InPhysics {
    Clock& c;
    explicit InPhysics(Clock& cl) : c(cl) { c.in_physics = true; }
    // The destructor clears the flag even when a handler throws; otherwise delta_time() would go
    // on returning the physics step.
    ~InPhysics() { c.in_physics = false; }
  } guard(c);
  world_->fixed_update_all();
  events_.clear();
  if (physics_) physics_->step(c.fixed_dt, events_);
  // Handlers may make and destroy objects and even run queries that sync the
  // world: walk a list of our own that nothing they do can touch.
  const std::vector<PhysicsEvent> events = std::move(events_);
  // A moved-from vector has no promised content, so it is emptied explicitly.
  events_.clear();
  for (const PhysicsEvent& e : events) {
    // Only the start of a touch is counted, not stays or exits.
    if (e.kind == PhysicsEvent::Kind::collision_enter || e.kind == PhysicsEvent::Kind::trigger_enter) ++contacts_;
    world_->deliver(e);
  }
}

void Engine::frame(double dt) {
  if (!world_) throw std::logic_error("no scene is running");
  Clock& c = clock();
  ++c.frame;
  c.time += dt;
  c.frame_dt = static_cast<float>(dt);

  world_->start_pending();
  accumulator_ += dt;
  int steps = 0;
  // Time left over carries on: with steps of 0.02, a frame of 0.05 makes two steps and keeps 0.01,
  // and the next such frame makes three. The tolerance keeps rounding from delaying a step that is
  // due, so the remainder may fall slightly below zero.
  while (accumulator_ + wait_tolerance >= c.fixed_dt) {
    if (steps == project_.max_physics_steps) {
      accumulator_ = 0.0;  // too far behind: drop the backlog rather than spiral
      break;
    }
    accumulator_ -= c.fixed_dt;
    physics_step();
    ++steps;
  }
  steps_last_frame_ = steps;
  // Run again for objects made during the physics steps, so that their start comes before their
  // first update.
  world_->start_pending();
  world_->update_all();
  tweens().step(dt);
  // Routines resume after updates and tweens, so they see this frame's results, and what they
  // write last stands.
  world_->run_routines();
  world_->end_of_frame();

  // Loading work comes in the frames after the request, after everything else of the frame.
  if (load_ && load_->handle->requested_frame < c.frame) {
    // A load that becomes ready in one frame is activated in the next. The swap stands last, so
    // the old world stays whole for all the work above.
    if (load_->handle->ready)
      activate_load();
    else
      advance_load();
  }
}

void Engine::focus(bool focused) {
  if (world_) world_->focus(focused);
}

void Engine::pause(bool paused) {
  if (world_) world_->pause(paused);
}

}  // namespace tx::rt

// ------------------------------------------------------------------ tx:: time

namespace tx {

float delta_time() {
  const rt::Clock& c = rt::clock();
  // Code called from a physics step gets the step length, say 0.02, while updates and routines get
  // the length of the whole frame.
  return c.in_physics ? c.fixed_dt : c.frame_dt;
}
float fixed_delta_time() { return rt::clock().fixed_dt; }
double time_since_start() { return rt::clock().time; }
std::int64_t frame_count() { return rt::clock().frame; }
void set_target_frame_rate(int fps) { rt::clock().target_frame_rate = fps; }
int target_frame_rate() { return rt::clock().target_frame_rate; }
std::int64_t wall_clock_ticks() { return rt::clock().wall_clock(); }

std::span<const Touch> touches() { return rt::engine().input().touches(); }
int touch_count() { return static_cast<int>(rt::engine().input().touches().size()); }
// Still gives the last touched place after all fingers have lifted, as set_touches leaves it alone
// then.
Vec2 pointer_position() { return rt::engine().input().pointer(); }

}  // namespace tx
