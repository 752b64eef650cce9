// Hierarchy and transforms, removing components, switching scenes.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "fixture.h"
#include "platform/scenes.h"

using namespace fixture;
using nlohmann::json;

namespace {

// Compares each axis with a small tolerance, since turning and scaling in floating point rarely
// lands on the exact value.
void expect_near(tx::Vec3 a, tx::Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

class SceneObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_project();
    // Starts every test with an empty log, whatever the set-up wrote to it.
    log().clear();
  }
};

TEST_F(SceneObjectsTest, ChildTransformFollowsItsParentAndReparentingKeepsTheWorldPlace) {
  run_scene(json::parse(R"({"objects": [
    {"name": "p", "position": [10, 0], "rotation": 90, "scale": [2, 2], "children": [
      {"name": "c", "position": [1, 0], "scale": [0.5, 0.5]}]},
    {"name": "q", "position": [-5, -5]}]})"));
  const tx::ObjectRef p = tx::find("p");
  const tx::ObjectRef c = tx::find("p/c");
  expect_near(c.position(), {10, 2, 0});  // (1, 0) scaled by 2, turned 90 degrees
  EXPECT_NEAR(c.rotation(), 90.0f, 1e-4);
  // The parent's scale of 2 times the child's own 0.5 gives 1.
  expect_near(c.world_scale(), {1, 1, 1});
  c.set_position({12, 0, 0});
  // Setting the world position works backwards through the parent: (12, 0) less (10, 0) is (2, 0),
  // turned back 90 degrees it is (0, -2), and divided by the scale of 2 it is (0, -1).
  expect_near(c.local_position(), {0, -1, 0});
  const tx::ObjectRef q = tx::find("q");
  c.set_parent(q);
  expect_near(c.position(), {12, 0, 0});
  // The new parent has no rotation or scale, so the local place is a plain difference: 12 - (-5) =
  // 17 and 0 - (-5) = 5.
  expect_near(c.local_position(), {17, 5, 0});
  expect_near(c.world_scale(), {1, 1, 1});
  EXPECT_EQ(p.child_count(), 0);
  EXPECT_EQ(q.children(), (std::vector<tx::ObjectRef>{c}));
  // By now c is a child of q, so putting q under c would close a circle.
  EXPECT_THROW(q.set_parent(c), std::invalid_argument);  // no loops
}

TEST_F(SceneObjectsTest, HidingAParentHidesTheTreeAndFindSkipsIt) {
  run_scene({{"objects", {probe("p", {{"children", {probe("c", {{"tag", "K"}})}}})}}});
  frames(1);
  // The first frame's start-up and update calls are cleared away, leaving only what hiding causes.
  log().clear();
  tx::find("p").set_active(false);
  EXPECT_FALSE(tx::alive(tx::find_with_tag("K")));
  EXPECT_EQ(log(), (std::vector<std::string>{"p.disable", "c.disable"}));
  frames(1);
  EXPECT_EQ(log().size(), 2u);  // no updates while hidden
}

// Frames of 5 ms below keep physics steps out of the logs.
TEST_F(SceneObjectsTest, RemovedComponentLeavesAtTheEndOfTheFrameAndTheObjectStays) {
  run_scene({{"objects", {probe("a")}}});
  frames(1, 0.005);
  const tx::ObjectRef a = tx::find("a");
  const tx::Ref<Probe> probe_ref = a.get<Probe>();
  log().clear();
  // Destroying only marks the component. It stays alive and gets one more update in the coming
  // frame, then disable and destroy at the end of it, which is the order the log must show.
  tx::destroy(probe_ref);
  EXPECT_TRUE(tx::alive(probe_ref));
  frames(1, 0.005);
  EXPECT_FALSE(tx::alive(probe_ref));
  EXPECT_TRUE(tx::alive(a));
  EXPECT_FALSE(tx::alive(a.get<Probe>()));
  EXPECT_EQ(log(), (std::vector<std::string>{"a.update", "a.disable", "a.destroy"}));
}

TEST_F(SceneObjectsTest, AsyncLoadIsReadyAfterOneFrameThenReplacesTheSceneAtTheEndOfTheNext) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tx-load-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "zero.json") << json({{"objects", {probe("old")}}}).dump();
  std::ofstream(dir / "one.json") << json({{"objects", {probe("new")}}}).dump();
  std::ofstream(dir / "project.json") << R"({"scenes": ["zero.json", "one.json"]})";
  tx::rt::engine().load_project(dir / "project.json");
  tx::rt::engine().start_scene(0);
  frames(1, 0.005);
  log().clear();

  const tx::scenes::Loading load = tx::scenes::load_async(1);
  // Nothing is loaded inside the request itself; the work starts with the next frame.
  EXPECT_EQ(load.progress(), 0.0f);
  EXPECT_FALSE(load.done());
  // A small scene fits in one frame's share of the work: ready, not yet in.
  frames(1, 0.005);
  EXPECT_FALSE(load.done());
  // Progress stops at 0.9 while the scene is ready but not yet swapped in, and reaches 1 only with
  // the swap.
  EXPECT_FLOAT_EQ(load.progress(), 0.9f);
  EXPECT_EQ(tx::scenes::current(), 0);
  frames(1, 0.005);
  EXPECT_TRUE(load.done());
  EXPECT_EQ(load.progress(), 1.0f);
  EXPECT_EQ(tx::scenes::current(), 1);
  // The old scene is updated in both frames and is fully taken down before the new one wakes. The
  // new scene has no update yet, because it came in at the end of the frame.
  EXPECT_EQ(log(), (std::vector<std::string>{"old.update", "old.update", "old.disable", "old.destroy", "new.awake",
                                             "new.enable"}));
  // The project has only scenes 0 and 1, and a bad index is reported by the call itself, not in a
  // later frame.
  EXPECT_THROW(tx::scenes::load_async(7), tx::rt::DataError);
  std::filesystem::remove_all(dir);
}

}  // namespace
