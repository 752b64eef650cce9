// The store's class-level state that the rest of the game needs: the gold
// purse, the unlocked skins, the gold display and the level skin shown.
// The store's panel, preview and unlocks are built on top of this.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene.h"
#include "store/E_Currency_Fn.h"

class Store_Fn : public tx::Component {
 public:
  static inline E_Currency_Fn E_Currency_int;
  // Unlocked ball skins 1..11 and level skins 1..6, each once, in the order unlocked.
  static inline std::vector<std::int32_t> opened_locks_values_balls;
  static inline std::vector<std::int32_t> opened_locks_values_levels;

  std::int32_t _Unlock_Lmit_Gold = 0;

  // A fresh purse and empty lists; the save load fills them afterwards.
  void awake() override;
  void start() override;

  // The gold counter shows the purse.
  static void Update_Curency();
  // Shows the scene groups of Global_Vars::LEVEL_SKIN_ID and hides the other six.
  static void Set_LevelSKIN();

  static void Register();
};
