// The merge component of every ball: on start it purges the board list and
// saves; at a first contact with a ball of the same label it makes the next
// value in its place; and it owns the wobble of a new waiting ball.
#pragma once

#include <cstdint>

#include "platform/scene.h"

class collision_Fn : public tx::Component {
 public:
  std::int32_t this_ballID = 0;      // written by the spawner, read by the save
  std::int32_t this_ballSERIES = 0;  // written by the spawner, read by the save
  float _impactRadius = 0.0f;
  tx::LayerMask _impactLayer;
  float _impactForce = 0.0f;

  void fields(tx::Fields& f) override;
  void start() override;
  void on_collision_enter(const tx::Contact& contact) override;

  // Squash and stretch of trans's local y scale; run it on the ball's own
  // component so that it ends with the ball.
  tx::Routine Wouble_anim(tx::ObjectRef trans);

  static void Register();
};
