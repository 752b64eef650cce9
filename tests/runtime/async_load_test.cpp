// Scene loads spread over frames: the progress follows the work done, the new
// scene is built aside and swapped in after the frame that finished it, a
// host's own items count in the same progress, and a fault names its item.
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "runtime/services/services.h"
#include "shell/Level_Loader.h"

using namespace fixture;
using nlohmann::json;

namespace {

// 12 skins x 11 values: the size of the game's ball family.
const char* const balls_json = R"({"families": [{
  "family": "Balls/Type-${skin.#}/${value}_Ball",
  "tables": {"skin": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11],
             "value": ["2", "4", "8", "16", "32", "64", "128", "256", "512", "1024", "2048"]},
  "object": {"tag": "${value}", "components": [{"type": "Probe", "name": "ball-${skin.#}-${value}"}]}}]})";

// Scene 1: five probes and one ball instance (12 build steps); with the plan's
// 3 items, the 132 template checks and 13 host items, 160 items in all.
constexpr int budget = 8;
constexpr std::size_t total_items = 160;
constexpr int host_items = 13;

class AsyncLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_project();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("tx-async-") + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
    tx::services::Config config;
    config.data_dir = dir_;
    config.seed = 3;
    tx::services::configure(config);
    Level_Loader::Register();
    write("balls.json", balls_json);
    json one = {{"objects", json::array()}};
    for (const char* n : {"n1", "n2", "n3", "n4", "n5"}) one["objects"].push_back(probe(n));
    one["objects"].push_back({{"template", "Balls/Type-3/64_Ball"}, {"name", "Ball"}});
    write("one.json", one.dump());
    write("zero.json", json({{"objects", {probe("old")}}}).dump());
    write("project.json", R"({"scenes": ["zero.json", "one.json"], "templates": ["balls.json"]})");
    tx::rt::engine().set_load_budget(budget);
    tx::rt::engine().set_load_hook([this](const tx::rt::LoadPlan& plan) {
      std::vector<tx::rt::LoadItem> items;
      for (int i = 0; i < host_items; ++i)
        items.push_back({"host item " + std::to_string(i), [this, scene = &plan.scene](const tx::rt::IncomingScene& in) {
                           // Built and bound aside: every object is there, none has woken.
                           seen_objects_ = in.objects.size();
                           seen_plan_ = &in.scene == scene;
                           if (fail_host_) throw std::runtime_error("no such art");
                           ++host_runs_;
                         }});
      return items;
    });
  }
  void TearDown() override {
    tx::rt::engine().set_load_hook({});
    tx::rt::engine().shutdown();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }
  void start(const std::string& zero = "zero.json") {
    write("project.json", R"({"scenes": [")" + zero + R"(", "one.json"], "templates": ["balls.json", "more.json"]})");
    if (!std::filesystem::exists(dir_ / "more.json")) write("more.json", "{}");
    tx::rt::engine().load_project(dir_ / "project.json");
    tx::rt::engine().start_scene(0);
  }

  std::filesystem::path dir_;
  std::size_t seen_objects_ = 0;
  bool seen_plan_ = false;
  bool fail_host_ = false;
  int host_runs_ = 0;
};

TEST_F(AsyncLoadTest, ProgressRisesWithTheWorkThenTheReadySceneIsSwappedInAfterOneMoreFrame) {
  start();
  frames(1);
  log().clear();
  const tx::scenes::Loading load = tx::scenes::load_async(1);
  EXPECT_EQ(load.progress(), 0.0f);

  std::vector<float> seen;
  int frames_run = 0;
  while (load.progress() < 0.9f && frames_run < 100) {
    frames(1);
    ++frames_run;
    seen.push_back(load.progress());
    if (load.progress() < 0.9f) {
      // Not ready: some template or host item is still to do, and the old scene runs on.
      EXPECT_LT(host_runs_, host_items);
      EXPECT_EQ(tx::scenes::current(), 0);
    }
  }
  // 160 items, 8 a frame.
  EXPECT_EQ(frames_run, static_cast<int>(total_items) / budget);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << "frame " << i;
  EXPECT_FLOAT_EQ(seen[seen.size() / 2 - 1], 0.45f);
  // 0.9: everything ready, nothing of the new scene awake yet, the old one still running.
  EXPECT_FLOAT_EQ(load.progress(), 0.9f);
  EXPECT_FALSE(load.done());
  EXPECT_EQ(host_runs_, host_items);
  EXPECT_EQ(seen_objects_, 6u);
  EXPECT_TRUE(seen_plan_);
  for (const std::string& p : tx::rt::engine().templates().paths()) EXPECT_TRUE(tx::rt::engine().templates().checked(p)) << p;
  EXPECT_EQ(count_of("n1.awake"), 0);
  EXPECT_EQ(tx::scenes::current(), 0);

  log().clear();
  frames(1);
  EXPECT_TRUE(load.done());
  EXPECT_EQ(load.progress(), 1.0f);
  EXPECT_EQ(tx::scenes::current(), 1);
  EXPECT_LT(index_of("old.update"), index_of("old.destroy"));
  EXPECT_LT(index_of("old.destroy"), index_of("n1.awake"));
  EXPECT_LT(index_of("n5.awake"), index_of("ball-3-64.awake"));
  EXPECT_TRUE(tx::alive(tx::find("Ball")));
  EXPECT_EQ(tx::find("Ball").tag(), "64");
  // The checked templates stay checked: a second load has only the scene's own work.
  const tx::scenes::Loading again = tx::scenes::load_async(1);
  frames(1);
  EXPECT_FLOAT_EQ(again.progress(), 8.0f / (3 + 12 + host_items) * 0.9f);
}

TEST_F(AsyncLoadTest, HostItemsCountByTheirCostAndAWholeBudgetTakesAFrameToItself) {
  write("one.json", json({{"objects", {probe("a")}}}).dump());
  write("balls.json", "{}");
  start();
  std::vector<int> ran;
  tx::rt::engine().set_load_hook([&ran](const tx::rt::LoadPlan& plan) {
    std::vector<tx::rt::LoadItem> items;
    for (const int cost : {1, plan.budget, 1, 3})
      items.push_back({"item", [&ran, cost](const tx::rt::IncomingScene&) { ran.push_back(cost); }, cost});
    return items;
  });
  const tx::scenes::Loading load = tx::scenes::load_async(1);
  // 3 + 2 build steps + 13 units of the host: 18. Budget 8 a frame: 6 (the next item does
  // not fit), then the big one alone, then the rest.
  const float expected[] = {6.0f / 18, 14.0f / 18, 1.0f};
  for (const float e : expected) {
    frames(1);
    EXPECT_FLOAT_EQ(load.progress(), 0.9f * e);
  }
  EXPECT_EQ(ran, (std::vector<int>{1, budget, 1, 3}));
  EXPECT_FALSE(load.done());
  frames(1);
  EXPECT_TRUE(load.done());
}

TEST_F(AsyncLoadTest, LevelLoaderBarFollowsTheProgressAndTheSceneTakesOverAfterItIsFull) {
  write("loader.json", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}],
     "children": [{"name": "Bar", "components": [{"type": "Slider", "min": 0, "max": 1, "value": 0}]}]},
    {"name": "Loader", "components": [{"type": "Level_Loader", "loading_slider": "Bar"}]}]})");
  start("loader.json");
  const auto bar = [] { return tx::find("Canvas/Bar").get<tx::Slider>()->value(); };
  // Frame 1 asks for the load; each later frame's routine shows the work of the frames before it.
  std::vector<float> bars;
  for (int f = 1; tx::scenes::current() == 0 && f < 100; ++f) {
    frames(1);
    if (tx::scenes::current() == 0) bars.push_back(bar());
  }
  ASSERT_EQ(tx::scenes::current(), 1);
  // Frames 1..21 on the bar; at frame 22 it is full and the scene changes at that frame's end.
  ASSERT_EQ(bars.size(), total_items / budget + 1);
  EXPECT_FLOAT_EQ(bars[0], 0.0f);
  EXPECT_FLOAT_EQ(bars[1], 0.0f);  // asked in frame 1, first slice at the end of frame 2
  for (std::size_t i = 2; i < bars.size(); ++i) EXPECT_GT(bars[i], bars[i - 1]) << "frame " << i + 1;
  EXPECT_FLOAT_EQ(bars[11], 0.5f);  // frame 12: ten slices, 80 of 160 items, progress 0.45
  EXPECT_LT(bars.back(), 1.0f);
  EXPECT_FALSE(tx::alive(tx::find("Loader")));
}

TEST_F(AsyncLoadTest, AFaultMidLoadStopsWithItsMessageAndKeepsTheRunningScene) {
  struct Case {
    const char* what;
    std::function<void()> set_up;
    std::string message;  // the message starts with this
  };
  const std::string d = dir_.string() + "/";
  const Case cases[] = {
      {"malformed scene file", [&] { write("one.json", "{\"objects\": [\n  {\"name\": \"x\",]\n}"); },
       d + "one.json: malformed JSON at line 2"},
      {"scene file gone", [&] { std::filesystem::remove(dir_ / "one.json"); }, d + "one.json: cannot be read"},
      {"instance of a missing template",
       [&] { write("one.json", R"({"objects": [{"name": "a"}, {"template": "Crates/Big"}]})"); },
       d + "one.json: object 'Big': no template at 'Crates/Big'"},
      {"bad template of the project",
       [&] { write("more.json", R"({"templates": [{"path": "Crates/Bad", "object": {"components": [{"type": "Probe", "nmae": "x"}]}}]})"); },
       d + "more.json: template 'Crates/Bad': object 'Bad': component 'Probe': unknown field 'nmae'"},
      {"host item", [&] { fail_host_ = true; }, d + "one.json: host item 0: no such art"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("one.json", R"({"objects": [{"name": "a", "components": [{"type": "Probe", "name": "a"}]}]})");
    write("more.json", "{}");
    fail_host_ = false;
    c.set_up();
    start();
    const tx::scenes::Loading load = tx::scenes::load_async(1);
    std::string message;
    int frame = 0;
    while (message.empty() && frame < 100) {
      ++frame;
      try {
        frames(1);
      } catch (const tx::rt::DataError& e) {
        message = e.what();
      }
    }
    EXPECT_TRUE(message.starts_with(c.message)) << message;
    EXPECT_GE(frame, 1);
    EXPECT_FALSE(load.done());
    // The load is dropped; the scene that ran goes on.
    EXPECT_NO_THROW(frames(3));
    EXPECT_EQ(tx::scenes::current(), 0);
    EXPECT_TRUE(tx::alive(tx::find("old")));
  }
}

}  // namespace
