// Render-side components: plain data that the hosts draw. Sprites and
// effects are named; the hosts decide how a name looks.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace tx {

// Switched off with set_enabled(false). Higher orders draw on top.
class SpriteRenderer : public Component {
 public:
  std::string sprite;
  Color color;
  Vec2 size{1.0f, 1.0f};  // world units, before the object's scale
  int order = 0;
  void fields(Fields& f) override;
};

// Text placed in the world, such as the label of a ball.
class WorldText : public Component {
 public:
  std::string text;
  float size = 0.5f;  // letter height in world units
  Color color;
  int order = 0;
  void fields(Fields& f) override;
};

// A line between two points with a texture that can scroll along it.
class LineRenderer : public Component {
 public:
  std::array<Vec3, 2> points{};
  bool world_space = true;  // else the points are relative to the object
  float width = 0.1f;
  Color color;
  std::string texture;
  Vec2 texture_offset;  // in texture widths along and across the line
  int order = 0;
  void set_position(int index, Vec3 p) { points.at(static_cast<std::size_t>(index)) = p; }
  void fields(Fields& f) override;
};

// The path an object leaves behind; the runtime keeps its points.
class TrailRenderer : public Component {
 public:
  struct Point {
    Vec3 position;
    double time = 0.0;  // time_since_start when it was laid
  };
  float time = 0.5f;  // seconds a point lasts
  float width = 0.2f;
  float min_distance = 0.05f;
  Color color;
  bool emitting = true;
  const std::vector<Point>& points() const { return points_; }
  void clear() { points_.clear(); }
  void update() override;
  void fields(Fields& f) override;

 private:
  std::vector<Point> points_;
};

// A burst or stream of particles, drawn by the hosts from these settings and
// the time it was started. Move it by moving its object.
class ParticleEffect : public Component {
 public:
  int count = 20;
  float lifetime = 1.0f;
  float speed = 2.0f;
  float particle_size = 0.1f;
  Color color;
  bool loop = false;
  bool play_on_awake = false;

  void play();
  void stop();
  bool playing() const;
  double started_at() const { return started_; }
  int times_played() const { return plays_; }
  void awake() override;
  void fields(Fields& f) override;

 private:
  bool playing_ = false;
  double started_ = 0.0;
  int plays_ = 0;
};

// Named boolean parameters drive transitions between named states. A state
// may move, turn or scale its object (local transform) over its duration.
//   "parameters": ["Open", "Close"],
//   "states": [{"name": "Shut"}, {"name": "Opened", "position": [-2, 0], "duration": 0.5}],
//   "transitions": [{"from": "Shut", "to": "Opened", "when": "Open"},
//                   {"from": "any", "to": "Shut", "when": "Close", "is": true}]
// The first state is the entry state. Transitions are checked every frame,
// in order; the first whose parameter has its value ("is", default true) and
// whose "from" is the current state (or "any") is taken.
class Animator : public Component {
 public:
  void set_bool(std::string_view parameter, bool value);
  bool get_bool(std::string_view parameter) const;
  const std::string& state() const;
  double state_time() const;  // seconds since the state was entered

  void awake() override;
  void update() override;
  void fields(Fields& f) override;

  struct State {
    std::string name;
    std::optional<Vec3> position;
    std::optional<float> rotation;
    std::optional<Vec3> scale;
    float duration = 0.0f;
  };
  struct Transition {
    std::string from;  // a state name or "any"
    std::string to;
    std::string when;
    bool is = true;
  };

 private:
  void enter(std::size_t state);
  std::vector<std::pair<std::string, bool>> parameters_;
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::size_t current_ = 0;
  double entered_ = 0.0;
  Vec3 from_position_;
  float from_rotation_ = 0.0f;
  Vec3 from_scale_{1.0f, 1.0f, 1.0f};
};

}  // namespace tx
