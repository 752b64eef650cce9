/*
 * Calls the types' own Register functions one after another, with the progression types registered
 * as a group between the controller and the touch handling.
 */
#include "core/Game_Types.h"

#include "core/Controler.h"
#include "core/Global_Vars.h"
#include "play/Spawn_Fn.h"
#include "play/Touch_Fn.h"
#include "play/collision_Fn.h"
#include "progression/Progression_Types.h"

void register_core_play_types() {
  Global_Vars::Register();
  Spawn_Fn::Register();
  Controler::Register();
  register_progression_types();  // the board advance, game over and delayed buttons
  Touch_Fn::Register();
  Triger_Fn::Register();
  Line_Renderer::Register();
  collision_Fn::Register();
}
