// The overflow line and what follows a game over.
//
// Balls of the board that stay in the line's trigger area use up a shared
// ten-second count; when it runs out the game-over panel opens. GameOver_FN
// starts a new game from the board height reached; Continue_FN (the revive)
// clears the board and keeps the score, the meter and the barrier.
#pragma once

#include "platform/scene.h"

class GameOver_Fn : public tx::Component {
 public:
  static inline float timeremaining = 10.0f;
  // The line's own object: its warning sprite and "dotplay" animator.
  static inline tx::ObjectRef trans;

  void awake() override;
  void on_trigger_enter(const tx::Contact& c) override;
  void on_trigger_stay(const tx::Contact& c) override;
  void on_trigger_exit(const tx::Contact& c) override;

  static void GameOver_FN();
  static void Continue_FN();

  static void Register();

 private:
  static void Warning(bool shown);
  static void Clear_Board();
};
