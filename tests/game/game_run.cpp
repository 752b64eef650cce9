/*
 * Runs the real game without a window for the game tests: it sets up a private save location,
 * starts the game scene with a fixed seed and steps it frame by frame. Drops are made through
 * touch input as a player would make them, while buttons are pressed directly. The engine is
 * shared by the whole process, so a GameRun has to exist before start(), and start() has to come
 * before frames, drops or presses. The helpers at the end read the board back from the game's own
 * globals.
 */
#include "game_run.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/Game_Types.h"
#include "core/Global_Vars.h"
#include "persistence/Save_Fn.h"
#include "play/Spawn_Fn.h"
#include "play/Touch_Fn.h"
#include "play/collision_Fn.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "runtime/engine.h"
#include "shell/Meter_Save_Types.h"

namespace game_test {

namespace {

std::filesystem::path fresh_dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, and the directory gets a plain name instead.
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "run";
  std::filesystem::path d = std::filesystem::temp_directory_path() /
                            ("tumbrelix-game-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d / "data");
  std::filesystem::create_directories(d / "config");
  return d;
}

}  // namespace

GameRun::GameRun() : dir(fresh_dir()) {
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  register_core_play_types();
  register_meter_save_types();
}

GameRun::~GameRun() {
  // The overload with an error code does not throw on a file system error, which in a destructor
  // would end the process.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

void GameRun::start() {
  tx::random::seed(20251222u);  // the same balls in every run
  tx::rt::Engine& e = tx::rt::engine();
  // The project is loaded once per process; later runs only start the scene again.
  if (e.project().scenes.empty()) e.load_project(std::filesystem::path(TUMBRELIX_DATA_DIR) / "project.json");
  e.start_scene(1);
}

void GameRun::frame(std::vector<tx::Touch> touches) {
  tx::rt::Engine& e = tx::rt::engine();
  // Must come before the next line, which moves the list away.
  if (!touches.empty()) e.input().set_pointer(touches.back().position);
  e.input().set_touches(std::move(touches));
  e.frame(frame_dt);
}

void GameRun::frames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

// The condition is tested before each frame and once more after the last, so a limit of 0 only
// tests it.
bool GameRun::run_until(const std::function<bool()>& done, int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    if (done()) return true;
    frame();
  }
  return done();
}

// Drags the waiting ball to world x and lets go. With finger_down the caller has already begun
// touch 1, so no second began is sent.
void GameRun::drop_at(float x, bool finger_down) {
  const tx::ObjectRef ball = Spawn_Fn::Touch_Spwaned_Ball;
  if (!tx::alive(ball)) throw std::logic_error("drop_at: no waiting ball");
  tx::Vec2 finger{540.0f, 1250.0f};
  if (!finger_down) frame({{.id = 1, .phase = tx::TouchPhase::began, .position = finger, .delta = {}}});
  // Steers by feedback: each round measures the remaining gap and turns it into finger pixels
  // through the ball's speed. With a speed of 0.01 and a gap of 3 that asks for 300 pixels, sent
  // as 60 a frame. After 40 rounds the ball is released wherever it is.
  for (int i = 0; i < 40; ++i) {
    const float speed = ball.get<Touch_Fn>()->_TouchSPEED;
    const float gap = x - ball.position().x;
    if (std::fabs(gap) < 0.01f) break;
    const float dx = std::clamp(gap / speed, -60.0f, 60.0f);
    finger.x += dx;
    frame({{.id = 1, .phase = tx::TouchPhase::moved, .position = finger, .delta = {dx, 0.0f}}});
  }
  // A frame without movement comes between the last drag and the release.
  frame({{.id = 1, .phase = tx::TouchPhase::stationary, .position = finger, .delta = {}}});
  frame({{.id = 1, .phase = tx::TouchPhase::ended, .position = finger, .delta = {}}});
}

void GameRun::press(tx::ObjectRef control) {
  const tx::Ref<tx::Button> button = control.get<tx::Button>();
  if (!tx::alive(button) || !control.active_in_hierarchy())
    throw std::logic_error("press: no active button on " + control.name());
  button->press();
  frame();
}

std::filesystem::path GameRun::save_file() const {
  return tx::files::data_dir() + std::string(Save_Fn::File_Name);
}

std::string label_of(tx::ObjectRef ball) {
  const tx::Ref<tx::WorldText> t = ball.get_in_children<tx::WorldText>(true);
  return tx::alive(t) ? t->text : std::string();
}

std::vector<BallState> board() {
  std::vector<BallState> out;
  for (tx::ObjectRef o : Global_Vars::TotalBalls_Spwaned) {
    // Balls already destroyed can still be in the list and are skipped. The live ones must carry a
    // collision_Fn, as it is read without a check.
    if (!tx::alive(o)) continue;
    const tx::Ref<collision_Fn> c = o.get<collision_Fn>();
    out.push_back({c->this_ballID, c->this_ballSERIES, o.position(), label_of(o)});
  }
  return out;
}

}  // namespace game_test
