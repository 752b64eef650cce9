// The loading scene: the advertising service starts with it, the bar follows the
// load's progress, and build index 1 takes over.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/ads.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "runtime/engine.h"
#include "runtime/services/services.h"
#include "shell/Level_Loader.h"

namespace {

struct BarCase {
    float progress;
    float bar;
};

class LoadingScene : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / (std::string("tumbrelix-loader-") + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
        tx::services::Config config;
        config.data_dir = dir_;
        config.seed = 7;
        tx::services::configure(config);
        Level_Loader::Register();
        // The loading scene of the game in front of the runtime's demo scene.
        tx::rt::engine().load_project(std::filesystem::path(TUMBRELIX_TEST_DIR) / "../../data/shell/project.json");
        tx::rt::engine().start_scene(0);
    }
    void TearDown() override {
        tx::rt::engine().shutdown();
        std::filesystem::remove_all(dir_);
    }
    static float bar() {
        const tx::ObjectRef o = tx::find("Loading_Slider");
        return o.get<tx::Slider>()->value();
    }
    std::filesystem::path dir_;
};

}  // namespace

TEST(LevelLoaderBar, FullOnceTheProgressReachesNineTenths) {
    const BarCase cases[] = {{0.0f, 0.0f}, {0.45f, 0.5f}, {0.81f, 0.9f}, {0.9f, 1.0f}, {0.95f, 1.0f}, {1.0f, 1.0f}, {-0.1f, 0.0f}};
    for (const BarCase& c : cases) EXPECT_NEAR(Level_Loader_Bar(c.progress), c.bar, 1e-6f) << "progress " << c.progress;
}

TEST_F(LoadingScene, StartsAdsThenFillsTheBarAndHandsOverToSceneOne) {
    // Scene start initialised the advertising service, before any frame.
    EXPECT_TRUE(tx::ads::is_initialized());
    EXPECT_EQ(tx::scenes::current(), 0);

    // Frame 1: the start routine asks for scene 1; nothing is read yet.
    tx::rt::engine().frame(1.0 / 60.0);
    EXPECT_EQ(tx::scenes::current(), 0);
    EXPECT_FLOAT_EQ(bar(), 0.0f);

    // The following frames: the work is done a share per frame and the bar follows; it is
    // full in the frame at whose end scene 1 replaces the loading scene. A spy's routine,
    // started after the loader's, reads the bar each frame.
    struct Spy : tx::Component {
        std::vector<float>* out = nullptr;
        tx::Ref<tx::Slider> s;
        tx::Routine watch() {
            for (;;) {
                out->push_back(s->value());
                co_await tx::next_frame();
            }
        }
    };
    std::vector<float> seen;
    auto spy = tx::find("Level_Loader").add<Spy>();
    spy->out = &seen;
    spy->s = tx::find("Loading_Slider").get<tx::Slider>();
    spy->start_routine(spy->watch());
    for (int f = 0; f < 100 && tx::scenes::current() == 0; ++f) tx::rt::engine().frame(1.0 / 60.0);
    ASSERT_GE(seen.size(), 2u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(tx::scenes::current(), 1);
    EXPECT_FALSE(tx::alive(tx::find("Level_Loader")));
}

