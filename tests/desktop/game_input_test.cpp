// The game's own project in the window's input path: SDL mouse events go through
// the touch tracker and the runtime stage into the game, as in the window's loop,
// but with fixed frame times and no display.
#include <unistd.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Game_Types.h"
#include "core/Global_Vars.h"
#include "hosts/desktop/art_data.h"
#include "hosts/desktop/desktop.h"
#include "hosts/desktop/runtime_stage.h"
#include "hosts/desktop/touch_input.h"
#include "hosts/desktop/viewport.h"
#include "platform/camera.h"
#include "play/Spawn_Fn.h"
#include "play/Touch_Fn.h"
#include "runtime/engine.h"
#include "runtime/services/services.h"
#include "shell/Level_Loader.h"
#include "shell/Meter_Save_Types.h"

using namespace tx::desktop;
namespace fs = std::filesystem;

namespace {

// The window's default size, in points, with a drawable of the same size.
constexpr int window_w = 540;
constexpr int window_h = 960;
constexpr double frame_dt = 1.0 / 60.0;

SDL_Event mouse_button(Uint32 type, Point at) {
    SDL_Event e{};
    e.type = type;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<Sint32>(at.x);
    e.button.y = static_cast<Sint32>(at.y);
    return e;
}

SDL_Event mouse_drag(Point at) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = 0;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = static_cast<Sint32>(at.x);
    e.motion.y = static_cast<Sint32>(at.y);
    return e;
}

class GameInput : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = fs::temp_directory_path() / (std::string("tumbrelix-game-input-") + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        tx::services::Config config;
        config.data_dir = dir_;
        config.seed = 1;
        config.ads = std::make_shared<tx::services::TimedAdPresenter>();
        tx::services::configure(config);
        Level_Loader::Register();
        register_core_play_types();
        register_meter_save_types();
        // As the window starts it: the loading scene, which brings in the game.
        tx::rt::engine().load_project(fs::path(TUMBRELIX_SOURCE_DATA) / "project.json");
        tx::rt::engine().start_scene(0);
        art_ = load_art_from(TUMBRELIX_SOURCE_DATA);
        stage_.emplace(*art_);
        to_canvas_.window = [](float x, float y) {
            return drawable_to_canvas(fit_canvas(window_w, window_h), window_to_drawable({x, y}, window_w, window_h, window_w, window_h));
        };
        to_canvas_.finger = [](float nx, float ny) { return Point{nx * canvas_width, ny * canvas_height}; };
    }
    void TearDown() override {
        stage_.reset();
        tx::rt::engine().shutdown();
        fs::remove_all(dir_);
    }

    // One turn of the window's loop: the events since the last frame, then the frame.
    void frame(const std::vector<SDL_Event>& events = {}) {
        for (const SDL_Event& e : events) track_pointer_event(touches_, e, to_canvas_);
        const std::vector<TouchSample> now = touches_.next_frame();
        stage_->input(now, touches_.pointer(), touches_.has_pointer());
        stage_->advance(frame_dt);
    }

    // Runs frames until the game scene has a waiting ball that follows the finger.
    tx::ObjectRef waiting_ball() {
        for (int i = 0; i < 600; ++i) {
            const tx::ObjectRef ball = Spawn_Fn::Touch_Spwaned_Ball;
            if (Global_Vars::Touch_STATUS && tx::alive(ball) && tx::alive(ball.get<Touch_Fn>()) && ball.get<Touch_Fn>()->_TouchSPEED > 0.0f) return ball;
            frame();
        }
        return {};
    }

    // Where an object appears in the window, in window points.
    static Point in_window(tx::ObjectRef o) {
        const Point canvas = runtime_to_host_canvas(tx::main_camera()->world_to_canvas(o.position()));
        const Viewport vp = fit_canvas(window_w, window_h);
        return canvas_to_drawable(vp, canvas);
    }

    fs::path dir_;
    std::shared_ptr<const ArtData> art_;
    std::optional<RuntimeStage> stage_;
    TouchTracker touches_;
    PointerMapping to_canvas_;
};

}  // namespace

// Press on the waiting ball, drag 60 points to the right and let go: the ball
// follows the whole drag, drops on release and lands on the board, whether the
// events come one per frame or all between two frames (a slow frame, such as
// the first picture of the game scene).
TEST_P(GameInput, MouseDragOnTheWaitingBallMovesAndDropsIt) {
    const bool one_frame = GetParam();
    const tx::ObjectRef ball = waiting_ball();
    ASSERT_TRUE(tx::alive(ball)) << "no waiting ball in the game scene";
    const float start_x = ball.position().x;
    const float speed = ball.get<Touch_Fn>()->_TouchSPEED;
    const Point at = in_window(ball);
    const std::vector<SDL_Event> gesture = {mouse_button(SDL_MOUSEBUTTONDOWN, at), mouse_drag({at.x + 20, at.y}), mouse_drag({at.x + 60, at.y}),
                                            mouse_button(SDL_MOUSEBUTTONUP, {at.x + 60, at.y})};
    if (one_frame) {
        frame(gesture);
    } else {
        for (const SDL_Event& e : gesture) frame({e});
    }
    // Dropped within a few frames of the release, having come the whole way.
    for (int i = 0; i < 4 && ball.get<Touch_Fn>()->enabled(); ++i) frame();
    ASSERT_FALSE(ball.get<Touch_Fn>()->enabled()) << "the ball was not dropped";
    // 60 window points are 120 canvas pixels.
    EXPECT_NEAR(ball.position().x, start_x + 120.0f * speed, 1e-3f);
    const auto on_board = [&] {
        const auto& board = Global_Vars::TotalBalls_Spwaned;
        return std::find(board.begin(), board.end(), ball) != board.end();
    };
    for (int i = 0; i < 300 && !on_board(); ++i) frame();
    EXPECT_TRUE(on_board()) << "the dropped ball never reached the board";
}

INSTANTIATE_TEST_SUITE_P(Gestures, GameInput, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? std::string("AllInOneFrame") : std::string("OnePerFrame"); });
