// Physics events: delivered after the step to both objects, safe for handlers
// that make and destroy objects; trigger stay once per step per body.
#include "fixture.h"
#include "runtime/physics/scene_physics.h"

using namespace fixture;
using nlohmann::json;
using Kind = tx::rt::PhysicsEvent::Kind;

namespace {

// On a hit: makes a new object, destroys itself and the other object.
class Merger : public tx::Component {
 public:
  void on_collision_enter(const tx::Contact& c) override {
    log().push_back(object().name() + ".hit:" + c.other.name() + (tx::alive(c.other) ? ":present" : ":gone") +
                    ":dt=" + std::to_string(tx::delta_time()));
    made = tx::instantiate(tx::load_template("Things/Made"), object().position());
    tx::destroy(object());
    tx::destroy(c.other);
  }
  tx::ObjectRef made;
};

class ContactTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_project();
    tx::register_component<Merger>("Merger");
    tx::rt::engine().templates().add_file(
        json::parse(R"({"templates": [{"path": "Things/Made", "object": {"components": [{"type": "Probe", "name": "made"}]}}]})"),
        "things.json");
    ScriptedPhysics::steps = 0;
    log().clear();
  }
  void TearDown() override { ScriptedPhysics::script = nullptr; }

  static void hit_at_step(int at, const std::string& a, const std::string& b, Kind kind = Kind::collision_enter) {
    ScriptedPhysics::script = [=](int step, std::vector<tx::rt::PhysicsEvent>& events) {
      if (step == at) events.push_back({kind, tx::find(a), tx::find(b), {}, {}, {}});
    };
  }
};

TEST_F(ContactTest, ContactReachesBothObjectsAfterTheStepOtherFirstThenMirror) {
  run_scene({{"objects", {probe("a"), probe("b"), probe("c")}}});
  frames(1, 0.02);
  log().clear();
  hit_at_step(2, "b", "a");
  frames(1, 0.02);
  EXPECT_EQ(log(), (std::vector<std::string>{"a.fixed", "b.fixed", "c.fixed", "b.hit:a", "a.hit:b", "a.update",
                                             "b.update", "c.update"}));
}

TEST_F(ContactTest, HandlerThatMakesAndDestroysObjectsIsSafeAndThePartnerStillHears) {
  run_scene({{"objects",
              {{{"name", "x"}, {"components", {{{"type", "Merger"}}}}}, {{"name", "y"}, {"components", {{{"type", "Merger"}}}}}}}});
  hit_at_step(1, "x", "y");
  const tx::Ref<Merger> x = tx::find("x").get<Merger>();
  const tx::Ref<Merger> y = tx::find("y").get<Merger>();
  frames(1, 0.02);
  // y was destroyed by x's handler in the same step, yet is still present for its own.
  EXPECT_EQ(log(), (std::vector<std::string>{"x.hit:y:present:dt=0.020000", "made.awake", "made.enable",
                                             "y.hit:x:present:dt=0.020000", "made.awake", "made.enable",
                                             "made.start", "made.start", "made.update", "made.update"}));
  EXPECT_FALSE(tx::alive(x));
  EXPECT_FALSE(tx::alive(y));
  EXPECT_EQ(tx::find_all_with_tag("Untagged").size(), 2u);  // the two made objects
}

TEST_F(ContactTest, DisabledComponentHearsNoContact) {
  json quiet = probe("quiet");
  quiet["components"][0]["enabled"] = false;
  run_scene({{"objects", {probe("loud"), quiet}}});
  hit_at_step(1, "loud", "quiet");
  log().clear();
  frames(1, 0.02);
  EXPECT_EQ(log(), (std::vector<std::string>{"loud.start", "loud.fixed", "loud.hit:quiet", "loud.update"}));
}

// With the Box2D world: a body resting inside a trigger area.
TEST_F(ContactTest, TriggerStayComesOncePerPhysicsStepForEachBodyInside) {
  tx::rt::install_physics(tx::rt::box2d_physics());
  json area = probe("area", {{"position", {0, 0}}});
  area["components"].push_back({{"type", "BoxCollider2D"}, {"size", {4, 4}}, {"is_trigger", true}});
  json body = probe("body", {{"position", {0, 0}}});
  body["components"].push_back({{"type", "Rigidbody2D"}, {"gravity_scale", 0.0}});
  body["components"].push_back({{"type", "CircleCollider2D"}, {"radius", 0.5}});
  run_scene({{"objects", {area, body}}});
  frames(1, 0.1);  // five steps in one frame
  EXPECT_EQ(count_of("area.stay:body"), 5);
  EXPECT_EQ(count_of("body.stay:area"), 5);
  frames(3, 0.02);
  EXPECT_EQ(count_of("area.stay:body"), 8);
}

}  // namespace
