// Plays the sound source of one of the context's audio holders, if it has one.
#pragma once

#include "platform/audio.h"
#include "platform/scene.h"

inline void Play_Sound(tx::ObjectRef holder) {
  if (!tx::alive(holder)) return;
  if (const auto source = holder.get<tx::AudioSource>(); tx::alive(source)) source->play();
}
