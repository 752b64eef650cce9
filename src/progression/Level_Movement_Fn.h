// The board advance at the barrier.
//
// The ball that reached the barrier is taken out of play and flies into the
// lock ring; the doors of the frame in view open, the camera travels one frame
// (30 units) down while that frame's pushers move in, the cap follows, and the
// frame left behind is moved below the new view as the next frame. Then play
// resumes with a new barrier ball and the level reward panel opens.
//
// Two stepped routines: LevelUP_Ball runs on the caller's component (the main
// loop), Move_start on this component. All data is class-level.
#pragma once

#include "platform/camera.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"

class Level_Movement_Fn : public tx::Component {
 public:
  static inline tx::Ref<Level_Movement_Fn> instance;
  // Left (1) and right (2) pushers of frame 1 and frame 2.
  static inline tx::ObjectRef pusher_1_F1;
  static inline tx::ObjectRef pusher_2_F1;
  static inline tx::ObjectRef pusher_1_F2;
  static inline tx::ObjectRef pusher_2_F2;
  // Door animators and colliders of the two frames for the current level skin.
  static inline tx::Ref<tx::Animator> _F_1_ANIM;
  static inline tx::Ref<tx::Animator> _F_2_ANIM;
  static inline tx::Ref<tx::Collider2D> _F_1_Collider;
  static inline tx::Ref<tx::Collider2D> _F_2_Collider;
  // The doors of that frame were opened by the advance under way.
  static inline bool _F_1_Doors = false;
  static inline bool _F_2_Doors = false;
  // Doors of each frame for level skins 0..6.
  static inline tx::ObjectRef _Port_0_DOORS_F1, _Port_1_DOORS_F1, _Port_2_DOORS_F1, _Port_3_DOORS_F1,
      _Port_4_DOORS_F1, _Port_5_DOORS_F1, _Port_6_DOORS_F1;
  static inline tx::ObjectRef _Port_0_DOORS_F2, _Port_1_DOORS_F2, _Port_2_DOORS_F2, _Port_3_DOORS_F2,
      _Port_4_DOORS_F2, _Port_5_DOORS_F2, _Port_6_DOORS_F2;
  static inline tx::ViewVolume _planes{};
  static inline tx::Vec3 _FROM_pos;
  static inline tx::Vec3 _TO_pos;
  static inline float cam_fromsize = 0.0f;
  static inline float cam_tosize = 0.0f;
  // Pushers work in world coordinates at y = 0, whatever the height of their frame.
  static inline tx::Vec3 pusher_1_ToPos;
  static inline tx::Vec3 pusher_2_ToPos;
  static inline tx::Vec3 pusher_1_FromPos;
  static inline tx::Vec3 pusher_2_FromPos;

  // Finds the doors and pushers.
  void awake() override;

  // The whole advance for the ball that reached the barrier; run by the
  // caller's component. A ball that is gone skips its flight; the board
  // still moves.
  static tx::Routine LevelUP_Ball(tx::ObjectRef obj);
  // Opens the doors of the frame in view and starts the camera travel.
  static void Level_Mov();
  // Selects the doors of the current level skin; other skins keep the last.
  static void levelSkin_Update();

  // The doors of level skin k of frame 1 or 2; null outside 0..6.
  static tx::ObjectRef Doors(int frame, int skin);

  static void Register();

 private:
  static tx::Routine Move_start(tx::Vec3 frompos, tx::Vec3 topos);
};
