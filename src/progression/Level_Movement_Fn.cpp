/*
 * Runs the board advance as two chained routines that share class-level state. LevelUP_Ball zooms
 * the camera, flies the ball to the lock ring and calls Level_Mov, which picks the current skin's
 * doors, marks the frames in view and starts Move_start on the registered instance. Move_start
 * moves the pushers, camera and cap, places the old frame below and hands play back. UI_STATUS is
 * raised in the first step and lowered near the end of the last. awake must have run before, since
 * it fills the instance, the door slots and the pushers.
 */
#include "progression/Level_Movement_Fn.h"

#include <array>
#include <string>

#include "core/Controler.h"
#include "core/Global_Vars.h"
#include "play/Spawn_Fn.h"
#include "rewards/Fortunewheel_Timer.h"
#include "shell/ScaleTween.h"

namespace {

constexpr float Advance_Size = 15.0f;
// Camera size is half the height of the view, so a size of 15 shows exactly the 30 units of one
// frame.
constexpr float Frame_Height = 30.0f;

tx::Ref<tx::Camera> Camera() { return Global_Vars::main_cam; }

void Set_Active(tx::ObjectRef o, bool active) {
  if (tx::alive(o)) o.set_active(active);
}

void Set_Position(tx::ObjectRef o, tx::Vec3 p) {
  if (tx::alive(o)) o.set_position(p);
}

// Both flags are written together, so the animator never holds Open and Close as true at once.
void Set_Doors(tx::Ref<tx::Animator> anim, bool open) {
  if (!tx::alive(anim)) return;
  anim->set_bool("Open", open);
  anim->set_bool("Close", !open);
}

// Before any skin was selected there is no collider: such a frame is not in view.
bool In_View(tx::Ref<tx::Collider2D> doors) {
  return tx::alive(doors) && tx::inside_or_crosses(Level_Movement_Fn::_planes, doors->bounds());
}

// The ball leaves play: no more physics of its own, and the controls go away.
void Take_Out_Of_Play(tx::ObjectRef ball) {
  if (auto body = ball.get<tx::Rigidbody2D>(); tx::alive(body)) body->set_body_type(tx::BodyType::kinematic);
  // The collider to switch off depends on the ball skin: skin 0 uses the circle, higher ids the
  // polygon.
  if (Global_Vars::Ball_SKIN_ID > 0) {
    if (auto c = ball.get<tx::PolygonCollider2D>(); tx::alive(c)) c->set_enabled(false);
  } else {
    if (auto c = ball.get<tx::CircleCollider2D>(); tx::alive(c)) c->set_enabled(false);
  }
}

void Place(tx::ObjectRef ball, tx::Vec3 pos, tx::Vec3 scale) {
  ball.set_position(pos);
  ball.set_local_scale(scale);
}

// The door slots of frame 1 or 2, by level skin.
std::array<tx::ObjectRef*, Global_Vars::LEVEL_SKIN_COUNT> Door_Slots(int frame) {
  using L = Level_Movement_Fn;
  // Anything but 1 is taken as frame 2, so Doors() checks the frame number before it asks here.
  if (frame == 1)
    return {&L::_Port_0_DOORS_F1, &L::_Port_1_DOORS_F1, &L::_Port_2_DOORS_F1, &L::_Port_3_DOORS_F1,
            &L::_Port_4_DOORS_F1, &L::_Port_5_DOORS_F1, &L::_Port_6_DOORS_F1};
  return {&L::_Port_0_DOORS_F2, &L::_Port_1_DOORS_F2, &L::_Port_2_DOORS_F2, &L::_Port_3_DOORS_F2,
          &L::_Port_4_DOORS_F2, &L::_Port_5_DOORS_F2, &L::_Port_6_DOORS_F2};
}

}  // namespace

void Level_Movement_Fn::awake() {
  instance = tx::Ref<Level_Movement_Fn>(ref().handle());
  for (int frame = 1; frame <= 2; ++frame) {
    const auto slots = Door_Slots(frame);
    // Tags count from frame 1 but from skin 0: the first slot is "F-1_P-0_Doors", the last
    // "F-2_P-6_Doors".
    for (std::size_t k = 0; k < slots.size(); ++k)
      *slots[k] = tx::find_with_tag("F-" + std::to_string(frame) + "_P-" + std::to_string(k) + "_Doors");
  }
  pusher_1_F1 = tx::find_with_tag("Pusher-1_F1");
  pusher_2_F1 = tx::find_with_tag("Pusher-2_F1");
  pusher_1_F2 = tx::find_with_tag("Pusher-1_F2");
  pusher_2_F2 = tx::find_with_tag("Pusher-2_F2");
  // Resting places of the pushers, 10 units to either side; Move_start brings them in to 6 units
  // and later puts them back here.
  pusher_1_FromPos = {-10.0f, 0.0f, 0.0f};
  pusher_2_FromPos = {10.0f, 0.0f, 0.0f};
}

tx::ObjectRef Level_Movement_Fn::Doors(int frame, int skin) {
  // The range is checked before the cast, because a negative skin would turn into a huge index.
  if (skin < 0 || skin >= Global_Vars::LEVEL_SKIN_COUNT || (frame != 1 && frame != 2)) return {};
  return *Door_Slots(frame)[static_cast<std::size_t>(skin)];
}

void Level_Movement_Fn::levelSkin_Update() {
  const int k = Global_Vars::LEVEL_SKIN_ID;
  if (k < 0 || k >= Global_Vars::LEVEL_SKIN_COUNT) return;
  const tx::ObjectRef d1 = Doors(1, k);
  const tx::ObjectRef d2 = Doors(2, k);
  _F_1_ANIM = tx::alive(d1) ? d1.get<tx::Animator>() : tx::Ref<tx::Animator>();
  _F_2_ANIM = tx::alive(d2) ? d2.get<tx::Animator>() : tx::Ref<tx::Animator>();
  _F_1_Collider = tx::alive(d1) ? d1.get_in_children<tx::Collider2D>() : tx::Ref<tx::Collider2D>();
  _F_2_Collider = tx::alive(d2) ? d2.get_in_children<tx::Collider2D>() : tx::Ref<tx::Collider2D>();
}

tx::Routine Level_Movement_Fn::LevelUP_Ball(tx::ObjectRef obj) {
  Global_Vars::UI_STATUS = true;
  // This ball's label must not start another advance: past the end of the
  // ladder the barrier text no longer changes.
  Controler::Barrier_Check.clear();
  // Kept at class level because Move_start needs both sizes to undo the zoom after this routine
  // has ended.
  cam_fromsize = Camera()->size;
  cam_tosize = Advance_Size;
  float t = 0.0f;

  // Zoom to the advance's view size; the last step sets no size.
  do {
    Camera()->size = tx::lerp(cam_fromsize, cam_tosize, t);
    co_await tx::next_frame();
    // Dividing by 1.5 stretches the run of t from 0 to 1 over 1.5 seconds, about 90 frames at 60
    // per second.
    t += tx::delta_time() / 1.5f;
  } while (t < 1.0f);

  if (tx::alive(obj)) Take_Out_Of_Play(obj);
  Set_Active(Global_Vars::Control_Panel, false);
  Set_Active(Global_Vars::Coins_Display_Panel, false);

  if (tx::alive(obj)) {
    const tx::Vec3 ball = obj.position();
    const tx::Vec3 cam = Camera().object().position();
    const tx::Vec3 currentpos{ball.x, ball.y, 0.0f};
    const tx::Vec3 topos{cam.x, cam.y, 0.0f};
    // Read once before the flight, so the ball heads for where the ring's ball stood at this
    // moment.
    const tx::Vec3 finalpos = Global_Vars::Lock_Ball.position();
    const tx::Vec3 Orginscale = obj.local_scale();
    const tx::Vec3 finalscale{0.8f, 0.8f, 0.0f};

    // Glide to the middle of the view, shrinking.
    t = 0.0f;
    do {
      // The ball can be destroyed during any wait, so it is checked again after each resume before
      // it is touched.
      if (!tx::alive(obj)) break;
      Place(obj, tx::lerp(currentpos, topos, t), tx::lerp(Orginscale, finalscale, t));
      co_await tx::next_frame();
      t += tx::delta_time();
    } while (t < 1.0f);
    co_await tx::seconds(1.0);

    // Fly to the lock ring, growing back.
    t = 0.0f;
    do {
      if (!tx::alive(obj)) break;
      Place(obj, tx::lerp(topos, finalpos, t), tx::lerp(finalscale, Orginscale, t));
      co_await tx::next_frame();
      t += tx::delta_time() / 0.6f;
    } while (t < 1.0f);
    // The flown ball only plays the arrival; Move_start has a new barrier ball made once the board
    // has moved.
    if (tx::alive(obj)) tx::destroy(obj);
  }
  Level_Mov();
}

void Level_Movement_Fn::Level_Mov() {
  // The doors must match the current skin before the view test below, which reads their colliders.
  levelSkin_Update();
  Set_Active(Global_Vars::Lock_Ring, false);
  // Taken before the camera moves, so the test finds the frame being left and not the one being
  // entered.
  _planes = Camera()->view_volume();
  if (tx::alive(Spawn_Fn::Touch_Spwaned_Ball)) tx::destroy(Spawn_Fn::Touch_Spwaned_Ball);
  if (tx::alive(Spawn_Fn::SPWANED_Lock_Ball)) tx::destroy(Spawn_Fn::SPWANED_Lock_Ball);

  if (In_View(_F_1_Collider)) {
    // The flag carries the choice over to Move_start, which moves the pushers of marked frames
    // only and clears it when the frame is placed anew.
    _F_1_Doors = true;
    Set_Doors(_F_1_ANIM, true);
  }
  if (In_View(_F_2_Collider)) {
    _F_2_Doors = true;
    Set_Doors(_F_2_ANIM, true);
  }

  const tx::Vec3 cam = Camera().object().position();
  _FROM_pos = cam;
  // The target is one frame lower and centred on x = 0, with the depth kept: a camera at y = -30
  // goes to y = -60.
  _TO_pos = {0.0f, cam.y - Frame_Height, cam.z};
  if (tx::alive(instance)) instance->start_routine(Move_start(_FROM_pos, _TO_pos));
}

// Both points are passed by value, since the routine lives on long after Level_Mov has returned.
tx::Routine Level_Movement_Fn::Move_start(tx::Vec3 frompos, tx::Vec3 topos) {
  const tx::Vec3 Cap_topos{topos.x, topos.y, 0.0f};
  pusher_1_ToPos = {-6.0f, 0.0f, 0.0f};
  pusher_2_ToPos = {6.0f, 0.0f, 0.0f};
  co_await tx::seconds(2.0);

  // Camera travel; the pushers of each opened frame move in.
  float t = 0.0f;
  do {
    if (_F_1_Doors) {
      Set_Position(pusher_1_F1, tx::lerp(pusher_1_FromPos, pusher_1_ToPos, t));
      Set_Position(pusher_2_F1, tx::lerp(pusher_2_FromPos, pusher_2_ToPos, t));
    }
    if (_F_2_Doors) {
      Set_Position(pusher_1_F2, tx::lerp(pusher_1_FromPos, pusher_1_ToPos, t));
      Set_Position(pusher_2_F2, tx::lerp(pusher_2_FromPos, pusher_2_ToPos, t));
    }
    Camera().object().set_position(tx::lerp(frompos, topos, t));
    co_await tx::next_frame();
    // Half of the frame time per step makes the travel last two seconds.
    t += tx::delta_time() * 0.5f;
  } while (t < 1.0f);
  // The loop last drew a t below 1, so the exact target is set here; otherwise small remainders
  // would add up over the advances.
  Camera().object().set_position(topos);

  // The cap follows from the camera's old place; the view size goes back.
  t = 0.0f;
  do {
    Set_Position(Global_Vars::Frame_Cap, tx::lerp(frompos, Cap_topos, t));
    Camera()->size = tx::lerp(cam_tosize, cam_fromsize, t);
    co_await tx::next_frame();
    t += tx::delta_time() * 0.5f;
  } while (t < 1.0f);
  Set_Position(Global_Vars::Frame_Cap, Cap_topos);
  co_await tx::seconds(1.0);

  // The frame left behind becomes the next frame below the view.
  const tx::Vec3 below{0.0f, topos.y - Frame_Height, 0.0f};
  // With the camera now at y = -30, the frame left at 0 goes to -60, so the two frames take turns
  // going down.
  if (_F_1_Doors) {
    _F_1_Doors = false;
    Set_Position(Global_Vars::Frame_1, below);
    Set_Doors(_F_1_ANIM, false);
    // The pushers are placed in world coordinates and must go back by themselves, ready for the
    // next lerp from the side.
    Set_Position(pusher_1_F1, pusher_1_FromPos);
    Set_Position(pusher_2_F1, pusher_2_FromPos);
  }
  if (_F_2_Doors) {
    _F_2_Doors = false;
    Set_Position(Global_Vars::Frame_2, below);
    Set_Doors(_F_2_ANIM, false);
    Set_Position(pusher_1_F2, pusher_1_FromPos);
    Set_Position(pusher_2_F2, pusher_2_FromPos);
  }
  co_await tx::seconds(1.0);

  Set_Active(Global_Vars::Control_Panel, true);
  Set_Active(Global_Vars::Coins_Display_Panel, true);
  Set_Active(Global_Vars::Lock_Ring, true);
  // The new barrier ball is requested while UI_STATUS is still set, before play is released on the
  // next lines.
  Controler::lock_Ball_Spwan();
  Global_Vars::UI_STATUS = false;
  Global_Vars::SPAWAN_STATUS = true;

  const tx::ObjectRef panel = Global_Vars::Level_Reward_Panel;
  if (!tx::alive(panel)) co_return;
  panel.set_active(true);
  if (auto tween = panel.get<ScaleTween>(); tx::alive(tween)) tween->OnOpen();
  // The routine is started by its text name, which must match the one given in
  // Fortunewheel_Timer::Register.
  if (auto timer = panel.get<Fortunewheel_Timer>(); tx::alive(timer)) timer->start_routine("Timer_on_LevelReward");
}

void Level_Movement_Fn::Register() { tx::register_component<Level_Movement_Fn>("Level_Movement_Fn"); }
