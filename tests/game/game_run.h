// A whole game run without a window: the real project data, the real scene,
// fixed 0.02 s frames (one physics step each) and touches fed to the input.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/scene.h"

namespace game_test {

class GameRun {
 public:
  static constexpr double frame_dt = 0.02;

  // Gives the run fresh data and config directories of its own.
  GameRun();
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // Loads the project and starts the game scene (its start-up, then its
  // start routines in the first frame).
  void start();
  // Starts the game scene again, as a new launch of the game would.
  void restart() { start(); }

  void frame(std::vector<tx::Touch> touches = {});
  void frames(int n);
  // Runs frames until done() holds; false if it never did within max_frames.
  bool run_until(const std::function<bool()>& done, int max_frames);

  // Drags the waiting ball to x through the touch input and lets go; with
  // finger_down the finger is already on the screen from earlier frames.
  void drop_at(float x, bool finger_down = false);
  // Presses the button on a control, as the runner's scripted presses do,
  // then runs a frame.
  void press(tx::ObjectRef control);

  std::filesystem::path save_file() const;

  std::filesystem::path dir;
};

// A ball of the board as a test compares them.
struct BallState {
  int id = 0;
  int series = 0;
  tx::Vec3 position;
  std::string label;
};
std::vector<BallState> board();
std::string label_of(tx::ObjectRef ball);

}  // namespace game_test
