#include "hosts/headless/autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Global_Vars.h"
#include "play/Spawn_Fn.h"
#include "play/Touch_Fn.h"
#include "play/collision_Fn.h"
#include "platform/ui.h"

namespace tx::headless {

namespace {

// The drop range of the waiting ball; the aiming step clamps to +-4.4 before
// it adds a movement, so a target beyond would never settle.
constexpr float drop_limit = 4.4f;
constexpr float column_step = 0.2f;
// Largest finger movement per frame, in canvas pixels: a quick but human drag.
constexpr float max_drag_px = 60.0f;
constexpr int max_drag_frames = 40;
// Frames a panel button stays up before the bot presses it (the pop-open tween
// takes 0.35 s).
constexpr int panel_read_frames = 30;
// Where the finger goes down: over the upper part of the frame, clear of the
// top bar and the control panel.
constexpr Vec2 finger_home{540.0f, 1250.0f};

// Below any floor of the game: the height of a column with nothing in it.
constexpr float bare_floor = -1.0e6f;

// Height at which a ball of radius r dropped at x would come to rest on the
// pile, or bare_floor when nothing lies under it.
float rest_height(const std::vector<BoardBall>& board, float x, float r) {
  float h = bare_floor;
  for (const BoardBall& b : board) {
    const float reach = b.radius + r;
    const float dx = b.position.x - x;
    if (std::fabs(dx) >= reach) continue;
    h = std::max(h, b.position.y + std::sqrt(reach * reach - dx * dx));
  }
  return h;
}

}  // namespace

float choose_column(const std::vector<BoardBall>& board, int id, int series, float radius) {
  // A match counts only if nothing covers it: dropped there, the ball must
  // come to rest on the match itself.
  const BoardBall* best = nullptr;
  for (const BoardBall& b : board) {
    if (b.id != id || b.series != series) continue;
    const float x = std::clamp(b.position.x, -drop_limit, drop_limit);
    const float own = b.position.y + b.radius + radius;
    if (rest_height(board, x, radius) > own + 0.05f) continue;
    if (!best || b.position.y > best->position.y) best = &b;
  }
  if (best) return std::clamp(best->position.x, -drop_limit, drop_limit);

  float best_x = 0.0f;
  float best_h = std::numeric_limits<float>::max();
  const int steps = static_cast<int>(std::lround(2.0f * drop_limit / column_step));
  for (int i = 0; i <= steps; ++i) {
    const float x = -drop_limit + column_step * static_cast<float>(i);
    const float h = rest_height(board, x, radius);
    // Ties (an empty floor) go to the column nearest the middle.
    if (h < best_h - 1e-4f || (std::fabs(h - best_h) <= 1e-4f && std::fabs(x) < std::fabs(best_x))) {
      best_h = h;
      best_x = x;
    }
  }
  return best_x;
}

std::vector<BoardBall> read_board() {
  std::vector<BoardBall> board;
  for (ObjectRef o : Global_Vars::TotalBalls_Spwaned) {
    if (!alive(o) || !o.active_in_hierarchy()) continue;
    Ref<collision_Fn> c = o.get<collision_Fn>();
    if (!alive(c)) continue;
    board.push_back({o.position().xy(), o.world_scale().x, c->this_ballID, c->this_ballSERIES});
  }
  return board;
}

std::vector<Touch> Autoplay::next_touches(float frame_dt) {
  // Panels first. The game-over and level reward panels show their button
  // only after a while; play stays unpaused under them, so no drag starts.
  const struct {
    ObjectRef panel;
    const char* button;
  } panels[] = {{Global_Vars::GameOver_Panel, "Retry"},
                {Global_Vars::Level_Reward_Panel, "NoThanks"},
                {Global_Vars::Level_Panel, "LVL_Continue"}};
  for (const auto& p : panels) {
    if (!alive(p.panel) || !p.panel.active_in_hierarchy()) continue;
    if (phase_ != Phase::idle) {
      phase_ = Phase::idle;
      return {Touch{.id = 1, .phase = TouchPhase::ended, .position = finger_, .delta = {}}};
    }
    const ObjectRef button = p.panel.find_child(p.button);
    if (!alive(button) || !button.active_in_hierarchy()) return {};
    if (++panel_wait_ < panel_read_frames) return {};
    panel_wait_ = 0;
    if (press(button)) ++panels_closed_;
    return {};
  }
  panel_wait_ = 0;
  return play(frame_dt);
}

bool Autoplay::press(ObjectRef control) {
  // As the runner's scripted presses do: the button's own press.
  if (!alive(control) || !control.active_in_hierarchy()) return false;
  const Ref<Button> button = control.get<Button>();
  if (!alive(button) || !button->interactable) return false;
  button->press();
  return true;
}

std::vector<Touch> Autoplay::play(float frame_dt) {
  const ObjectRef waiting = Spawn_Fn::Touch_Spwaned_Ball;
  const bool ready = alive(waiting) && Global_Vars::Touch_STATUS && !Global_Vars::UI_STATUS;
  Ref<Touch_Fn> aim = ready ? waiting.get<Touch_Fn>() : Ref<Touch_Fn>();
  if (phase_ != Phase::idle && (!ready || waiting != ball_ || !alive(aim) || !aim->enabled())) {
    // The ball went away under the finger (merged, cancelled, paused): let go.
    phase_ = Phase::idle;
    return {Touch{.id = 1, .phase = TouchPhase::ended, .position = finger_, .delta = {}}};
  }

  switch (phase_) {
    case Phase::idle: {
      if (!ready || !alive(aim) || !aim->enabled()) return {};
      // A ball the bot let go of that is still waiting did not drop (the
      // finger was lifted over a control, say): aim it again after a while.
      if (waiting == last_ball_ && ++stuck_frames_ < 60) return {};
      stuck_frames_ = 0;
      ball_ = waiting;
      int id = 0;
      int series = 0;
      if (Ref<collision_Fn> c = waiting.get<collision_Fn>(); alive(c)) {
        id = c->this_ballID;
        series = c->this_ballSERIES;
      }
      target_x_ = choose_column(read_board(), id, series, waiting.world_scale().x);
      if (careless_ > 0.0f && std::uniform_real_distribution<float>(0.0f, 1.0f)(slips_) < careless_)
        target_x_ = std::uniform_real_distribution<float>(-drop_limit, drop_limit)(slips_);
      // Start the finger so that the whole drag stays on the canvas.
      const float speed = aim->_TouchSPEED > 0.0f ? aim->_TouchSPEED : frame_dt * 0.7f;
      const float travel_px = (target_x_ - waiting.position().x) / speed;
      finger_ = {std::clamp(finger_home.x - travel_px / 2.0f, 40.0f, 1040.0f), finger_home.y};
      drag_frames_ = 0;
      phase_ = Phase::drag;
      return {Touch{.id = 1, .phase = TouchPhase::began, .position = finger_, .delta = {}}};
    }
    case Phase::drag: {
      const float speed = aim->_TouchSPEED > 0.0f ? aim->_TouchSPEED : frame_dt * 0.7f;
      const float gap = target_x_ - waiting.position().x;
      if (std::fabs(gap) < 0.02f || ++drag_frames_ > max_drag_frames) {
        phase_ = Phase::hold;
        return {Touch{.id = 1, .phase = TouchPhase::stationary, .position = finger_, .delta = {}}};
      }
      const float dx = std::clamp(gap / speed, -max_drag_px, max_drag_px);
      finger_.x += dx;
      return {Touch{.id = 1, .phase = TouchPhase::moved, .position = finger_, .delta = {dx, 0.0f}}};
    }
    case Phase::hold:
      // The held frame armed the release; lifting the finger drops the ball.
      phase_ = Phase::idle;
      last_ball_ = ball_;
      ++drops_;
      return {Touch{.id = 1, .phase = TouchPhase::ended, .position = finger_, .delta = {}}};
  }
  return {};
}

}  // namespace tx::headless
