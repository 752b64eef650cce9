/*
 * Loads the settings of the visual components through Fields and runs the time-based logic behind
 * trails, particle effects and the animator; nothing is drawn here. Timing rests on
 * time_since_start(), kept as start stamps and compared on demand instead of being counted down.
 * The animator has the longest path: fields() fills its states and then its transitions, awake()
 * enters the first state, and update() switches state on the bool parameters before it blends the
 * object's local transform. Nested animator data arrives as raw JSON and is checked while loading,
 * so update() can rely on the state names.
 */
#include "platform/render.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"
#include "runtime/raw_fields.h"

namespace tx {

void SpriteRenderer::fields(Fields& f) {
  f.field("sprite", sprite);
  f.field("color", color);
  f.field("size", size);
  f.field("order", order);
}

void WorldText::fields(Fields& f) {
  f.field("text", text);
  f.field("size", size);
  f.field("color", color);
  f.field("order", order);
}

void LineRenderer::fields(Fields& f) {
  std::vector<Vec3> pts(points.begin(), points.end());
  f.field("points", pts);
  // The data may list any number of points but exactly two are copied back: a third is dropped,
  // and a missing one becomes a default Vec3.
  if (pts.size() != 2) pts.resize(2);
  std::copy(pts.begin(), pts.end(), points.begin());
  f.field("world_space", world_space);
  f.field("width", width);
  f.field("color", color);
  f.field("texture", texture);
  f.field("texture_offset", texture_offset);
  f.field("order", order);
}

void TrailRenderer::update() {
  const double now = time_since_start();
  // Old points go before the emitting check, so a trail that stopped emitting still shrinks away.
  std::erase_if(points_, [&](const Point& p) { return now - p.time > time; });
  if (!emitting) return;
  const Vec3 at = object().position();
  if (!points_.empty()) {
    // Distance is taken from the last kept point, not the last frame, so slow motion adds up: with
    // min_distance 0.1 and steps of 0.06, the first step is skipped and the second (0.12) adds a
    // point. Only x and y count.
    const Vec3 d = at - points_.back().position;
    if (std::sqrt(d.x * d.x + d.y * d.y) < min_distance) return;
  }
  points_.push_back({at, now});
}

void TrailRenderer::fields(Fields& f) {
  f.field("time", time);
  f.field("width", width);
  f.field("min_distance", min_distance);
  f.field("color", color);
  f.field("emitting", emitting);
}

// Calling this during a run restarts the clock, and plays_ changes even though playing_ was
// already true.
void ParticleEffect::play() {
  playing_ = true;
  started_ = time_since_start();
  ++plays_;
}

void ParticleEffect::stop() { playing_ = false; }

// Nothing clears playing_ when a single run ends; the clock decides. Started at 10 with lifetime
// 2, it reads true until just before 12.
bool ParticleEffect::playing() const { return playing_ && (loop || time_since_start() - started_ < lifetime); }

void ParticleEffect::awake() {
  if (play_on_awake) play();
}

void ParticleEffect::fields(Fields& f) {
  f.field("count", count);
  f.field("lifetime", lifetime);
  f.field("speed", speed);
  f.field("particle_size", particle_size);
  f.field("color", color);
  f.field("loop", loop);
  f.field("play_on_awake", play_on_awake);
}

// ------------------------------------------------------------------ animator

void Animator::set_bool(std::string_view parameter, bool value) {
  for (auto& [name, v] : parameters_)
    if (name == parameter) {
      v = value;
      return;
    }
  parameters_.emplace_back(std::string(parameter), value);  // unknown names are simply kept
}

// A name that was never set reads as false, so a transition with `is` false can fire on it.
bool Animator::get_bool(std::string_view parameter) const {
  for (const auto& [name, v] : parameters_)
    if (name == parameter) return v;
  return false;
}

const std::string& Animator::state() const {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::string none;
  return current_ < states_.size() ? states_[current_].name : none;
}

double Animator::state_time() const { return time_since_start() - entered_; }

void Animator::awake() {
  if (!states_.empty()) enter(0);
}

// The blend starts from where the object stands now, so a switch halfway through another blend
// carries on without a jump.
void Animator::enter(std::size_t state) {
  current_ = state;
  entered_ = time_since_start();
  from_position_ = object().local_position();
  from_rotation_ = object().local_rotation();
  from_scale_ = object().local_scale();
}

void Animator::update() {
  if (states_.empty()) return;
  // List order is priority: the first transition that passes all three tests is taken, and at most
  // one per update.
  for (const Transition& t : transitions_) {
    if (get_bool(t.when) != t.is) continue;
    if (t.from != "any" && t.from != state()) continue;
    if (t.to == state()) continue;  // no re-entry of the state it is in
    for (std::size_t i = 0; i < states_.size(); ++i)
      if (states_[i].name == t.to) enter(i);
    break;
  }
  const State& s = states_[current_];
  // With duration 0.5 and 0.1 s in the state, k is 0.2. A zero duration gives 1 at once and avoids
  // the division.
  const float k = s.duration > 0.0f ? clamp01(static_cast<float>(state_time() / s.duration)) : 1.0f;
  // Parts the state leaves out are not touched. Those it names are written on every update, even
  // after the blend has ended, so values set elsewhere do not last.
  if (s.position) object().set_local_position(lerp(from_position_, *s.position, k));
  if (s.rotation) object().set_local_rotation(lerp(from_rotation_, *s.rotation, k));
  if (s.scale) object().set_local_scale(lerp(from_scale_, *s.scale, k));
}

void Animator::fields(Fields& f) {
  std::vector<std::string> names;
  f.field("parameters", names);
  for (const std::string& n : names) set_bool(n, false);
  // Only a Fields that also offers RawFields can supply nested data; with any other, states and
  // transitions stay as they are.
  auto* raw = dynamic_cast<rt::RawFields*>(&f);
  if (!raw) return;
  const auto vec3 = [&](const nlohmann::json& j, std::string_view field) {
    const auto ok = [](const nlohmann::json& v) { return v.is_number() && std::abs(v.get<double>()) < 1e9; };
    if (!j.is_array() || j.size() < 2 || j.size() > 3 || !ok(j[0]) || !ok(j[1]) || (j.size() == 3 && !ok(j[2])))
      raw->reject(field, "expected [x, y] or [x, y, z]");
    return Vec3{j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : 0.0f};
  };
  if (const nlohmann::json* states = raw->raw("states")) {
    if (!states->is_array()) raw->reject("states", "expected a list");
    states_.clear();
    for (const nlohmann::json& j : *states) {
      if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
        raw->reject("states", "a state is {\"name\": ..., \"position\", \"rotation\", \"scale\", \"duration\"}");
      State s;
      s.name = j["name"].get<std::string>();
      for (const auto& [key, value] : j.items()) {
        if (key == "name") continue;
        if (key == "position") s.position = vec3(value, "states");
        else if (key == "scale") s.scale = vec3(value, "states");
        else if (key == "rotation" || key == "duration") {
          // The bound is tested before narrowing to float. For rotation, emplace() also marks the
          // optional as set, which is what makes update() apply it.
          if (!value.is_number() || !(std::abs(value.get<double>()) < 1e9))
            raw->reject("states", "state '" + s.name + "': " + key + " must be a number");
          (key == "rotation" ? s.rotation.emplace() : s.duration) = value.get<float>();
        } else {
          raw->reject("states", "state '" + s.name + "': unknown key '" + key + "'");
        }
      }
      states_.push_back(std::move(s));
    }
  }
  // Must follow the states, since the names below are checked against states_.
  if (const nlohmann::json* transitions = raw->raw("transitions")) {
    if (!transitions->is_array()) raw->reject("transitions", "expected a list");
    transitions_.clear();
    for (const nlohmann::json& j : *transitions) {
      if (!j.is_object() || !j.contains("to") || !j.contains("when") || !j["to"].is_string() || !j["when"].is_string())
        raw->reject("transitions", "a transition is {\"from\", \"to\", \"when\", \"is\"}");
      Transition t;
      t.from = j.value("from", "any");
      t.to = j["to"].get<std::string>();
      t.when = j["when"].get<std::string>();
      t.is = j.value("is", true);
      const auto known = [&](const std::string& n) {
        return std::any_of(states_.begin(), states_.end(), [&](const State& s) { return s.name == n; });
      };
      // Guarantees that update() finds a state to enter for every loaded transition.
      if (!known(t.to) || (t.from != "any" && !known(t.from)))
        raw->reject("transitions", "transition to '" + t.to + "' names a state that is not in \"states\"");
      transitions_.push_back(std::move(t));
    }
  }
}

}  // namespace tx
