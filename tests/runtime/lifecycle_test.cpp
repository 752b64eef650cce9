// Lifecycle order, destruction at the end of the frame, handles.
#include "fixture.h"
#include "platform/scenes.h"

using namespace fixture;
using nlohmann::json;

namespace {

// Instantiates a template from its start routine, to test lifecycle of objects made in play.
class Maker : public tx::Component {
 public:
  std::string path;
  // Refers to nothing until make() runs, so it reads as not alive; update() relies on that.
  tx::ObjectRef made;
  bool in_update = false;
  void fields(tx::Fields& f) override {
    f.field("path", path);
    f.field("in_update", in_update);
  }
  void start() override {
    if (!in_update) make("made-in-start");
  }
  void update() override {
    // The alive check makes this happen once while the child lives. Without it each update would
    // add another child, and the second frame's log would hold more make entries.
    if (in_update && !tx::alive(made)) make("made-in-update");
  }
  void make(const std::string& label) {
    // The two labels bracket the instantiate call, so whatever is logged between them ran inside
    // it.
    log().push_back(label + ":before");
    made = tx::instantiate(tx::load_template(path), {1, 2, 0});
    log().push_back(label + ":after");
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_project();
    tx::register_component<Maker>("Maker");
    tx::rt::engine().templates().add_file(
        json::parse(R"({"templates": [{"path": "Things/Child", "object": {"components": [{"type": "Probe", "name": "child"}]}}]})"),
        "things.json");
    // The log is one static list shared by all tests in the process. Clearing it before the scene
    // is run keeps the scene's own awake entries in the comparison.
    log().clear();
  }
};

TEST_F(LifecycleTest, EveryAwakeRunsBeforeAnyStartThenUpdatesInSceneOrder) {
  run_scene({{"objects", {probe("a"), probe("b", {{"children", {probe("c")}}})}}});
  // Loading the scene already wakes and enables everything, parent before child, while start waits
  // for the first frame.
  EXPECT_EQ(log(), (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable", "c.awake", "c.enable"}));
  log().clear();
  frames(1);
  // 1/60 s is less than one physics step, so the first frame has no fixed step.
  EXPECT_EQ(log(), (std::vector<std::string>{"a.start", "b.start", "c.start", "a.update", "b.update", "c.update"}));
}

TEST_F(LifecycleTest, DisabledComponentAndInactiveObjectGetNothingUntilEnabled) {
  json off = probe("off");
  off["components"][0]["enabled"] = false;
  run_scene({{"objects", {off, probe("hidden", {{"active", false}})}}});
  frames(3, 0.02);
  EXPECT_EQ(log(), (std::vector<std::string>{"off.awake"}));  // awake comes even when disabled
  log().clear();

  // This component is already awake, so enabling it adds only the enable call. The hidden object
  // has had no awake yet and gets both when it is activated.
  tx::find("off").get<Probe>()->set_enabled(true);
  // Index 1 is the hidden object, second in the scene after off.
  tx::rt::engine().world().set_active(tx::ObjectRef(tx::rt::engine().world().objects_in_order()[1]), true);
  frames(1, 0.02);
  // One frame of 0.02 s holds one physics step, which shows the order inside a frame: starts, then
  // fixed updates, then updates.
  EXPECT_EQ(log(), (std::vector<std::string>{"off.enable", "hidden.awake", "hidden.enable", "off.start",
                                             "hidden.start", "off.fixed", "hidden.fixed", "off.update",
                                             "hidden.update"}));
}

TEST_F(LifecycleTest, ObjectMadeInPlayAwakesInsideInstantiateAndStartsBeforeItsFirstUpdate) {
  run_scene({{"objects", {{{"name", "maker"}, {"components", {{{"type", "Maker"}, {"path", "Things/Child"}}}}}}}});
  frames(1);
  // Made inside another start: its own start joins the same start pass.
  EXPECT_EQ(log(), (std::vector<std::string>{"made-in-start:before", "child.awake", "child.enable",
                                             "made-in-start:after", "child.start", "child.update"}));
  // The handle kept by the component leads to the child, whose position is the {1, 2, 0} passed to
  // instantiate.
  const tx::ObjectRef made = tx::find("maker").get<Maker>()->made;
  EXPECT_EQ(made.position(), (tx::Vec3{1, 2, 0}));
}

TEST_F(LifecycleTest, ObjectMadeInAFrameStepStartsAndUpdatesFromTheNextFrame) {
  run_scene({{"objects", {{{"name", "maker"},
                           {"components", {{{"type", "Maker"}, {"path", "Things/Child"}, {"in_update", true}}}}}}}});
  frames(1);
  EXPECT_EQ(log(), (std::vector<std::string>{"made-in-update:before", "child.awake", "child.enable",
                                             "made-in-update:after"}));
  log().clear();
  frames(1);
  // Two frames of 1/60 s add up to 0.033 s, enough for one 0.02 s step, hence the single fixed
  // call. The maker logs nothing, as its child is alive.
  EXPECT_EQ(log(), (std::vector<std::string>{"child.start", "child.fixed", "child.update"}));
}

TEST_F(LifecycleTest, DestroyedObjectIsPresentUntilTheEndOfItsFrame) {
  run_scene({{"objects", {probe("a", {{"tag", "T"}, {"children", {probe("kid")}}}), probe("b")}}});
  // Uses up the start calls, so the log compared below holds only updates and the teardown.
  frames(1);
  const tx::ObjectRef a = tx::find("a");
  const tx::ObjectRef kid = a.child(0);
  const tx::Ref<Probe> kid_probe = kid.get<Probe>();
  log().clear();

  // Destroying only schedules the removal: handles, names and tag searches keep working until the
  // frame has run, for the child as well.
  tx::destroy(a);
  EXPECT_TRUE(tx::alive(a));
  EXPECT_TRUE(tx::alive(kid));
  EXPECT_EQ(tx::find_with_tag("T"), a);  // still counts as present
  EXPECT_EQ(a.name(), "a");

  frames(1);
  EXPECT_FALSE(tx::alive(a));
  EXPECT_FALSE(tx::alive(kid));
  EXPECT_FALSE(tx::alive(kid_probe));
  EXPECT_THROW((void)a.name(), tx::DeadReference);
  // A search without a match returns a reference that is not alive instead of throwing.
  EXPECT_FALSE(tx::alive(tx::find_with_tag("T")));
  // Its calls of that frame still came, then it left play.
  EXPECT_EQ(log(), (std::vector<std::string>{"a.fixed", "kid.fixed", "b.fixed", "a.update", "kid.update", "b.update", "a.disable", "a.destroy",
                                             "kid.disable", "kid.destroy"}));
}

TEST_F(LifecycleTest, StaleHandleStaysDeadWhenItsSlotIsReused) {
  run_scene({{"objects", json::array()}});
  const tx::TemplateRef t = tx::load_template("Things/Child");
  const tx::ObjectRef first = tx::instantiate(t, {});
  const tx::Ref<Probe> first_probe = first.get<Probe>();
  tx::destroy(first);
  // The slot is freed at the end of a frame; without this one the first object would still hold
  // it.
  frames(1);
  const tx::ObjectRef second = tx::instantiate(t, {});
  // Guards the test itself: with a different slot, the checks below would pass without proving
  // anything. Since the index is equal, a handle must be told apart by more than its index.
  ASSERT_EQ(second.handle().index, first.handle().index);  // the slot was reused
  EXPECT_FALSE(tx::alive(first));
  EXPECT_FALSE(tx::alive(first_probe));
  EXPECT_TRUE(tx::alive(second));
  EXPECT_THROW((void)first_probe->name, tx::DeadReference);
}

TEST_F(LifecycleTest, FindWithTagSeesActiveObjectsOnlyInSceneOrder) {
  run_scene({{"objects",
              {probe("hidden", {{"tag", "X"}, {"active", false}}),
               probe("parent-off", {{"active", false}, {"children", {probe("under", {{"tag", "X"}})}}}),
               probe("one", {{"tag", "X"}}), probe("other", {{"tag", "Y"}}), probe("two", {{"tag", "X"}})}}});
  const std::vector<tx::ObjectRef> all = tx::find_all_with_tag("X");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name(), "one");
  EXPECT_EQ(all[1].name(), "two");
  EXPECT_EQ(tx::find_with_tag("X").name(), "one");
  EXPECT_FALSE(tx::alive(tx::find_with_tag("nothing")));
}

// The disabled component has had its awake call, yet being awake is not enough to receive focus
// changes.
TEST_F(LifecycleTest, FocusReachesEnabledComponentsOnly) {
  json off = probe("off");
  off["components"][0]["enabled"] = false;
  run_scene({{"objects", {probe("on"), off}}});
  // Drops the awake and enable entries, leaving just what the focus call adds.
  log().clear();
  tx::rt::engine().focus(false);
  EXPECT_EQ(log(), (std::vector<std::string>{"on.blur"}));
}

TEST_F(LifecycleTest, QuitReachesLiveComponentsInSceneOrderBeforeTheSceneIsTakenDown) {
  json off = probe("off");
  off["components"][0]["enabled"] = false;
  run_scene({{"objects", {probe("a", {{"children", {probe("c")}}}), off, probe("b")}}});
  frames(1);
  // Asking to quit ends the run after the frame; the hook comes with the host's shutdown.
  tx::scenes::quit();
  frames(1);
  EXPECT_TRUE(tx::rt::engine().quit_requested());
  // The frame only records the request. A host has to call shutdown for components to hear of it.
  EXPECT_EQ(count_of("a.quit"), 0);
  log().clear();
  tx::rt::engine().shutdown();
  // Fatal on purpose: the next line reads three entries and would run past the end of a shorter
  // log.
  ASSERT_GE(log().size(), 3u);
  // Only the first three entries are compared, because the teardown calls follow them. The child c
  // comes before b, as its parent a stands earlier in the scene.
  EXPECT_EQ(std::vector<std::string>(log().begin(), log().begin() + 3), (std::vector<std::string>{"a.quit", "c.quit", "b.quit"}));
  EXPECT_EQ(count_of("off.quit"), 0);
  EXPECT_EQ(count_of("a.destroy"), 1);
  tx::rt::engine().shutdown();  // nothing left to quit
  // The log was not cleared in between, so a repeated hook would make this 2.
  EXPECT_EQ(count_of("a.quit"), 1);
}

}  // namespace
