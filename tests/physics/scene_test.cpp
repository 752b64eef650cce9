// Physics through the scene: components, the frame loop, events and queries.
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/time.h"
#include "runtime/engine.h"
#include "runtime/physics/scene_physics.h"

using nlohmann::json;

namespace {

constexpr double frame_dt = 0.02;  // one physics step per frame

// What every component of the tests saw, by object name.
struct Seen {
  std::vector<std::string> contacts;  // "other@step"
  int enters = 0, stays = 0, exits = 0;
  std::map<std::string, int> stays_by_other;
  std::vector<bool> other_alive;  // at each contact
};
std::map<std::string, Seen> g_seen;
int g_step = 0;
int g_doom_step = -1;  // the clock destroys "A" before this step

class Recorder : public tx::Component {
 public:
  void fixed_update() override {
    if (object().name() != "Clock") return;
    if (++g_step == g_doom_step) tx::destroy(tx::find("A"));
  }
  void on_collision_enter(const tx::Contact& c) override {
    Seen& s = g_seen[object().name()];
    s.contacts.push_back(c.other.name() + "@" + std::to_string(g_step));
    s.other_alive.push_back(tx::alive(c.other) && tx::alive(c.other_collider));
  }
  void on_trigger_enter(const tx::Contact&) override { ++g_seen[object().name()].enters; }
  void on_trigger_stay(const tx::Contact& c) override {
    Seen& s = g_seen[object().name()];
    ++s.stays;
    ++s.stays_by_other[c.other.name()];
  }
  void on_trigger_exit(const tx::Contact&) override { ++g_seen[object().name()].exits; }
};

// Merges with an equal ball: the first of the pair to hear of the contact
// destroys both and makes their successor, pushed away from its partner.
bool g_merged = false;
std::vector<bool> g_partner_alive;
class Merger : public tx::Component {
 public:
  void on_collision_enter(const tx::Contact& c) override {
    if (c.other.tag() != object().tag()) return;
    g_partner_alive.push_back(tx::alive(c.other) && tx::alive(c.other_collider));
    if (g_merged) return;
    g_merged = true;
    const tx::Vec3 p = object().position();
    tx::ObjectRef made = tx::instantiate(tx::load_template("Test/Ball"), p);
    made.set_tag("merged");
    for (tx::Ref<tx::Collider2D> n : tx::physics::overlap_circle(p.xy(), 3.0f)) {
      const tx::Vec3 q = n.object().position();
      made.get<tx::Rigidbody2D>()->add_force({(q.x - p.x) * 10.0f, (q.y - p.y) * 10.0f});
    }
    tx::destroy(object());
    tx::destroy(c.other);
  }
};

json ball(const std::string& name, float x, float y, const std::string& layer = "Balls", json extra = json::array()) {
  json comps =
      json::array({{{"type", "Rigidbody2D"}}, {{"type", "CircleCollider2D"}, {"radius", 0.5}}, {{"type", "Recorder"}}});
  for (const auto& e : extra) comps.push_back(e);
  return {{"name", name}, {"layer", layer}, {"position", {x, y}}, {"components", comps}};
}

json slab(const std::string& name, float x, float y, float w, float h, const std::string& layer = "Walls",
          bool trigger = false) {
  return {
      {"name", name},
      {"layer", layer},
      {"position", {x, y}},
      {"components", {{{"type", "BoxCollider2D"}, {"size", {w, h}}, {"is_trigger", trigger}}, {{"type", "Recorder"}}}}};
}

struct ScenePhysicsTest : ::testing::Test {
  void SetUp() override {
    g_seen.clear();
    g_step = 0;
    g_doom_step = -1;
    g_merged = false;
    g_partner_alive.clear();
    tx::register_component<Recorder>("Recorder");
    tx::register_component<Merger>("Merger");
    tx::rt::Project p;
    p.layers = {"Default", "Balls", "Doors", "Walls", "Overflow"};
    p.physics = {{"gravity", {0.0, -10.0}}, {"ignore", json::array({json::array({"Balls", "Overflow"})})}};
    tx::rt::Engine& e = tx::rt::engine();
    e.set_project(p);
    tx::rt::install_physics(tx::rt::box2d_physics());
    e.templates().clear();
    e.templates().add_file(
        {{"templates",
          {{{"path", "Test/Ball"},
            {"object",
             {{"name", "Made"},
              {"layer", "Balls"},
              {"components", {{{"type", "Rigidbody2D"}}, {{"type", "CircleCollider2D"}, {"radius", 0.5}}}}}}}}}},
        "test templates");
  }
  void start(json objects) {
    objects.push_back({{"name", "Clock"}, {"components", {{{"type", "Recorder"}}}}});
    tx::rt::engine().start_scene_json({{"objects", objects}}, "test scene");
  }
  void frames(int n, double dt = frame_dt) {
    for (int i = 0; i < n; ++i) tx::rt::engine().frame(dt);
  }
};

TEST_F(ScenePhysicsTest, FirstContactReachesBothObjectsOnceAfterTheStep) {
  start({slab("Ground", 0, -1, 20, 2), ball("A", 0, 1.6f)});
  tx::ObjectRef a = tx::find("A");
  frames(60);
  ASSERT_EQ(g_seen["A"].contacts.size(), 1u);
  ASSERT_EQ(g_seen["Ground"].contacts.size(), 1u);
  const std::string& at = g_seen["A"].contacts[0];
  EXPECT_EQ(at.substr(0, at.find('@')), "Ground");
  EXPECT_EQ(g_seen["Ground"].contacts[0], "A" + at.substr(at.find('@')));
  // The step wrote the body back to its object: it rests on the ground.
  EXPECT_NEAR(a.position().y, 0.5f, 0.02f);
}

TEST_F(ScenePhysicsTest, HandlerThatMakesAndDestroysObjectsIsSafe) {
  json merger = json::array({{{"type", "Merger"}}});
  json a = ball("A", -0.3f, 0.5f, "Balls", merger);
  json b = ball("B", 0.3f, 2.0f, "Balls", merger);
  a["tag"] = "64";
  b["tag"] = "64";
  start({slab("Ground", 0, -1, 20, 2), a, b});
  frames(50);
  ASSERT_TRUE(g_merged);
  // Both of the pair heard of it; the second still saw its destroyed partner present.
  EXPECT_EQ(g_partner_alive, (std::vector<bool>{true, true}));
  EXPECT_FALSE(tx::alive(tx::find("A")));
  EXPECT_FALSE(tx::alive(tx::find("B")));
  tx::ObjectRef made = tx::find_with_tag("merged");
  ASSERT_TRUE(tx::alive(made));
  frames(100);
  EXPECT_NEAR(made.position().y, 0.5f, 0.05f);           // a live body that landed
  EXPECT_GT(std::abs(made.position().x + 0.3f), 0.01f);  // the push moved it
}

TEST_F(ScenePhysicsTest, ContactWithABodyDestroyedEarlierInTheFrameReportsItPresent) {
  // One long frame of eight steps: A is destroyed before the first, B lands
  // on it some steps later, and both still hear of it with each other alive.
  start({slab("Ground", 0, -1, 20, 2), ball("A", 0, 0.5f), ball("B", 0, 1.6f)});
  frames(1);  // the clock's count now matches the steps
  g_seen.clear();
  g_doom_step = g_step + 1;
  frames(1, 8 * frame_dt);
  ASSERT_EQ(tx::rt::engine().physics_steps_last_frame(), 8);
  ASSERT_EQ(g_seen["B"].contacts.size(), 1u);
  const std::string& hit = g_seen["B"].contacts[0];
  EXPECT_EQ(hit.substr(0, 2), "A@");
  EXPECT_GT(std::stoi(hit.substr(2)), g_doom_step);  // after the destroy, same frame
  EXPECT_EQ(g_seen["B"].other_alive, std::vector<bool>{true});
  EXPECT_EQ(g_seen["A"].other_alive, std::vector<bool>{true});
  EXPECT_FALSE(tx::alive(tx::find("A")));
  frames(60);
  EXPECT_NEAR(tx::find("B").position().y, 0.5f, 0.02f);  // A's body went with it
}

TEST_F(ScenePhysicsTest, TriggerStayIsOncePerPhysicsStepForEveryBodyInside) {
  // Two balls rest in the area; frames of 1/60 s make 0, 1 or 2 steps each.
  start({slab("Ground", 0, -1, 20, 2), slab("Area", 0, 1, 6, 2, "Default", true), ball("A", -1, 0.5f),
         ball("B", 1, 0.5f)});
  int steps = 0;
  for (int i = 0; i < 200; ++i) {
    frames(1, 1.0 / 60.0);
    steps += tx::rt::engine().physics_steps_last_frame();
  }
  const Seen& area = g_seen["Area"];
  EXPECT_EQ(area.enters, 2);
  EXPECT_EQ(area.exits, 0);
  EXPECT_EQ(area.stays_by_other.at("A"), steps);
  EXPECT_EQ(area.stays_by_other.at("B"), steps);
  EXPECT_EQ(area.stays_by_other.count("Ground"), 0u);  // static meets static: nothing
  EXPECT_EQ(g_seen["A"].stays, steps);                 // the body's side hears too

  // Hiding a ball takes it out: one exit, and its stays stop.
  tx::find("A").set_active(false);
  frames(10);
  EXPECT_EQ(area.exits, 1);
  EXPECT_EQ(area.stays_by_other.at("A"), steps);
}

TEST_F(ScenePhysicsTest, LayerMatrixFromTheProjectFilters) {
  // Balls fall through an overflow slab (ignored pair) onto a door slab.
  start({slab("Overflow", 0, 2, 20, 0.5f, "Overflow"), slab("Door", 0, -1, 20, 2, "Doors"), ball("A", 0, 4)});
  frames(120);
  EXPECT_NEAR(tx::find("A").position().y, 0.5f, 0.02f);
  ASSERT_EQ(g_seen["A"].contacts.size(), 1u);
  EXPECT_EQ(g_seen["A"].contacts[0].substr(0, 4), "Door");

  const int balls = tx::layer_index("Balls");
  const int doors = tx::layer_index("Doors");
  EXPECT_TRUE(tx::physics::layers_collide(balls, doors));
  EXPECT_FALSE(tx::physics::layers_collide(balls, tx::layer_index("Overflow")));
  tx::physics::set_layers_collide(balls, doors, false);
  frames(30);
  EXPECT_LT(tx::find("A").position().y, -1.0f);
}

TEST_F(ScenePhysicsTest, RayCastReturnsHitPointColliderAndObject) {
  start({slab("Ground", 0, -1, 20, 2), slab("Area", 0, 3, 20, 1, "Default", true),
         slab("Shelf", 2, 5, 2, 0.2f, "Doors")});
  tx::RayHit hit = tx::physics::ray_cast({0.5f, 10.0f}, {0.0f, -1.0f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.object.name(), "Ground");  // the trigger is passed through
  EXPECT_TRUE(hit.collider == hit.object.get<tx::BoxCollider2D>());
  EXPECT_NEAR(hit.point.x, 0.5f, 1e-5f);
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);

  // An object moved by code is where the ray finds it, before any step.
  tx::find("Shelf").set_position({0.5f, 6.0f, 0.0f});
  hit = tx::physics::ray_cast({0.5f, 10.0f}, {0.0f, -1.0f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.object.name(), "Shelf");
  EXPECT_NEAR(hit.point.y, 6.1f, 1e-4f);
  // A mask that leaves the shelf out.
  hit = tx::physics::ray_cast({0.5f, 10.0f}, {0.0f, -1.0f}, {1u << tx::layer_index("Walls")});
  EXPECT_EQ(hit.object.name(), "Ground");
  EXPECT_FALSE(tx::physics::ray_cast({0.5f, 10.0f}, {0.0f, 1.0f}));
  EXPECT_EQ(tx::physics::ray_cast({0.5f, 10.0f}, {0.0f, 1.0f}).point, (tx::Vec2{0.0f, 0.0f}));
}

TEST_F(ScenePhysicsTest, OverlapCircleOnAMask) {
  start({ball("A", 0, 0), ball("B", 1.2f, 0), ball("C", 2.4f, 0, "Doors"), slab("Far", 8, 0, 1, 1)});
  tx::physics::set_gravity({0.0f, 0.0f});
  auto names = [](const std::vector<tx::Ref<tx::Collider2D>>& cs) {
    std::vector<std::string> n;
    for (auto c : cs) n.push_back(c.object().name());
    return n;
  };
  const tx::LayerMask balls{1u << tx::layer_index("Balls")};
  const tx::LayerMask both{balls.bits | 1u << tx::layer_index("Doors")};
  EXPECT_EQ(names(tx::physics::overlap_circle({1.2f, 0.0f}, 0.8f, balls)), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(names(tx::physics::overlap_circle({1.2f, 0.0f}, 0.8f, both)), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(tx::physics::overlap_circle({1.2f, 0.0f}, 0.8f, {0}).empty());
}

TEST_F(ScenePhysicsTest, DisabledColliderNeitherCollidesNorTriggers) {
  json a = ball("A", 0, 4);
  a["components"][1]["enabled"] = false;
  start({slab("Ground", 0, -1, 20, 2), slab("Area", 0, 2, 20, 1, "Default", true), a, ball("B", 3, 4)});
  frames(100);
  EXPECT_TRUE(g_seen["A"].contacts.empty());
  EXPECT_EQ(g_seen["A"].enters, 0);
  EXPECT_LT(tx::find("A").position().y, -2.0f);  // fell through everything
  EXPECT_EQ(g_seen["B"].enters, 1);              // the other ball, alike but enabled
  EXPECT_EQ(g_seen["B"].contacts.size(), 1u);
  auto col = tx::find("B").get<tx::CircleCollider2D>();
  const tx::Bounds live = col->bounds();
  EXPECT_NEAR(live.max.x - live.min.x, 1.0f, 1e-3f);
  col->set_enabled(false);
  const tx::Bounds off = col->bounds();
  EXPECT_EQ(off.min, off.max);
  EXPECT_TRUE(tx::physics::overlap_circle(tx::find("B").position().xy(), 0.4f).empty());
  frames(30);
  EXPECT_LT(tx::find("B").position().y, -1.0f);  // sinking through the ground
}

TEST_F(ScenePhysicsTest, HeldBodyFollowsCodeThenFallsWhenReleased) {
  json held = ball("Held", 0, 5);
  held["components"][0]["gravity_scale"] = 0.0;
  start({slab("Ground", 0, -1, 20, 2), held});
  tx::ObjectRef o = tx::find("Held");
  auto rb = o.get<tx::Rigidbody2D>();
  for (int i = 0; i < 60; ++i) {  // dragged sideways a little every frame
    o.set_position({static_cast<float>(i) * 0.05f, 5.0f, 0.0f});
    frames(1);
  }
  EXPECT_NEAR(o.position().x, 59 * 0.05f, 1e-4f);
  EXPECT_NEAR(o.position().y, 5.0f, 1e-4f);
  rb->set_gravity_scale(5.0f);
  frames(60);
  EXPECT_NEAR(o.position().y, 0.5f, 0.02f);
  ASSERT_EQ(g_seen["Held"].contacts.size(), 1u);

  // Out of play: kinematic stops it, code moves it, nothing pushes it.
  rb->set_body_type(tx::BodyType::kinematic);
  o.set_position({0.0f, 3.0f, 0.0f});
  frames(20);
  EXPECT_NEAR(o.position().y, 3.0f, 1e-4f);
  EXPECT_EQ(rb->velocity(), (tx::Vec2{0.0f, 0.0f}));
}

TEST_F(ScenePhysicsTest, ChildCollidersFollowAParentTurnedByCode) {
  // A wheel of one segment on a child, turned by code under a fixed pointer
  // trigger with a kinematic body.
  json wheel = {{"name", "Wheel"},
                {"children",
                 {{{"name", "Segment"},
                   {"layer", "Doors"},
                   {"position", {0, 2}},
                   {"components", {{{"type", "BoxCollider2D"}, {"size", {0.5, 0.5}}}}}}}}};
  json pointer = {{"name", "Pointer"},
                  {"position", {0, -2}},
                  {"components",
                   {{{"type", "Rigidbody2D"}, {"body_type", "kinematic"}},
                    {{"type", "CircleCollider2D"}, {"radius", 0.2}, {"is_trigger", true}},
                    {{"type", "Recorder"}}}}};
  start({wheel, pointer});
  frames(5);
  EXPECT_EQ(g_seen["Pointer"].enters, 0);
  tx::find("Wheel").set_rotation(180.0f);
  frames(1);
  EXPECT_EQ(g_seen["Pointer"].enters, 1);
  EXPECT_EQ(g_seen["Pointer"].stays_by_other.at("Segment"), 1);
  const tx::Bounds b = tx::find("Wheel/Segment").get<tx::BoxCollider2D>()->bounds();
  EXPECT_NEAR((b.min.y + b.max.y) * 0.5f, -2.0f, 1e-4f);
}

TEST_F(ScenePhysicsTest, ShapesScaleWithTheirObject) {
  // A ball's scale is its radius; a polygon's corners scale per axis.
  json round = {
      {"name", "Round"}, {"scale", {0.4, 0.4}}, {"components", {{{"type", "CircleCollider2D"}, {"radius", 1.0}}}}};
  json hex = {{"name", "Hex"},
              {"position", {5, 0}},
              {"scale", {2, 1}},
              {"components",
               {{{"type", "PolygonCollider2D"},
                 {"points", {{1, 0}, {0.5, 0.87}, {-0.5, 0.87}, {-1, 0}, {-0.5, -0.87}, {0.5, -0.87}}}}}}};
  start({round, hex});
  tx::ObjectRef r = tx::find("Round");
  auto width = [](tx::Bounds b) { return b.max.x - b.min.x; };
  EXPECT_NEAR(width(r.get<tx::CircleCollider2D>()->bounds()), 0.8f, 1e-4f);
  const tx::Bounds h = tx::find("Hex").get<tx::PolygonCollider2D>()->bounds();
  EXPECT_NEAR(width(h), 4.0f, 0.03f);  // Box2D keeps a thin skin round polygons
  EXPECT_NEAR(h.max.y - h.min.y, 1.74f, 0.03f);
  r.set_local_scale({0.4f, 0.45f, 1.0f});  // a wobble: the larger axis sets the radius
  EXPECT_NEAR(width(r.get<tx::CircleCollider2D>()->bounds()), 0.9f, 1e-4f);
  EXPECT_FLOAT_EQ(tx::physics::step_time(), 0.02f);
}

TEST_F(ScenePhysicsTest, BadColliderDataStopsWithAMessage) {
  json bad = {{"name", "Bad"}, {"components", {{{"type", "CircleCollider2D"}, {"radius", -1}}}}};
  try {
    start({bad});
    FAIL() << "no error";
  } catch (const tx::rt::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("radius"), std::string::npos) << e.what();
  }
}

}  // namespace
