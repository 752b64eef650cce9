// The running game as the window sees it: motion eased between physics steps,
// presses on controls under the pointer, and the advertisement overlays.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "hosts/desktop/art_data.h"
#include "hosts/desktop/desktop.h"
#include "hosts/desktop/runtime_stage.h"
#include "platform/ads.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "runtime/engine.h"
#include "runtime/services/services.h"

using namespace tx::desktop;
namespace fs = std::filesystem;

namespace {

class GameStage : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / (std::string("tumbrelix-stage-") + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
        tx::services::Config config;
        config.data_dir = dir_;
        config.seed = 3;
        presenter_ = std::make_shared<tx::services::TimedAdPresenter>(tx::services::TimedAdPresenter::Timing{2.0, 0.5});
        config.ads = presenter_;
        tx::services::configure(config);
        tx::rt::engine().load_project(fs::path(TUMBRELIX_SOURCE_DATA) / "demo" / "project.json");
        tx::rt::engine().start_scene(0);
        art_ = load_art_from(TUMBRELIX_SOURCE_DATA);
        stage_.emplace(*art_);
    }
    void TearDown() override {
        stage_.reset();
        tx::rt::engine().shutdown();
        fs::remove_all(dir_);
    }

    void frame(double dt, std::vector<TouchSample> touches = {}) {
        stage_->input(touches, touches.empty() ? Point{} : touches.back().position, !touches.empty());
        stage_->advance(dt);
    }
    // Where the stage draws the ball sprite of an object.
    std::optional<Vec> drawn(const std::string& name) {
        Frame f;
        stage_->collect(f);
        const tx::Vec3 at = tx::find(name).position();
        // The sprite nearest the object's own position is its own.
        std::optional<Vec> best;
        float best_d = 1e9f;
        for (const WorldItem& it : f.world) {
            if (it.kind != WorldKind::sprite || it.sprite != "ball") continue;
            const float d = std::hypot(it.pos.x - at.x, it.pos.y - at.y);
            if (d < best_d) {
                best_d = d;
                best = it.pos;
            }
        }
        return best;
    }

    fs::path dir_;
    std::shared_ptr<tx::services::TimedAdPresenter> presenter_;
    std::shared_ptr<const ArtData> art_;
    std::optional<RuntimeStage> stage_;
};

}  // namespace

TEST_F(GameStage, FallingBodiesAreDrawnBetweenTheirLastTwoPhysicsSteps) {
    // Let the first step happen so every ball has a step behind it.
    for (int i = 0; i < 12; ++i) frame(0.005);
    const std::string ball = "Ball 12";  // high up: falls freely for a while
    std::vector<float> drawn_y, body_y;
    for (int i = 0; i < 16; ++i) {
        frame(0.005);  // four frames per 0.02 s physics step
        drawn_y.push_back(drawn(ball)->y);
        body_y.push_back(tx::find(ball).position().y);
    }
    int body_moves = 0, drawn_moves = 0;
    for (std::size_t i = 1; i < drawn_y.size(); ++i) {
        body_moves += body_y[i] != body_y[i - 1];
        drawn_moves += drawn_y[i] < drawn_y[i - 1];
        // One step behind the body, never ahead of it.
        EXPECT_GE(drawn_y[i], body_y[i] - 1e-5f);
    }
    EXPECT_LE(body_moves, 5) << "the body moves only at physics steps";
    EXPECT_EQ(drawn_moves, 15) << "the drawn ball moves down every frame";
}

TEST_F(GameStage, RewardedOverlayCountsDownAndItsCloseControlEndsItEarly) {
    tx::ads::initialize();
    std::optional<bool> watched;
    tx::ads::show_rewarded([&](bool w) { watched = w; });
    frame(1.0 / 60.0);
    Frame f;
    stage_->collect(f);
    bool countdown = false, close = false;
    for (const UiItem& it : f.ui) {
        countdown |= it.kind == UiKind::text && it.text.rfind("Reward in ", 0) == 0;
        close |= it.kind == UiKind::button && it.text == "X";
    }
    EXPECT_TRUE(countdown);
    EXPECT_TRUE(close) << "a rewarded video can be closed at any time";
    for (int i = 0; i < 40; ++i) frame(1.0 / 60.0);
    // A tap on the close control: the video ends early and is not watched.
    const CanvasRect r = ad_close_rect();
    const Point at{r.x + r.w / 2, r.y + r.h / 2};
    frame(1.0 / 60.0, {{0, TouchPhase::began, at, {}}});
    frame(1.0 / 60.0, {{0, TouchPhase::ended, at, {}}});
    frame(1.0 / 60.0);
    ASSERT_TRUE(watched.has_value());
    EXPECT_FALSE(*watched);

    // Left alone, the next one runs to the end and counts as watched.
    watched.reset();
    tx::ads::show_rewarded([&](bool w) { watched = w; });
    for (int i = 0; i < 150 && !watched; ++i) frame(1.0 / 60.0);
    ASSERT_TRUE(watched.has_value());
    EXPECT_TRUE(*watched);
}

TEST_F(GameStage, InterstitialShowsItsCloseControlAfterAMomentAndTakesEveryTouch) {
    tx::ads::initialize();
    tx::ads::show_interstitial();
    frame(1.0 / 60.0);
    const auto has_close = [&] {
        Frame f;
        stage_->collect(f);
        for (const UiItem& it : f.ui) {
            if (it.kind == UiKind::button && it.text == "X") return true;
        }
        return false;
    };
    EXPECT_FALSE(has_close());
    for (int i = 0; i < 40; ++i) frame(1.0 / 60.0);
    EXPECT_TRUE(has_close());
    // Touches elsewhere do not reach the game while it is up.
    frame(1.0 / 60.0, {{0, TouchPhase::began, {540, 1500}, {}}});
    EXPECT_EQ(tx::touch_count(), 0);
    frame(1.0 / 60.0, {{0, TouchPhase::ended, {540, 1500}, {}}});
    EXPECT_TRUE(tx::services::ads().overlay().has_value());
    const CanvasRect r = ad_close_rect();
    frame(1.0 / 60.0, {{1, TouchPhase::began, {r.x + 10, r.y + 10}, {}}});
    frame(1.0 / 60.0);
    EXPECT_FALSE(tx::services::ads().overlay().has_value());
}

TEST_F(GameStage, BannerStripSitsAtTheBottomOfTheCanvas) {
    tx::ads::initialize();
    tx::ads::show_banner();
    frame(1.0 / 60.0);
    Frame f;
    stage_->collect(f);
    bool strip = false;
    for (const UiItem& it : f.ui) strip |= it.kind == UiKind::image && it.w == canvas_width && it.y + it.h == canvas_height;
    EXPECT_TRUE(strip);
}

TEST(CanvasAxes, HostAndRuntimeCanvasesMeetAtTheCorners) {
    EXPECT_EQ(host_to_runtime_canvas({0, 0}).y, canvas_height);  // top-left is (0, 1920) for the runtime
    EXPECT_EQ(host_to_runtime_canvas({0, canvas_height}).y, 0.0f);
    const Point p = runtime_to_host_canvas(host_to_runtime_canvas({123, 456}));
    EXPECT_FLOAT_EQ(p.x, 123.0f);
    EXPECT_FLOAT_EQ(p.y, 456.0f);
}

TEST_F(GameStage, ControlUnderThePointerTakesThePressWhenTheTouchEndsOnIt) {
    tx::rt::engine().start_scene_json(nlohmann::json::parse(R"({"objects": [
        {"name": "Target"},
        {"name": "Canvas", "position": [540, 960, 0], "components": [{"type": "Canvas"}], "children": [
            {"name": "Btn", "components": [{"type": "Button", "size": [300, 200], "on_click": [{"object": "Target", "op": "hide"}]}]}]}]})"),
                                      "button test");
    const auto button_state = [&] {
        Frame f;
        stage_->collect(f);
        for (const UiItem& it : f.ui) {
            if (it.kind == UiKind::button) return it.state;
        }
        return -1;
    };
    const Point on{540, 960}, off{540, 300};
    frame(1.0 / 60.0);
    // Down on the button, slide off, let go elsewhere: no press.
    frame(1.0 / 60.0, {{0, TouchPhase::began, on, {}}});
    EXPECT_EQ(button_state(), 1) << "held: the pressed look";
    frame(1.0 / 60.0, {{0, TouchPhase::moved, off, {0, -660}}});
    EXPECT_EQ(button_state(), 0) << "slid off: normal again";
    frame(1.0 / 60.0, {{0, TouchPhase::ended, off, {}}});
    frame(1.0 / 60.0);
    EXPECT_TRUE(tx::find("Target").active_self());
    // Down and up on it: pressed, and the touches still reach the game.
    frame(1.0 / 60.0, {{1, TouchPhase::began, on, {}}});
    EXPECT_EQ(tx::touch_count(), 1);
    frame(1.0 / 60.0, {{1, TouchPhase::ended, on, {}}});
    frame(1.0 / 60.0);
    EXPECT_FALSE(alive(tx::find("Target"))) << "find() sees active objects only: the button hid it";
}
