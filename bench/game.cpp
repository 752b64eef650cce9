// The game's cost per frame and per start, each against a baseline measured
// in the same run:
//   - a frame of the game with 150 balls on the board (physics, every
//     component, no drawing) against bare Box2D stepping the same bodies;
//   - the start of a game from a save of 150 balls against an empty start.
// The ratios are printed after the table.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <nlohmann/json.hpp>

#include "core/Game_Types.h"
#include "core/Global_Vars.h"
#include "persistence/Save_Fn.h"
#include "platform/files.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "play/Spawn_Fn.h"
#include "play/collision_Fn.h"
#include "runtime/engine.h"
#include "shell/Meter_Save_Types.h"

namespace {

constexpr double frame_dt = 0.02;
constexpr int board_balls = 150;

// The tuning of the balls as the templates give it, per ladder id.
struct BallTuning {
  float mass = 1.0f;
  float friction = 0.3f;
  float bounce = 0.0f;
  float linear_damping = 0.0f;
  float angular_damping = 0.0f;
  bool bullet = false;
};

struct Data {
  std::vector<BallTuning> by_id;
  std::vector<std::vector<b2Vec2>> polygon_by_skin;  // empty: a circle
};

Data read_data() {
  std::ifstream in(std::filesystem::path(TUMBRELIX_DATA_DIR) / "templates" / "balls.json");
  const nlohmann::json doc = nlohmann::json::parse(in);
  const nlohmann::json& family = doc.at("families").at(0);
  const nlohmann::json& body = family.at("object").at("components").at(1);
  Data d;
  for (const nlohmann::json& row : family.at("tables").at("value")) {
    BallTuning t;
    t.mass = row.at("mass").get<float>();
    t.linear_damping = body.at("linear_damping").get<float>();
    t.angular_damping = body.at("angular_damping").get<float>();
    t.bullet = body.value("bullet", false);
    d.by_id.push_back(t);
  }
  for (const nlohmann::json& row : family.at("tables").at("skin")) {
    const nlohmann::json& c = row.at("collider");
    std::vector<b2Vec2> points;
    if (c.contains("points"))
      for (const nlohmann::json& p : c.at("points")) points.emplace_back(p.at(0).get<float>(), p.at(1).get<float>());
    d.polygon_by_skin.push_back(points);
    for (BallTuning& t : d.by_id) {
      t.friction = c.at("friction").get<float>();
      t.bounce = c.at("bounce").get<float>();
    }
  }
  return d;
}

std::filesystem::path work_dir() {
  static const std::filesystem::path d = [] {
    std::filesystem::path p = std::filesystem::temp_directory_path() / ("tumbrelix-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p / "data");
    std::filesystem::create_directories(p / "config");
    ::setenv("XDG_DATA_HOME", (p / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (p / "config").c_str(), 1);
    return p;
  }();
  return d;
}

std::filesystem::path save_path() { return tx::files::data_dir() + std::string(Save_Fn::File_Name); }

void start_game() {
  tx::random::seed(20251222u);  // the same waiting balls in every run
  tx::rt::Engine& e = tx::rt::engine();
  e.start_scene(1);
  e.frame(frame_dt);
}

void setup_engine() {
  static bool done = false;
  if (done) return;
  done = true;
  work_dir();
  register_core_play_types();
  register_meter_save_types();
  tx::rt::engine().load_project(std::filesystem::path(TUMBRELIX_DATA_DIR) / "project.json");
}

// 150 balls of the board in the two frames, 75 each, no two equal labels in
// one frame so that nothing merges while they are measured.
void fill_board() {
  tx::rt::Engine& e = tx::rt::engine();
  const float columns[] = {-3.6f, -1.2f, 1.2f, 3.6f};
  const float tops[] = {4.0f, -17.0f};
  for (int frame_no = 0; frame_no < 2; ++frame_no) {
    int made = 0;
    for (int id = 1; id <= 5 && made < board_balls / 2; ++id)
      for (int series = 0; series <= 16 && made < board_balls / 2; ++series) {
        const float x = columns[made % 4];
        Spawn_Fn::Ball_Spwan(id, series, {x, tops[frame_no], 0.0f}, 2);
        ++made;
        if (made % 4 == 0)
          for (int i = 0; i < 10; ++i) e.frame(frame_dt);
      }
  }
  for (int i = 0; i < 600; ++i) e.frame(frame_dt);
}

int awake_balls() {
  int n = 0;
  for (tx::ObjectRef o : Global_Vars::TotalBalls_Spwaned)
    if (tx::alive(o))
      if (const auto rb = o.get<tx::Rigidbody2D>(); tx::alive(rb) && !rb->sleeping()) ++n;
  return n;
}

int live_board() {
  int n = 0;
  for (tx::ObjectRef o : Global_Vars::TotalBalls_Spwaned) n += tx::alive(o) ? 1 : 0;
  return n;
}

// The same bodies in a bare Box2D world: the frames' walls, closed doors,
// lid, pushers and overflow area, and every ball with its pose and tuning.
struct BareWorld {
  b2World world{b2Vec2(0.0f, -9.81f)};

  void add_box(b2BodyType type, b2Vec2 centre, b2Vec2 size, float friction, bool sensor = false) {
    b2BodyDef bd;
    bd.type = type;
    bd.position = centre;
    b2Body* b = world.CreateBody(&bd);
    b2PolygonShape s;
    s.SetAsBox(size.x / 2.0f, size.y / 2.0f);
    b2FixtureDef fd;
    fd.shape = &s;
    fd.friction = friction;
    fd.isSensor = sensor;
    b->CreateFixture(&fd);
  }

  explicit BareWorld(const Data& data) {
    for (const float y : {0.0f, -30.0f}) {
      add_box(b2_staticBody, {-5.5f, y}, {1.0f, 30.0f}, 0.2f);
      add_box(b2_staticBody, {5.5f, y}, {1.0f, 30.0f}, 0.2f);
      add_box(b2_staticBody, {-2.5f, y - 13.0f}, {5.0f, 1.0f}, 0.4f);
      add_box(b2_staticBody, {2.5f, y - 13.0f}, {5.0f, 1.0f}, 0.4f);
      add_box(b2_kinematicBody, {-10.0f, y}, {8.0f, 28.0f}, 0.1f);
      add_box(b2_kinematicBody, {10.0f, y}, {8.0f, 28.0f}, 0.1f);
    }
    add_box(b2_staticBody, {0.0f, 15.5f}, {12.0f, 1.0f}, 0.2f);
    add_box(b2_staticBody, {0.0f, 0.0f}, {10.0f, 0.5f}, 0.0f, true);  // the overflow area

    std::vector<tx::ObjectRef> balls(Global_Vars::TotalBalls_Spwaned);
    if (tx::alive(Spawn_Fn::Touch_Spwaned_Ball)) balls.push_back(Spawn_Fn::Touch_Spwaned_Ball);
    for (tx::ObjectRef o : balls) {
      if (!tx::alive(o)) continue;
      const tx::Ref<collision_Fn> c = o.get<collision_Fn>();
      const BallTuning& t = data.by_id.at(static_cast<std::size_t>(c->this_ballID));
      b2BodyDef bd;
      bd.type = b2_dynamicBody;
      bd.position = {o.position().x, o.position().y};
      bd.angle = o.rotation() * b2_pi / 180.0f;
      bd.gravityScale = o == Spawn_Fn::Touch_Spwaned_Ball ? 0.0f : 3.0f;
      bd.linearDamping = t.linear_damping;
      bd.angularDamping = t.angular_damping;
      bd.bullet = t.bullet;
      b2Body* b = world.CreateBody(&bd);
      const float r = o.world_scale().x;
      const std::vector<b2Vec2>& poly = data.polygon_by_skin.at(static_cast<std::size_t>(Global_Vars::Ball_SKIN_ID));
      b2FixtureDef fd;
      fd.friction = t.friction;
      fd.restitution = t.bounce;
      fd.density = 1.0f;
      b2CircleShape circle;
      b2PolygonShape polygon;
      if (poly.empty()) {
        circle.m_radius = r;
        fd.shape = &circle;
      } else {
        std::vector<b2Vec2> scaled(poly);
        for (b2Vec2& p : scaled) p *= r;
        polygon.Set(scaled.data(), static_cast<int32>(scaled.size()));
        fd.shape = &polygon;
      }
      b->CreateFixture(&fd);
      b2MassData md;
      b->GetMassData(&md);
      md.I *= t.mass / md.mass;
      md.mass = t.mass;
      b->SetMassData(&md);
      // Start as the game's body stands, moving or asleep.
      if (const auto rb = o.get<tx::Rigidbody2D>(); tx::alive(rb)) {
        b->SetLinearVelocity({rb->velocity().x, rb->velocity().y});
        b->SetAngularVelocity(rb->angular_velocity() * b2_pi / 180.0f);
        b->SetAwake(!rb->sleeping());
      }
    }
  }

  void step() { world.Step(static_cast<float>(frame_dt), 8, 3); }
};

// Both frame benchmarks start from the same settled board and run the same
// number of frames: a pile that has come to rest falls asleep bit by bit, so
// a longer run would measure a cheaper world.
constexpr int measured_frames = 300;

void BM_GameFrame150(benchmark::State& state) {
  setup_engine();
  std::filesystem::remove(save_path());
  start_game();
  fill_board();
  state.counters["balls"] = live_board();
  state.counters["awake"] = awake_balls();
  for (auto _ : state) tx::rt::engine().frame(frame_dt);
  state.counters["balls_after"] = live_board();
}

void BM_BareBox2DFrame150(benchmark::State& state) {
  setup_engine();
  std::filesystem::remove(save_path());
  start_game();
  fill_board();
  BareWorld bare(read_data());
  // Box2D carries contact impulses from step to step; a second of steps gives
  // the new world the warm start the game's world already has.
  for (int i = 0; i < 50; ++i) bare.step();
  state.counters["bodies"] = bare.world.GetBodyCount();
  state.counters["awake"] = awake_balls();
  for (auto _ : state) bare.step();
  int awake = 0;
  for (b2Body* b = bare.world.GetBodyList(); b; b = b->GetNext()) awake += b->GetType() == b2_dynamicBody && b->IsAwake();
  state.counters["awake_after"] = awake;
}

std::filesystem::path full_save() {
  static const std::filesystem::path kept = [] {
    setup_engine();
    std::filesystem::remove(save_path());
    start_game();
    fill_board();
    Save_Fn::Save();
    tx::rt::engine().frame(frame_dt);
    const std::filesystem::path p = work_dir() / "board150.sgs";
    std::filesystem::copy_file(save_path(), p, std::filesystem::copy_options::overwrite_existing);
    return p;
  }();
  return kept;
}

void BM_StartFromSave150(benchmark::State& state) {
  const std::filesystem::path saved = full_save();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(saved, save_path(), std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    start_game();
  }
  state.counters["balls"] = live_board();
}

void BM_StartEmpty(benchmark::State& state) {
  setup_engine();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(save_path());
    state.ResumeTiming();
    start_game();
  }
  state.counters["balls"] = live_board();
}

BENCHMARK(BM_GameFrame150)->Unit(benchmark::kMicrosecond)->Iterations(measured_frames)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareBox2DFrame150)->Unit(benchmark::kMicrosecond)->Iterations(measured_frames)->Repetitions(5)->ReportAggregatesOnly(true);
// A start writes the save to disk; medians of repeated runs keep a slow disk
// moment from deciding the ratio.
BENCHMARK(BM_StartFromSave150)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StartEmpty)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps each run's time per iteration so that main can print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;  // in the runs' own time unit
  std::map<std::string, double> cpu;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.iterations > 0) {
        const std::string name =
            r.run_name.function_name + (r.run_type == Run::RT_Aggregate ? "_" + r.aggregate_name : "");
        seconds[name] = r.GetAdjustedRealTime();
        cpu[name] = r.GetAdjustedCPUTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Real time decides; processor time is shown beside it, since a start
// writes the save to disk and a busy disk slows it without the game's fault.
void print_ratio(const RatioReporter& r, const char* what, const std::string& a, const std::string& b, double target) {
  const auto pick = [](const std::map<std::string, double>& m, const std::string& name) {
    const auto median = m.find(name + "_median");
    return median != m.end() ? median->second : m.contains(name) ? m.at(name) : 0.0;
  };
  const double real_a = pick(r.seconds, a), real_b = pick(r.seconds, b);
  const double cpu_a = pick(r.cpu, a), cpu_b = pick(r.cpu, b);
  if (real_b <= 0.0 || cpu_b <= 0.0) return;
  const double ratio = real_a / real_b;
  std::cout << what << ": " << ratio << "x (processor time " << cpu_a / cpu_b << "x; target " << target
            << "x: " << (ratio <= target ? "met" : "NOT met") << ")\n";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "game frame / bare Box2D frame, 150 balls", "BM_GameFrame150", "BM_BareBox2DFrame150", 1.3);
  print_ratio(reporter, "start from a 150-ball save / empty start", "BM_StartFromSave150", "BM_StartEmpty", 3.0);
  std::filesystem::remove_all(work_dir());
  benchmark::Shutdown();
  return 0;
}
