#include "platform/scenes.h"

#include "runtime/engine.h"

namespace tx::scenes {

float Loading::progress() const {
  if (!state_) return 0.0f;
  if (state_->done) return 1.0f;
  // Work done out of the work planned, up to 0.9 when all is ready; the swap makes it 1.
  if (state_->units_total == 0) return 0.0f;
  if (state_->units_done >= state_->units_total) return 0.9f;
  return 0.9f * static_cast<float>(state_->units_done) / static_cast<float>(state_->units_total);
}

bool Loading::done() const { return state_ && state_->done; }

Loading load_async(int build_index) {
  return Loading(rt::engine().request_scene(build_index));
}

int current() { return rt::engine().scene_index(); }

void quit() { rt::engine().request_quit(); }

}  // namespace tx::scenes
