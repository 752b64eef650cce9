// The label of a ball: the world text among its children that shows its
// value and suffix. Merges compare it, the barrier check reads it.
#pragma once

#include <string>

#include "platform/render.h"
#include "platform/scene.h"

inline tx::Ref<tx::WorldText> Ball_Label(tx::ObjectRef ball) {
  return ball.get_in_children<tx::WorldText>(true);
}

// The label's text; empty for an object without one.
inline std::string Ball_Label_Text(tx::ObjectRef ball) {
  const tx::Ref<tx::WorldText> label = Ball_Label(ball);
  return tx::alive(label) ? label->text : std::string();
}
