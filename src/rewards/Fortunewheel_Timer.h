// The way-out button of a reward panel shows only three seconds after the
// panel opened. One component on each of the three panels; each needs only
// the button of its own routine. Hiding the panel first ends the routine and
// the button stays hidden.
#pragma once

#include "platform/scene.h"

class Fortunewheel_Timer : public tx::Component {
 public:
  static constexpr double Delay = 3.0;

  tx::ObjectRef retry_button;
  tx::ObjectRef Nothanks_button;
  tx::ObjectRef continue_button;

  void fields(tx::Fields& f) override;

  tx::Routine Timer_on_Gameover();
  tx::Routine Timer_on_Fortune();
  tx::Routine Timer_on_LevelReward();

  static void Register();
};
