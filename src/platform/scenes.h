// Scenes by build index, loaded in the background; quitting the application.
#pragma once

#include <memory>

namespace tx::scenes {

// A load under way. The work is spread over the frames after the request;
// progress() rises with the work done, reaching 0.9 when the new scene is ready.
// It replaces the running one at the end of the next frame (progress 1, done);
// the old scene's objects, routines included, end then.
class Loading {
 public:
  struct State;
  Loading() = default;
  explicit Loading(std::shared_ptr<const State> s) : state_(std::move(s)) {}
  float progress() const;  // 0 .. 1
  bool done() const;

 private:
  std::shared_ptr<const State> state_;
};

Loading load_async(int build_index);
// The build index of the running scene; -1 for a scene not of the project.
int current();
// Ends the application after the current frame.
void quit();

}  // namespace tx::scenes
