// Score, high score, level number and the level meter, and their displays.
//
// Every merge reports here with LvL_UP(10). The meter rises a fixed step per
// merge; a merge that finds it already showing full raises the level and opens
// the level-up panel over the board, which pauses play until a control of the
// scene closes it (LvL_Panel_Close).
#pragma once

#include <cstdint>

#include "platform/scene.h"

class Level_Fn : public tx::Component {
 public:
  static inline std::int32_t score = 0;
  static inline std::int32_t high_score = 0;
  static inline std::int32_t level = 0;
  static inline float slider_value = 0.0f;

  // Interstitials already asked for since the last one was shown; not saved.
  std::int32_t level_count = 0;

  static void LvL_UP(int value);
  static void Score_Display_Update();
  // Every second call shows an interstitial advertisement.
  void ad_on_level();
  // The level-up panel's own control: closes it and resumes play.
  static void LvL_Panel_Close();

  static void Register();
};
