#include "play/Touch_Fn.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Global_Vars.h"
#include "platform/haptics.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "play/Play_Sound.h"

namespace {

constexpr float speed_factor = 0.7f;
// The frame's inner width: the ball's x is brought inside before the finger's
// movement is added, then the result may reach the wall.
constexpr float inner_clamp = 4.4f;
constexpr float outer_clamp = 4.5f;

tx::Vec2 Up_Of(tx::ObjectRef o) {
  const float radians = o.rotation() * std::numbers::pi_v<float> / 180.0f;
  return {-std::sin(radians), std::cos(radians)};
}

void Show_Line(bool shown) {
  if (tx::alive(Global_Vars::Projecting_line)) Global_Vars::Projecting_line->set_enabled(shown);
}

void Set_Line(tx::Vec3 from, tx::Vec3 to) {
  if (!tx::alive(Global_Vars::Projecting_line)) return;
  Global_Vars::Projecting_line->set_position(0, from);
  Global_Vars::Projecting_line->set_position(1, to);
}

}  // namespace

void Touch_Fn::start() {
  _Touch_ENDED = false;
  _TouchSPEED = tx::delta_time() * speed_factor;
}

bool Touch_Fn::IsPointerOverUIObject() const {
  return !tx::controls_at(tx::pointer_position()).empty();
}

void Touch_Fn::update() {
  if (Global_Vars::UI_STATUS || IsPointerOverUIObject()) return;

  if (Global_Vars::Touch_STATUS) {
    for (const tx::Touch& touch : tx::touches()) {
      if (touch.phase == tx::TouchPhase::began) {
        if (tx::alive(Global_Vars::Hand_Ctrl)) Global_Vars::Hand_Ctrl.set_active(false);
        Show_Line(true);
      }
      if (touch.phase == tx::TouchPhase::moved || touch.phase == tx::TouchPhase::stationary) {
        const float x = std::clamp(object().position().x, -inner_clamp, inner_clamp);
        _pos.x = std::clamp(x + touch.delta.x * _TouchSPEED, -outer_clamp, outer_clamp);
        _pos.y = Global_Vars::Spwan_Point.position().y;

        // Cast from where the aiming origin stands before the drop point moves,
        // so the line's end lags the ball by one move.
        const tx::ObjectRef origin = Global_Vars::raycast_start;
        const tx::RayHit hit = tx::physics::ray_cast(origin.position().xy(), Up_Of(origin));
        Set_Line(_pos, {hit.point.x, hit.point.y, 0.0f});

        Global_Vars::Spwan_Point.set_position(_pos);
        object().set_position(_pos);
        _Touch_END = true;
        _Touch_ENDED = true;
      }
    }

    // The finger has left after moving or holding the ball: drop it.
    if (!_Touch_END && _Touch_ENDED) {
      Show_Line(false);
      if (const auto body = get<tx::Rigidbody2D>(); tx::alive(body)) body->set_gravity_scale(Global_Vars::gravity);
      _pos = {0.0f, Global_Vars::Spwan_Point.position().y, 0.0f};
      Global_Vars::Spwan_Point.set_position(_pos);
      Set_Line(_pos, _pos);
      Global_Vars::Touch_STATUS = false;
      object().add<Triger_Fn>();
      _Touch_ENDED = false;
      set_enabled(false);
    }
  }

  _Touch_END = false;
}

void Triger_Fn::on_collision_enter(const tx::Contact& contact) {
  if (!tx::alive(contact.other)) return;
  const std::string& other_layer = contact.other.layer_name();
  if (other_layer != "Balls" && other_layer != "Doors") return;

  if (object().layer_name() == "Balls") Global_Vars::TotalBalls_Spwaned.push_back(object());
  Global_Vars::SPAWAN_STATUS = true;
  if (const auto trail = object().get_in_children<tx::TrailRenderer>(true); tx::alive(trail)) trail->set_enabled(false);
  tx::haptics::play(tx::haptics::Pattern::rigid_impact);
  Play_Sound(Global_Vars::audio_colosion_obj);

  // The removal lands at the end of the frame; a second contact in the same
  // step must not land the ball twice.
  set_enabled(false);
  tx::destroy(ref());
}

void Line_Renderer::update() {
  if (const auto line = get<tx::LineRenderer>(); tx::alive(line))
    line->texture_offset = {static_cast<float>(tx::time_since_start()), 0.0f};
}

void Touch_Fn::Register() { tx::register_component<Touch_Fn>("Touch_Fn"); }
void Triger_Fn::Register() { tx::register_component<Triger_Fn>("Triger_Fn"); }
void Line_Renderer::Register() { tx::register_component<Line_Renderer>("Line_Renderer"); }
