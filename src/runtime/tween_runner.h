// The running tweens of the scene, advanced once per frame after the frame steps.
#pragma once

#include <functional>
#include <vector>

#include "platform/scene.h"

namespace tx::rt {

class Tweens {
 public:
  struct Scale {
    ObjectRef target;
    Vec3 to;
    float duration = 0.0f;
    float delay = 0.0f;
    std::function<float(float)> curve;  // progress 0..1 -> blend
    bool begun = false;
    Vec3 from;
    double elapsed = 0.0;
    bool done = false;
  };
  void add(Scale s) { scales_.push_back(std::move(s)); }
  // Advances every tween; a tween whose object is gone is dropped.
  void step(double dt);
  void clear() { scales_.clear(); }
  std::size_t size() const { return scales_.size(); }

 private:
  std::vector<Scale> scales_;
};

Tweens& tweens();

}  // namespace tx::rt
