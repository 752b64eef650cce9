// The cost of one frame of a pile of balls: through the runtime (scene
// objects with Rigidbody2D and CircleCollider2D, the whole frame loop, no
// drawing) against stepping the same Box2D world directly.
//
// Both sides simulate the same thing: N balls in a glass, most resting in a
// pile, and every fourth frame one of them lifted back to the top, so that a
// steady share is always falling and landing. One frame is one 0.02 s step.
//
//   bench_frame                       all sizes, then a table of the ratios
//   bench_frame --benchmark_filter=150
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <vector>

#include "platform/physics.h"
#include "platform/scene.h"
#include "runtime/engine.h"
#include "runtime/physics/scene_physics.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr float step = 0.02f;
constexpr float radius = 0.3f;
constexpr float half_width = 6.0f;
constexpr float top = 28.0f;
constexpr int warm_up = 300;
constexpr int lift_every = 4;

struct Place {
  float x, y;
};

// Rows of balls from the floor up, odd rows shifted so the pile settles.
std::vector<Place> starting_places(int n) {
  std::vector<Place> out;
  const int per_row = static_cast<int>((2.0f * half_width - 1.0f) / (2.2f * radius));
  for (int i = 0; i < n; ++i) {
    const int row = i / per_row;
    const int col = i % per_row;
    const float shift = (row % 2 == 1) ? radius : 0.0f;
    out.push_back({-half_width + 0.5f + radius + shift + static_cast<float>(col) * 2.2f * radius,
                   radius + 0.05f + static_cast<float>(row) * 2.1f * radius});
  }
  return out;
}

// Where the k-th lifted ball goes: spread across the glass, the same on both sides.
float lift_x(int k) {
  const float t = std::fmod(static_cast<float>(k) * 0.618034f, 1.0f);
  return -half_width + 1.0f + t * (2.0f * half_width - 2.0f);
}

struct Walls {
  Place centre;
  float hw, hh;
};
const Walls walls[] = {{{0.0f, -1.0f}, half_width + 1.0f, 1.0f},
                       {{-half_width - 0.5f, 15.0f}, 0.5f, 16.0f},
                       {{half_width + 0.5f, 15.0f}, 0.5f, 16.0f}};

// ------------------------------------------------------------------ bare Box2D

class BareWorld {
 public:
  explicit BareWorld(int n) : world_(b2Vec2(0.0f, -9.81f)) {
    for (const Walls& w : walls) {
      b2BodyDef d;
      d.position = {w.centre.x, w.centre.y};
      b2PolygonShape box;
      box.SetAsBox(w.hw, w.hh);
      b2FixtureDef f;
      f.shape = &box;
      f.friction = 0.4f;
      world_.CreateBody(&d)->CreateFixture(&f);
    }
    for (const Place p : starting_places(n)) {
      b2BodyDef d;
      d.type = b2_dynamicBody;
      d.position = {p.x, p.y};
      d.angularDamping = 0.05f;
      b2CircleShape c;
      c.m_radius = radius;
      b2FixtureDef f;
      f.shape = &c;
      f.friction = 0.4f;
      f.density = 1.0f / (std::numbers::pi_v<float> * radius * radius);  // mass 1, as the runtime sets it
      b2Body* b = world_.CreateBody(&d);
      b->CreateFixture(&f);
      balls_.push_back(b);
    }
  }

  std::size_t awake() const {
    std::size_t n = 0;
    for (const b2Body* b : balls_) n += b->IsAwake() ? 1u : 0u;
    return n;
  }

  void frame() {
    world_.Step(step, 8, 3);
    if (++frames_ % lift_every == 0) {
      b2Body* b = balls_[static_cast<std::size_t>(lifted_ % static_cast<int>(balls_.size()))];
      b->SetTransform({lift_x(lifted_), top}, b->GetAngle());
      b->SetLinearVelocity(b2Vec2_zero);
      b->SetAwake(true);
      ++lifted_;
    }
  }

 private:
  b2World world_;
  std::vector<b2Body*> balls_;
  int frames_ = 0;
  int lifted_ = 0;
};

// ------------------------------------------------------------------ the runtime

class RuntimeScene {
 public:
  explicit RuntimeScene(int n) {
    tx::rt::Engine& e = tx::rt::engine();
    tx::rt::Project p;
    p.layers = {"Default", "Balls", "Walls"};
    p.physics = {{"gravity", {0.0, -9.81}}};
    p.fixed_dt = step;
    e.set_project(p);
    tx::rt::install_physics(tx::rt::box2d_physics());
    json objects = json::array();
    int i = 0;
    for (const Walls& w : walls) {
      objects.push_back({{"name", "Wall" + std::to_string(i++)},
                         {"layer", "Walls"},
                         {"position", {w.centre.x, w.centre.y}},
                         {"components", {{{"type", "BoxCollider2D"}, {"size", {2.0f * w.hw, 2.0f * w.hh}}}}}});
    }
    // The balls sit in a container, as the game's do.
    json balls = json::array();
    i = 0;
    for (const Place pl : starting_places(n)) {
      balls.push_back(
          {{"name", "Ball" + std::to_string(i++)},
           {"layer", "Balls"},
           {"position", {pl.x, pl.y}},
           {"components",
            {{{"type", "Rigidbody2D"}}, {{"type", "CircleCollider2D"}, {"radius", radius}, {"friction", 0.4}}}}});
    }
    objects.push_back({{"name", "Balls"}, {"children", balls}});
    e.start_scene_json({{"objects", objects}}, "bench scene");
    tx::ObjectRef container = tx::find("Balls");
    for (int k = 0; k < container.child_count(); ++k) {
      balls_.push_back(container.child(k));
      bodies_.push_back(balls_.back().get<tx::Rigidbody2D>());
    }
  }

  std::size_t awake() const { return tx::rt::ScenePhysics::current()->world().awake_count(); }

  void frame() {
    tx::rt::engine().frame(step);
    if (++frames_ % lift_every == 0) {
      const auto k = static_cast<std::size_t>(lifted_ % static_cast<int>(balls_.size()));
      balls_[k].set_position({lift_x(lifted_), top, 0.0f});
      bodies_[k]->set_velocity({0.0f, 0.0f});
      ++lifted_;
    }
  }

 private:
  std::vector<tx::ObjectRef> balls_;
  std::vector<tx::Ref<tx::Rigidbody2D>> bodies_;
  int frames_ = 0;
  int lifted_ = 0;
};

// ------------------------------------------------------------------ benchmarks

// The fastest frame time seen for each size, over every run of it: the
// machine's other work only ever adds time.
std::map<int, double> g_bare_ns;
std::map<int, double> g_runtime_ns;

void keep_fastest(std::map<int, double>& m, int n, double ns) {
  auto [it, fresh] = m.emplace(n, ns);
  if (!fresh) it->second = std::min(it->second, ns);
}

std::int64_t scene_frames(const benchmark::State&) {
  static std::int64_t n = 0;
  return ++n;
}

template <class Scene>
double run(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene scene(n);
  for (int i = 0; i < warm_up; ++i) scene.frame();
  double awake = 0.0;
  std::int64_t samples = 0;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    scene.frame();
    if (scene_frames(state) % 16 == 0) {
      awake += static_cast<double>(scene.awake());
      ++samples;
    }
  }
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
  state.counters["awake"] = samples > 0 ? awake / static_cast<double>(samples) : 0.0;
  const double per_frame = ns / static_cast<double>(state.iterations());
  state.counters["bodies"] = n;
  state.counters["us_per_frame"] = per_frame / 1000.0;
  return per_frame;
}

void BM_BareBox2D(benchmark::State& state) {
  keep_fastest(g_bare_ns, static_cast<int>(state.range(0)), run<BareWorld>(state));
}

void BM_Runtime(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double ns = run<RuntimeScene>(state);
  keep_fastest(g_runtime_ns, n, ns);
  if (auto bare = g_bare_ns.find(n); bare != g_bare_ns.end()) state.counters["ratio"] = ns / bare->second;
}

}  // namespace

// Each size runs bare first, then through the runtime, so the ratio counter
// can be worked out as soon as the second finishes. The table at the end
// compares the fastest of the repetitions of each.
#define TX_FRAME_BENCH(fn, n) BENCHMARK(fn)->Arg(n)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(3)
TX_FRAME_BENCH(BM_BareBox2D, 50);
TX_FRAME_BENCH(BM_Runtime, 50);
TX_FRAME_BENCH(BM_BareBox2D, 150);
TX_FRAME_BENCH(BM_Runtime, 150);
TX_FRAME_BENCH(BM_BareBox2D, 400);
TX_FRAME_BENCH(BM_Runtime, 400);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_runtime_ns.empty()) return 0;
  std::printf("\n%8s %14s %14s %8s %10s\n", "bodies", "bare us/frame", "runtime us", "ratio", "overhead");
  for (const auto& [n, rt] : g_runtime_ns) {
    const auto bare = g_bare_ns.find(n);
    if (bare == g_bare_ns.end()) continue;
    const double ratio = rt / bare->second;
    std::printf("%8d %14.2f %14.2f %8.3f %9.1f%%%s\n", n, bare->second / 1000.0, rt / 1000.0, ratio,
                (ratio - 1.0) * 100.0,
                n == 150 ? (ratio <= 1.15 ? "  (target 15%: met)" : "  (target 15%: missed)") : "");
  }
  return 0;
}
