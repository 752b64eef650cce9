// Aim and drop: the waiting ball follows the finger sideways along the top of
// the frame, the aiming line shows where it will fall, and letting go drops it.
#pragma once

#include "platform/scene.h"

class Touch_Fn : public tx::Component {
 public:
  tx::Vec3 _pos;
  float _TouchSPEED = 0.0f;  // world units per pixel of finger movement
  bool _Touch_END = false;   // moved or held in this frame
  bool _Touch_ENDED = false; // moved or held since made, not yet dropped

  void start() override;
  void update() override;

  // Whether the last pointer position lies over any user-interface control.
  bool IsPointerOverUIObject() const;

  static void Register();
};

// Added to a ball when it is dropped; its first landing on a ball or a door
// hands the turn back to the main loop, then it removes itself.
class Triger_Fn : public tx::Component {
 public:
  void on_collision_enter(const tx::Contact& contact) override;

  static void Register();
};

// Scrolls the aiming line's texture along the line.
class Line_Renderer : public tx::Component {
 public:
  void update() override;

  static void Register();
};
