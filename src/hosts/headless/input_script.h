// Scripted input for headless runs, one event a line:
//
//   # frame  event
//   30 down 540 400        a finger touches the canvas (pixels, origin bottom-left); id 0
//   31 move 600 400        it moves there; between events it is held still
//   45 up                  it lifts
//   60 down 100 100 1      a second finger, id 1 (ids go last on down, move and up)
//   90 press Canvas/Store/OpenButton     the button at that path is pressed
//   120 focus 0            the application loses focus (1: gains it)
//   121 pause 1            the application is paused (0: resumed)
//
// Frames count from 1. Events of one frame apply in file order, before it runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/input.h"

namespace tx::host {

struct ScriptEvent {
  enum class Kind { down, move, up, press, focus, pause };
  std::int64_t frame = 0;
  Kind kind = Kind::down;
  int id = 0;
  Vec2 position;
  bool has_position = false;
  std::string path;  // press
  bool flag = false;  // focus, pause
  int line = 0;
};

// Throws std::runtime_error "FILE:LINE: what" on a line it cannot read.
std::vector<ScriptEvent> read_script(const std::filesystem::path& file);
std::vector<ScriptEvent> parse_script(const std::string& text, const std::string& source);

// Turns the events into each frame's touches: phases and movement per finger.
class TouchPlayer {
 public:
  // The touches of `frame`, given the events of that frame in order.
  std::vector<Touch> touches_for(std::int64_t frame, const std::vector<const ScriptEvent*>& events);

 private:
  struct Finger {
    Vec2 position;
    Vec2 last;
    TouchPhase phase = TouchPhase::began;
    std::int64_t began = 0;
    bool lifting = false;
  };
  std::map<int, Finger> fingers_;
};

}  // namespace tx::host
