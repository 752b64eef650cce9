// The board advance at the barrier.
//
// For now only the part the main loop relies on: play pauses at once, and
// when the advance ends play resumes and a new ball is due. The camera travel,
// the doors and the frame swap come with the board advance itself.
#pragma once

#include "platform/scene.h"

class Level_Movement_Fn : public tx::Component {
 public:
  // The whole advance for the ball that reached the barrier; run by the
  // caller's component.
  static tx::Routine LevelUP_Ball(tx::ObjectRef obj);

  static void Register();
};
