#include "progression/Level_Movement_Fn.h"

#include "core/Controler.h"
#include "core/Global_Vars.h"
#include "play/Spawn_Fn.h"

// The ball that reached the barrier stays on the board for now: carrying it
// off to the lock ring is the camera travel's business.
tx::Routine Level_Movement_Fn::LevelUP_Ball(tx::ObjectRef /*obj*/) {
  Global_Vars::UI_STATUS = true;
  co_await tx::seconds(1.0);

  // The lock ring shows the new barrier and a fresh ball waits for it.
  if (tx::alive(Spawn_Fn::Touch_Spwaned_Ball)) tx::destroy(Spawn_Fn::Touch_Spwaned_Ball);
  if (tx::alive(Spawn_Fn::SPWANED_Lock_Ball)) tx::destroy(Spawn_Fn::SPWANED_Lock_Ball);
  Controler::lock_Ball_Spwan();
  Global_Vars::UI_STATUS = false;
  Global_Vars::SPAWAN_STATUS = true;
}

void Level_Movement_Fn::Register() { tx::register_component<Level_Movement_Fn>("Level_Movement_Fn"); }
