// Sound: audio sources that play named clips. The hosts play them; headless
// runs count them.
#pragma once

#include <string>

#include "platform/scene.h"

namespace tx {

class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1.0f;  // 0..1
  bool loop = false;
  bool play_on_awake = false;

  // Hands the clip at the current volume to the host (a muted source plays silently).
  void play();
  void stop();
  int times_played() const { return plays_; }
  void awake() override;
  void fields(Fields& f) override;

 private:
  int plays_ = 0;
};

}  // namespace tx
