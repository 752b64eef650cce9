/*
 * Two touching balls become one of the next value. The contact handler narrows the case step by
 * step, first by tag, then by the once-only flag, then by label, before it asks Spawn_Fn for the
 * successor, pulls that ball toward its neighbours, adds score and destroys both originals. The
 * wobble is a separate routine, which Spawn_Fn starts on a new waiting ball.
 */
#include "play/collision_Fn.h"

#include <array>
#include <optional>

#include "core/Ball_Ladder.h"
#include "core/Global_Vars.h"
#include "persistence/Save_Fn.h"
#include "platform/haptics.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "play/Ball_Label.h"
#include "play/Play_Sound.h"
#include "play/Spawn_Fn.h"
#include "progression/Level_Fn.h"

namespace {
constexpr int merge_score = 10;
}  // namespace

void collision_Fn::fields(tx::Fields& f) {
  f.field("this_ballID", this_ballID);
  f.field("this_ballSERIES", this_ballSERIES);
  f.field("_impactRadius", _impactRadius);
  f.field("_impactLayer", _impactLayer);
  f.field("_impactForce", _impactForce);
}

// The save purges the board list first thing.
void collision_Fn::start() { Save_Fn::Save(); }

void collision_Fn::on_collision_enter(const tx::Contact& contact) {
  if (Global_Vars::UI_STATUS) return;
  const tx::ObjectRef self = object();
  const tx::ObjectRef other = contact.other;
  // Equal tags only mean the same step of the ladder; balls of different series can share one,
  // which is why the labels are compared further down. The haptic and sound come before that test,
  // so a tag match alone sets them off.
  if (!tx::alive(other) || other.tag() != self.tag()) return;

  tx::haptics::play(tx::haptics::Pattern::soft_impact);
  Play_Sound(Global_Vars::audio_merge_obj);

  const std::optional<int> id = Ball_Ladder::id_of_tag(self.tag());
  if (!id) return;

  // One merge between two frame steps; a label mismatch spends it too.
  if (Global_Vars::COLIDE_ONCE) return;
  // Destruction waits for the end of the frame, so the partner may still report this same contact
  // while alive; the flag keeps that from making a second ball.
  Global_Vars::COLIDE_ONCE = true;

  const std::string label = Ball_Label_Text(self);
  if (Ball_Label_Text(other) != label) return;
  // The series is worked out from the visible label and the tag, not from this_ballSERIES.
  const std::optional<int> series = Ball_Ladder::series_of_label(label, self.tag());
  if (!series) return;

  const Ball_Ladder::Point next = Ball_Ladder::successor(*id, *series);
  Spawn_Fn::Ball_Spwan(next.id, next.series, self.position(), 2);

  // The new ball is pulled toward every collider around, scaled by distance;
  // the neighbours themselves are left alone.
  const tx::ObjectRef made = Spawn_Fn::Collision_Spwaned_Ball;
  if (tx::alive(made)) {
    if (const auto body = made.get<tx::Rigidbody2D>(); tx::alive(body)) {
      const auto around = tx::physics::overlap_circle(self.position().xy(), _impactRadius, _impactLayer);
      for (const auto& collider : around) {
        const tx::Vec2 q = collider.object().position().xy();
        const tx::Vec2 p = self.position().xy();
        // The pull grows with distance: at _impactForce 2, a neighbour 1.5 units to the right adds
        // (3, 0), and an equal one on the left cancels it. A collider centred on the merge point
        // adds nothing.
        body->add_force((q - p) * _impactForce);
      }
    }
  }

  Level_Fn::LvL_UP(merge_score);
  tx::destroy(self);
  tx::destroy(other);
}

tx::Routine collision_Fn::Wouble_anim(tx::ObjectRef trans) {
  const tx::Vec3 Orginscale = trans.local_scale();
  const tx::Vec3 step_1_scale{Orginscale.x, Orginscale.y + 0.05f, Orginscale.z};
  const tx::Vec3 step_2_scale{Orginscale.x, Orginscale.y - 0.05f, Orginscale.z};
  const tx::Vec3 step_3_scale{Orginscale.x, Orginscale.y + 0.025f, Orginscale.z};
  const tx::Vec3 step_4_scale{Orginscale.x, Orginscale.y - 0.025f, Orginscale.z};

  struct Segment {
    tx::Vec3 from, to;
    float duration;
  };
  // Each segment starts at the scale where the one before it ends, with the swing halving from
  // 0.05 to 0.025; together they last about 0.675 s.
  const std::array<Segment, 5> segments = {{{Orginscale, step_1_scale, 0.15f},
                                            {step_1_scale, step_2_scale, 0.15f},
                                            {step_2_scale, step_3_scale, 0.15f},
                                            {step_3_scale, step_4_scale, 0.15f},
                                            {step_4_scale, Orginscale, 0.075f}}};
  float t = 0.0f;
  for (const Segment& segment : segments) {
    while (true) {
      trans.set_local_scale(tx::lerp(segment.from, segment.to, t));
      co_await tx::next_frame();
      // Progress is a fraction of the segment: at 0.02 s per frame, a 0.15 s segment gains about
      // 0.133 each time and ends on the eighth frame. The overshoot is dropped when t returns to
      // 0.
      t += tx::delta_time() / segment.duration;
      if (t >= 1.0f) break;
    }
    t = 0.0f;
  }
}

void collision_Fn::Register() { tx::register_component<collision_Fn>("collision_Fn"); }
