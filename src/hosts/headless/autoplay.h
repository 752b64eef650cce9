// The autoplay bot: a finger that plays the game through the touch input.
//
// Before every frame the runner asks the bot for the touches of that frame.
// When a ball waits at the drop point the bot picks a column, puts a finger
// down, drags until the ball stands over the column, holds it for a frame and
// lifts the finger. The rule for the column: above the highest ball that shows
// the same label as the waiting ball, else where the pile is lowest. Panels
// (level up, level reward, game over) are closed with their own button once
// it shows.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace tx::headless {

// A ball on the board as the bot sees it.
struct BoardBall {
  Vec2 position;
  float radius = 0.0f;
  int id = 0;
  int series = 0;
};

// Where to drop a ball of (id, series) and radius r: the x of the highest
// board ball with the same label, else the lowest point of the pile within
// the drop range. Exposed for tests.
float choose_column(const std::vector<BoardBall>& board, int id, int series, float radius);

// The board as it stands: every live, active ball of the board list.
std::vector<BoardBall> read_board();

class Autoplay {
 public:
  // careless: the share of drops that go to a column drawn at random, as a
  // player's slips do; the draws come from the bot's own generator, so the
  // game's random numbers are the same with and without them.
  explicit Autoplay(float careless = 0.0f, std::uint32_t seed = 20251222u) : careless_(careless), slips_(seed) {}

  // Touches for the coming frame. frame_dt is the runner's fixed frame time.
  std::vector<Touch> next_touches(float frame_dt);

  std::int64_t drops() const { return drops_; }
  std::int64_t panels_closed() const { return panels_closed_; }

 private:
  enum class Phase { idle, drag, hold };

  bool press(ObjectRef control);
  std::vector<Touch> play(float frame_dt);

  Phase phase_ = Phase::idle;
  ObjectRef ball_;       // the waiting ball being aimed
  ObjectRef last_ball_;  // the last ball the bot dropped
  float target_x_ = 0.0f;
  Vec2 finger_;
  int drag_frames_ = 0;
  int panel_wait_ = 0;
  int stuck_frames_ = 0;
  float careless_ = 0.0f;
  std::mt19937 slips_;
  std::int64_t drops_ = 0;
  std::int64_t panels_closed_ = 0;
};

}  // namespace tx::headless
