/*
 * Logs sound and haptic requests in one shared record for the host to collect, and plays nothing
 * itself. AudioSource and the haptics functions both append events stamped with the current frame
 * number, so each list keeps the order of the calls.
 */
#include "runtime/media.h"

#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/time.h"

namespace tx::rt {

Media& media() {
  static Media m;
  return m;
}

}  // namespace tx::rt

namespace tx {

void AudioSource::play() {
  ++plays_;
  rt::Media& m = rt::media();
  ++m.sounds_played;
  m.sounds.push_back({frame_count(), object(), clip, volume, loop, false});
}

void AudioSource::stop() { rt::media().sounds.push_back({frame_count(), object(), clip, volume, loop, true}); }

void AudioSource::awake() {
  if (play_on_awake) play();
}

void AudioSource::fields(Fields& f) {
  f.field("clip", clip);
  f.field("volume", volume);
  f.field("loop", loop);
  f.field("play_on_awake", play_on_awake);
}

namespace haptics {

void play(Pattern p) {
  rt::Media& m = rt::media();
  // While disabled, a pulse is neither counted nor queued.
  if (!m.haptics_enabled) return;
  ++m.haptics_played;
  m.haptics.push_back({frame_count(), p});
}

void set_enabled(bool on) { rt::media().haptics_enabled = on; }
bool enabled() { return rt::media().haptics_enabled; }

}  // namespace haptics

}  // namespace tx
