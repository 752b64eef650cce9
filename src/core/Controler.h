// The controller of the game in progress: the per-frame loop between drops.
//
// Every frame it refreshes the gold display and the two settings, and unless
// play is paused it counts the autosave, clears the merge flag, checks the
// barrier and, when a ball is due, picks one of the four values of the spawn
// window and has the spawner make it at the drop point.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Ball_Ladder.h"
#include "core/Global_Vars.h"
#include "platform/scene.h"

class Controler : public tx::Component {
 public:
  // Spawn window: ladder ids of the four candidates, lowest first, and the
  // matching ladder positions Spawn_SERIES + i.
  static inline std::array<std::int32_t, 4> Spawn_setVALUES{};
  static inline std::array<std::int32_t, 4> Spawn_VALUES{};
  static inline std::array<std::int32_t, 4> SpawnSERIES_VALUES{};
  static inline std::int32_t Spawn_SERIES = 0;
  // The label a merge must produce to advance the board, and the newest merged label.
  static inline std::string Barrier_Limit;
  static inline std::string Barrier_Check;
  static inline std::int32_t ANS = 0;
  static inline std::int32_t PROD = 0;
  static inline std::int32_t SERIES_STAGE = 0;

  std::int32_t _RandomValue = 0;
  std::int32_t _Ran_MAX = 0;
  std::int32_t _Ran_MIN = 0;
  std::int32_t Ball_ID = 0;
  std::int32_t Ball_Series = 0;
  float time = 0.0f;
  float timelmit = 0.0f;
  tx::Ref<tx::Text> audiio_Text;
  tx::Ref<tx::Text> haptic_Text;

  void fields(tx::Fields& f) override;
  void awake() override;
  void start() override;
  void update() override;

  // Entry points of the scene's controls.
  void GUI_On();
  void GUI_Off();
  void APP_Quit();
  void Reward_Set(int amount);
  void haptic_triger();
  void Audio_triger();

  // Barrier reached: the barrier doubles (2048 moves the series on) and from
  // series 1 the spawn window climbs one ladder point. Does not start the
  // board advance; update() does that.
  static void Barrier_Advance();
  // A new game's barrier ("256", series 0) and spawn window (ids 0..3); the
  // window's series and the merged label are the caller's.
  static void Barrier_Reset();
  // One step up the ladder for the four candidates.
  static void Spawn_Window_Up();
  // Spawn_setVALUES and SpawnSERIES_VALUES from the window.
  static void Refresh_Window();
  // The ladder point of candidate 0..3; a position past the ladder keeps
  // previous_series.
  static Ball_Ladder::Point Candidate(int index, int previous_series);

  // Power-up stock and arming (defined with the power-ups).
  static void PUP_Count_Displays();
  static void lock_Ball_Spwan();
  static void PowerUP_2XBall();
  static void PowerUP_LightingBall();
  static void PowerUp_Cancle();

  // Registers the type, its operations and its fields with the runtime.
  static void Register();
};
