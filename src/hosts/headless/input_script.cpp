/*
 * Reads a script into a list of events in frame order, then turns the finger events of each frame
 * into touches. The parser gives up at the first bad line with an exception that names source and
 * line. The player keeps its fingers by id from one call to the next, so it has to be called once
 * for every frame, in rising order, even when a frame has no events.
 */
#include "hosts/headless/input_script.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tx::host {

std::vector<ScriptEvent> read_script(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  return parse_script(text.str(), file.string());
}

std::vector<ScriptEvent> parse_script(const std::string& text, const std::string& source) {
  std::vector<ScriptEvent> events;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  std::int64_t last_frame = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Cutting the comment first lets one follow an event on the same line; it also means a press
    // path cannot contain '#'.
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    ScriptEvent e;
    e.line = number;
    std::string kind;
    // No number means either a blank line or one that starts with a word. A second stream over the
    // same line tells them apart: "   " is skipped, "down 5 5" is an error.
    if (!(words >> e.frame)) {
      std::string rest;
      if (std::istringstream(line) >> rest) throw std::runtime_error(source + ":" + std::to_string(number) + ": a line starts with its frame number");
      continue;  // blank
    }
    const auto fail = [&](const std::string& what) {
      throw std::runtime_error(source + ":" + std::to_string(number) + ": " + what);
    };
    // The id is optional and stays 0 when no word is left. stoi accepts a leading number, so "1x"
    // is caught by comparing the one character used with the two in the word; a throw from stoi
    // counts as none used.
    const auto read_id = [&] {
      std::string tok;
      if (!(words >> tok)) return;
      std::size_t used = 0;
      try {
        e.id = std::stoi(tok, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != tok.size() || e.id < 0) fail("a finger id is a whole number, not '" + tok + "'");
    };
    if (e.frame < 1) fail("frames count from 1");
    // Equal frames are fine, but a step back is not: the runner walks the list with a single index
    // and would wait forever for a frame already past.
    if (e.frame < last_frame) fail("events must come in frame order");
    last_frame = e.frame;
    if (!(words >> kind)) fail("an event is down, move, up, press, focus or pause");
    if (kind == "down" || kind == "move") {
      e.kind = kind == "down" ? ScriptEvent::Kind::down : ScriptEvent::Kind::move;
      if (!(words >> e.position.x >> e.position.y)) fail(kind + " needs x and y in canvas pixels");
      e.has_position = true;
      read_id();
    } else if (kind == "up") {
      e.kind = ScriptEvent::Kind::up;
      read_id();
    } else if (kind == "press") {
      e.kind = ScriptEvent::Kind::press;
      if (!(words >> e.path)) fail("press needs the path of a button");
    } else if (kind == "focus" || kind == "pause") {
      e.kind = kind == "focus" ? ScriptEvent::Kind::focus : ScriptEvent::Kind::pause;
      int v = -1;
      if (!(words >> v) || (v != 0 && v != 1)) fail(kind + " needs 0 or 1");
      e.flag = v == 1;
    } else {
      fail("unknown event '" + kind + "' (down, move, up, press, focus, pause)");
    }
    std::string extra;
    // "45 up 1 2" ends here: 1 is taken as the finger id and 2 is left over.
    if (words >> extra) fail("unexpected '" + extra + "'");
    events.push_back(e);
  }
  return events;
}

std::vector<Touch> TouchPlayer::touches_for(std::int64_t frame, const std::vector<const ScriptEvent*>& events) {
  // Fingers that ended last frame are gone; the rest are held still unless moved.
  std::erase_if(fingers_, [](const auto& f) { return f.second.phase == TouchPhase::ended; });
  // The start position is stored before the events apply, so several moves in one frame give one
  // total movement: from x 540 through 560 to 600 is a delta of 60.
  for (auto& [id, f] : fingers_) {
    f.last = f.position;
    f.phase = TouchPhase::stationary;
  }
  for (const ScriptEvent* e : events) {
    switch (e->kind) {
      case ScriptEvent::Kind::down:
        fingers_[e->id] = Finger{e->position, e->position, TouchPhase::began, frame, false};
        break;
      case ScriptEvent::Kind::move:
        if (auto it = fingers_.find(e->id); it != fingers_.end()) {
          it->second.position = e->position;
          // A finger moved in the frame it came down still reports began, at its latest position.
          if (it->second.phase != TouchPhase::began) it->second.phase = TouchPhase::moved;
        }
        break;
      case ScriptEvent::Kind::up:
        // The mark outlives the frame. With down and up both in frame 30 the finger is began in
        // 30, ended in 31 and gone in 32.
        if (auto it = fingers_.find(e->id); it != fingers_.end()) it->second.lifting = true;
        break;
      default:
        break;
    }
  }
  std::vector<Touch> out;
  for (auto& [id, f] : fingers_) {
    // A finger that lifts in the frame it came down is seen for one frame first.
    if (f.lifting && f.began < frame) f.phase = TouchPhase::ended;
    const Vec2 delta = f.phase == TouchPhase::began ? Vec2{} : f.position - f.last;
    out.push_back({id, f.phase, f.position, delta});
  }
  return out;
}

}  // namespace tx::host
