// Sounds and haptic pulses requested by the game: hosts take them each frame,
// headless runs count them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/haptics.h"
#include "platform/scene.h"

namespace tx::rt {

struct SoundEvent {
  std::int64_t frame = 0;
  ObjectRef source;
  std::string clip;
  float volume = 1.0f;
  bool loop = false;
  bool stop = false;
};

struct HapticEvent {
  std::int64_t frame = 0;
  haptics::Pattern pattern = haptics::Pattern::soft_impact;
};

struct Media {
  std::vector<SoundEvent> sounds;    // since the host last took them
  std::vector<HapticEvent> haptics;  // since the host last took them
  std::int64_t sounds_played = 0;
  std::int64_t haptics_played = 0;
  bool haptics_enabled = true;
};

Media& media();

}  // namespace tx::rt
