/*
 * Keeps the store's shared state in statics, which outlive a scene, so awake() must reset them
 * before start() shows the gold count.
 */
#include "store/Store_Fn.h"

#include <string>

#include "core/Global_Vars.h"
#include "platform/ui.h"

namespace {
constexpr std::int32_t unlock_price = 300;
}  // namespace

void Store_Fn::awake() {
  E_Currency_int = E_Currency_Fn{};
  opened_locks_values_balls.clear();
  opened_locks_values_levels.clear();
}

void Store_Fn::start() {
  _Unlock_Lmit_Gold = unlock_price;
  Update_Curency();
}

// Coins_Displays needs its first entry before this runs, which start() already does.
void Store_Fn::Update_Curency() {
  Global_Vars::Coins_Displays[0]->text = std::to_string(E_Currency_int.Gold());
}

void Store_Fn::Set_LevelSKIN() {
  const int shown = Global_Vars::LEVEL_SKIN_ID;
  // Without this check an out-of-range id would match no group and hide them all.
  if (shown < 0 || shown >= Global_Vars::LEVEL_SKIN_COUNT) return;
  for (int j = 0; j < Global_Vars::LEVEL_SKIN_COUNT; ++j) {
    for (tx::ObjectRef part : *Global_Vars::port_Type(j)) {
      if (tx::alive(part)) part.set_active(j == shown);
    }
  }
}

void Store_Fn::Register() { tx::register_component<Store_Fn>("Store_Fn"); }
