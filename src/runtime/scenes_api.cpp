#include "platform/scenes.h"

#include "runtime/clock.h"
#include "runtime/engine.h"

namespace tx::scenes {

float Loading::progress() const {
  if (!state_) return 0.0f;
  if (state_->done) return 1.0f;
  // Read at once at the request; building it is what the last step waits for.
  return rt::clock().frame > state_->requested_frame ? 0.9f : 0.0f;
}

bool Loading::done() const { return state_ && state_->done; }

Loading load_async(int build_index) {
  return Loading(rt::engine().request_scene(build_index));
}

int current() { return rt::engine().scene_index(); }

void quit() { rt::engine().request_quit(); }

}  // namespace tx::scenes
