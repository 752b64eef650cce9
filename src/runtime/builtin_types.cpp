/*
 * Registers the engine's built-in component types under their text names and binds the few
 * operations that can be called by name, such as press, play and stop. The Engine constructor
 * calls it, so the names are known before that engine builds a scene.
 */
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "runtime/types.h"

namespace tx::rt {

void register_builtin_types() {
  register_component<Canvas>("Canvas");
  register_component<Text>("Text");
  register_component<Image>("Image");
  register_component<Button>("Button").op("press", &Button::press);
  register_component<Slider>("Slider");
  register_component<Camera>("Camera");
  register_component<SpriteRenderer>("SpriteRenderer");
  register_component<WorldText>("WorldText");
  register_component<LineRenderer>("LineRenderer");
  register_component<TrailRenderer>("TrailRenderer");
  register_component<ParticleEffect>("ParticleEffect").op("play", &ParticleEffect::play).op("stop", &ParticleEffect::stop);
  register_component<AudioSource>("AudioSource").op("play", &AudioSource::play).op("stop", &AudioSource::stop);
  register_component<Animator>("Animator");
}

}  // namespace tx::rt
