/*
 * Balls are instantiated from the current skin's templates, then small helpers fit each one to its
 * request. The id picks the template, while the series only adds a suffix to the text its label
 * already carries. A waiting ball keeps its touch control, a merged ball loses it and joins the
 * board list at once, and a barrier ball is frozen and cannot merge. An id or template that cannot
 * be used ends the call quietly, and the remembered handle keeps its previous value.
 */
#include "play/Spawn_Fn.h"

#include <string>

#include "core/Ball_Ladder.h"
#include "core/Controler.h"
#include "core/Global_Vars.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "play/Ball_Label.h"
#include "play/Touch_Fn.h"
#include "play/collision_Fn.h"

namespace {

enum Request : std::int32_t { Waiting = 1, Merged = 2, Barrier = 3, PowerUp = 4 };

// A ball of the current skin, or a null handle when the skin or the id is
// off the ladder or the template is missing.
tx::ObjectRef Make_Ball(std::int32_t ball_ID, tx::Vec3 ball_POS) {
  const std::vector<tx::TemplateRef>* templates = Global_Vars::ball_Type(Global_Vars::Ball_SKIN_ID);
  // The id is a plain index into the skin's templates: with five of them, 0 to 4 pass, while -1
  // and 5 give the null handle that callers must test for.
  if (templates == nullptr || ball_ID < 0 || static_cast<std::size_t>(ball_ID) >= templates->size()) return {};
  const tx::TemplateRef t = (*templates)[static_cast<std::size_t>(ball_ID)];
  if (!tx::alive(t)) return {};
  return tx::instantiate(t, ball_POS);
}

// Series 0 and series off the table have no suffix.
void Append_Suffix(tx::ObjectRef ball, std::int32_t series) {
  if (const auto label = Ball_Label(ball); tx::alive(label)) label->text += Ball_Ladder::suffix(series);
}

void Into_Container(tx::ObjectRef ball, std::int32_t ball_ID) {
  const auto k = static_cast<std::size_t>(ball_ID);
  // A ball without a live container for its id is still usable; it just stays where instantiate
  // put it in the scene.
  if (k < Global_Vars::BallTYPE_Container.size() && tx::alive(Global_Vars::BallTYPE_Container[k]))
    ball.set_parent(Global_Vars::BallTYPE_Container[k], true);
}

void Set_Identity(tx::ObjectRef ball, std::int32_t ball_ID, std::int32_t ball_SERIES) {
  if (const auto merge = ball.get<collision_Fn>(); tx::alive(merge)) {
    merge->this_ballID = ball_ID;
    merge->this_ballSERIES = ball_SERIES;
  }
}

template <class T>
void Disable(tx::ObjectRef o) {
  if (const auto c = o.get<T>(); tx::alive(c)) c->set_enabled(false);
}

}  // namespace

void Spawn_Fn::Ball_Spwan(std::int32_t ball_ID, std::int32_t ball_SERIES, tx::Vec3 ball_POS,
                          std::int32_t spwan_REQ) {
  switch (spwan_REQ) {
    case Waiting: {
      const tx::ObjectRef ball = Make_Ball(ball_ID, ball_POS);
      if (!tx::alive(ball)) return;
      Touch_Spwaned_Ball = ball;
      Append_Suffix(ball, ball_SERIES);
      if (const auto merge = ball.get<collision_Fn>(); tx::alive(merge))
        merge->start_routine(merge->Wouble_anim(ball));
      Into_Container(ball, ball_ID);
      if (const auto trail = ball.get_in_children<tx::TrailRenderer>(true); tx::alive(trail))
        trail->set_enabled(true);
      Set_Identity(ball, ball_ID, ball_SERIES);
      return;
    }
    case Merged: {
      if (Global_Vars::ball_Type(Global_Vars::Ball_SKIN_ID) == nullptr) return;
      // One shared effect is moved to the merge point and restarted, so no object has to be made
      // or freed per merge.
      if (!Global_Vars::particles.empty() && tx::alive(Global_Vars::particles[0])) {
        Global_Vars::particles[0].object().set_position(ball_POS);
        Global_Vars::particles[0]->play();
      }
      const tx::ObjectRef ball = Make_Ball(ball_ID, ball_POS);
      if (!tx::alive(ball)) return;
      Collision_Spwaned_Ball = ball;
      Append_Suffix(ball, ball_SERIES);
      Disable<Touch_Fn>(ball);
      // Read after the suffix has been appended, so the barrier check sees the complete label, not
      // the template's bare number.
      Controler::Barrier_Check = Ball_Label_Text(ball);
      // Gravity is set here because this ball is never dropped by a finger; a waiting ball gets
      // its own from Touch_Fn on release.
      if (const auto body = ball.get<tx::Rigidbody2D>(); tx::alive(body)) body->set_gravity_scale(3.0f);
      // A merged ball counts as on the board from birth, whereas a dropped one is listed by
      // Triger_Fn at its first landing.
      Global_Vars::TotalBalls_Spwaned.push_back(ball);
      Into_Container(ball, ball_ID);
      Set_Identity(ball, ball_ID, ball_SERIES);
      return;
    }
    case Barrier: {
      const tx::ObjectRef ball = Make_Ball(ball_ID, ball_POS);
      if (!tx::alive(ball)) return;
      SPWANED_Lock_Ball = ball;
      // The barrier text replaces the template's label instead of extending it, so ball_SERIES has
      // no effect in this mode.
      if (const auto label = Ball_Label(ball); tx::alive(label)) label->text = Controler::Barrier_Limit;
      Disable<Touch_Fn>(ball);
      Disable<collision_Fn>(ball);
      if (const auto body = ball.get<tx::Rigidbody2D>(); tx::alive(body)) body->set_body_type(tx::BodyType::static_body);
      Disable<tx::Collider2D>(ball);
      Disable<tx::CircleCollider2D>(ball);
      return;
    }
    case PowerUp: {
      // Here the id indexes PUP_Balls, not the skin's ladder, and the ball gets no suffix,
      // container or identity.
      if (ball_ID != 0 && ball_ID != 1) return;
      const auto k = static_cast<std::size_t>(ball_ID);
      if (k >= Global_Vars::PUP_Balls.size() || !tx::alive(Global_Vars::PUP_Balls[k])) return;
      Touch_Spwaned_Ball = tx::instantiate(Global_Vars::PUP_Balls[k], ball_POS);
      return;
    }
    default:
      return;
  }
}

void Spawn_Fn::Register() { tx::register_component<Spawn_Fn>("Spawn_Fn"); }
