// The power-up stock, arming a power-up ball in place of the waiting ball,
// giving it back, and the barrier ball in the lock ring. These live on the
// controller; the effects of the balls themselves are the power-up balls' own.
#include <cstdint>
#include <string>

#include "core/Ball_Ladder.h"
#include "core/Controler.h"
#include "core/Global_Vars.h"
#include "core/Wrapping.h"
#include "platform/ui.h"
#include "play/Spawn_Fn.h"

namespace {
constexpr int cancel_button = 2;

std::int32_t& stock(int index) {
  return index == 0 ? Global_Vars::PowerUP_2X_Count : Global_Vars::PowerUP_Lighting_Count;
}

// No cap on the stock.
void give_back(int index) { stock(index) = wrapping_add(stock(index), 1); }

void set_interactable(tx::ObjectRef button, bool interactable) {
  if (auto b = button.get<tx::Button>(); tx::alive(b)) b->interactable = interactable;
}

// Both power-up buttons share the steps; only the stock, the button and the
// template differ, and all three follow the index.
void arm(int index) {
  if (stock(index) < 1) return;
  stock(index) -= 1;

  tx::ObjectRef button = Global_Vars::PowerUP_Buttons[index];
  tx::ObjectRef cancel = Global_Vars::PowerUP_Buttons[cancel_button];
  button.set_active(false);
  cancel.set_position(button.position());
  cancel.set_active(true);

  if (tx::alive(Spawn_Fn::Touch_Spwaned_Ball)) tx::destroy(Spawn_Fn::Touch_Spwaned_Ball);
  Spawn_Fn::Ball_Spwan(index, 0, Global_Vars::Spwan_Point.position(), 4);
  Controler::PUP_Count_Displays();
}
}  // namespace

void Controler::PUP_Count_Displays() {
  for (int i = 0; i < 2; ++i) {
    Global_Vars::PowerUP_CountDisplays[i]->text = std::to_string(stock(i));
  }
  for (int i = 0; i < 2; ++i) {
    const bool in_stock = stock(i) > 0;
    set_interactable(Global_Vars::PowerUP_Buttons[i], in_stock);
    // With none left, the player may earn one through a rewarded advertisement.
    Global_Vars::PowerUP_AD_Buttons[i].set_active(!in_stock);
  }
}

void Controler::PowerUP_2XBall() { arm(0); }

void Controler::PowerUP_LightingBall() { arm(1); }

void Controler::PowerUp_Cancle() {
  // The waiting ball may already be gone (the board advance destroys it);
  // then nothing is given back, but a new ball is still asked for.
  tx::ObjectRef waiting = Spawn_Fn::Touch_Spwaned_Ball;
  if (tx::alive(waiting)) {
    for (int i = 0; i < 2; ++i) {
      if (waiting.tag() != (i == 0 ? "PowerUp_2x" : "PowerUp_Lighting")) continue;
      give_back(i);
      Global_Vars::PowerUP_Buttons[cancel_button].set_active(false);
      Global_Vars::PowerUP_Buttons[i].set_active(true);
    }
    tx::destroy(waiting);
  }
  Global_Vars::SPAWAN_STATUS = true;
  PUP_Count_Displays();
}

void Controler::lock_Ball_Spwan() {
  // Only the ten barrier values 4 .. 2048 have a ball to show.
  const std::optional<int> id = Ball_Ladder::id_of_value(ANS);
  if (!id || *id < 1) return;
  Spawn_Fn::Ball_Spwan(*id, 0, Global_Vars::Lock_Ball.position(), 3);
}
