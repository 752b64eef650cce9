/*
 * Gathers the Register functions of three components, one from the rewards folder, behind one
 * call.
 */
#include "progression/Progression_Types.h"

#include "progression/GameOver_Fn.h"
#include "progression/Level_Movement_Fn.h"
#include "rewards/Fortunewheel_Timer.h"

void register_progression_types() {
  Level_Movement_Fn::Register();
  GameOver_Fn::Register();
  Fortunewheel_Timer::Register();
}
