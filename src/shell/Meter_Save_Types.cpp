/*
 * Delegates to each type's own static Register, which holds its scene name and operations.
 */
#include "shell/Meter_Save_Types.h"

#include "persistence/Save_Fn.h"
#include "progression/Level_Fn.h"
#include "shell/ScaleTween.h"
#include "store/Store_Fn.h"

void register_meter_save_types() {
  Level_Fn::Register();
  ScaleTween::Register();
  Save_Fn::Register();
  Store_Fn::Register();
}
