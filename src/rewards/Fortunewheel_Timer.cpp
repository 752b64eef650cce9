/*
 * Three named routines share one delayed reveal: each hands its own button to Show_Later, which
 * waits Delay seconds and then activates it.
 */
#include "rewards/Fortunewheel_Timer.h"

namespace {

tx::Routine Show_Later(tx::ObjectRef button) {
  co_await tx::seconds(Fortunewheel_Timer::Delay);
  // The button may have been destroyed during the wait, so it is checked only now.
  if (tx::alive(button)) button.set_active(true);
}

}  // namespace

void Fortunewheel_Timer::fields(tx::Fields& f) {
  f.field("retry_button", retry_button);
  f.field("Nothanks_button", Nothanks_button);
  f.field("continue_button", continue_button);
}

tx::Routine Fortunewheel_Timer::Timer_on_Gameover() { return Show_Later(retry_button); }
tx::Routine Fortunewheel_Timer::Timer_on_Fortune() { return Show_Later(continue_button); }
tx::Routine Fortunewheel_Timer::Timer_on_LevelReward() { return Show_Later(Nothanks_button); }

void Fortunewheel_Timer::Register() {
  // Callers start these routines by text, so the names must stay in step.
  tx::register_component<Fortunewheel_Timer>("Fortunewheel_Timer")
      .routine("Timer_on_Gameover", &Fortunewheel_Timer::Timer_on_Gameover)
      .routine("Timer_on_Fortune", &Fortunewheel_Timer::Timer_on_Fortune)
      .routine("Timer_on_LevelReward", &Fortunewheel_Timer::Timer_on_LevelReward);
}
