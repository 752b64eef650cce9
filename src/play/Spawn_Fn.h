// Every ball of the game is made here.
//
// Ball_Spwan's request picks the mode: 1 the waiting ball at the drop point,
// 2 a merged or restored ball, 3 the barrier ball in the lock ring, 4 a
// power-up ball at the drop point. Each mode remembers its last object; the
// references are never cleared, so users test them with tx::alive.
#pragma once

#include <cstdint>

#include "platform/scene.h"

class Spawn_Fn : public tx::Component {
 public:
  static inline tx::ObjectRef Touch_Spwaned_Ball;      // modes 1 and 4
  static inline tx::ObjectRef Collision_Spwaned_Ball;  // mode 2
  static inline tx::ObjectRef SPWANED_Lock_Ball;       // mode 3

  static void Ball_Spwan(std::int32_t ball_ID, std::int32_t ball_SERIES, tx::Vec3 ball_POS,
                         std::int32_t spwan_REQ);

  static void Register();
};
