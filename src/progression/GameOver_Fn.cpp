#include "progression/GameOver_Fn.h"

#include <algorithm>

#include "core/Controler.h"
#include "core/Global_Vars.h"
#include "persistence/Save_Fn.h"
#include "platform/render.h"
#include "play/Spawn_Fn.h"
#include "progression/Level_Fn.h"
#include "rewards/Fortunewheel_Timer.h"
#include "shell/ScaleTween.h"

namespace {

constexpr float Full_Count = 10.0f;

bool On_Board(tx::ObjectRef o) {
  const auto& board = Global_Vars::TotalBalls_Spwaned;
  return tx::alive(o) && std::find(board.begin(), board.end(), o) != board.end();
}

void Destroy(tx::ObjectRef o) {
  if (tx::alive(o)) tx::destroy(o);
}

}  // namespace

void GameOver_Fn::awake() { trans = object(); }

// The warning may sit on the line itself or on a child of it.
void GameOver_Fn::Warning(bool shown) {
  if (!tx::alive(trans)) return;
  if (auto sprite = trans.get_in_children<tx::SpriteRenderer>(true); tx::alive(sprite)) sprite->set_enabled(shown);
  if (auto anim = trans.get_in_children<tx::Animator>(true); tx::alive(anim)) anim->set_bool("dotplay", shown);
}

void GameOver_Fn::on_trigger_enter(const tx::Contact& c) {
  if (Global_Vars::UI_STATUS || !On_Board(c.other)) return;
  Warning(true);
}

void GameOver_Fn::on_trigger_stay(const tx::Contact& c) {
  if (Global_Vars::UI_STATUS || !On_Board(c.other)) return;
  if (timeremaining > 0.0f) timeremaining -= tx::delta_time();
  if (timeremaining > 0.0f) return;
  // One game over opens the panel once: while it shows, further stays of
  // the balls still in the area change nothing.
  const tx::ObjectRef panel = Global_Vars::GameOver_Panel;
  if (!tx::alive(panel) || panel.active_self()) return;
  panel.set_active(true);
  if (auto tween = panel.get<ScaleTween>(); tx::alive(tween)) tween->OnOpen();
  if (auto timer = panel.get<Fortunewheel_Timer>(); tx::alive(timer)) timer->start_routine("Timer_on_Gameover");
}

void GameOver_Fn::on_trigger_exit(const tx::Contact& c) {
  if (Global_Vars::UI_STATUS || !On_Board(c.other)) return;
  Warning(false);
  if (timeremaining < Full_Count) timeremaining = Full_Count;
}

void GameOver_Fn::Clear_Board() {
  // The list keeps its dead entries until the next purge.
  for (tx::ObjectRef ball : Global_Vars::TotalBalls_Spwaned) Destroy(ball);
  Destroy(Spawn_Fn::Touch_Spwaned_Ball);
  Destroy(Spawn_Fn::SPWANED_Lock_Ball);
}

// A new game is the revive from a fresh barrier, spawn window, score and meter.
void GameOver_Fn::GameOver_FN() {
  Controler::Barrier_Reset();
  // The last merged label of the old game may read "256": it must not start
  // an advance of the new one.
  Controler::Barrier_Check.clear();

  Level_Fn::score = 0;
  Level_Fn::slider_value = 0.0f;

  Controler::Spawn_SERIES = 0;
  Controler::Refresh_Window();

  Continue_FN();
}

void GameOver_Fn::Continue_FN() {
  Warning(false);
  timeremaining = Full_Count;
  Global_Vars::UI_STATUS = true;
  Clear_Board();
  Level_Fn::Score_Display_Update();
  Controler::lock_Ball_Spwan();
  Global_Vars::SPAWAN_STATUS = true;
  Global_Vars::UI_STATUS = false;
  Save_Fn::Save();
}

void GameOver_Fn::Register() {
  tx::register_component<GameOver_Fn>("GameOver_Fn")
      .op("GameOver_FN", &GameOver_Fn::GameOver_FN)
      .op("Continue_FN", &GameOver_Fn::Continue_FN);
}
