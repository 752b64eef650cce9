// The headless runner: the game's scenes with a fixed frame time, scripted
// input and a one-line summary.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "hosts/headless/input_script.h"
#include "hosts/host.h"
#include "platform/ui.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/media.h"
#include "runtime/services/services.h"

namespace tx::host {

namespace fs = std::filesystem;

// Plays the game without a window, on game time that advances by the fixed frame time and not by
// real time. Services and extensions are set up first, then the script is read, the project loaded
// and the scene started. Each frame applies its scripted events, sets touches, lets the extensions
// act, steps engine and services, and calls the extensions again. The loop ends on a frame or time
// limit or when the game asks to quit, and one summary line is printed before the engine shuts
// down.
fs::path project_file(const Options& o) {
  if (!o.project.empty()) return o.project;
  const fs::path data = TUMBRELIX_DATA_DIR;
  if (fs::exists(data / "project.json")) return data / "project.json";
  return data / "demo" / "project.json";
}

// Works on a copy, so a clock set by the caller stays in place while data folder and seed come
// from the options.
void set_up_run(const Options& o, const services::Config& config) {
  services::Config c = config;
  c.data_dir = o.data_dir;
  c.seed = o.seed;
  services::configure(std::move(c));
  for (const Extension& e : extensions())
    if (e.setup) e.setup(o);
}

namespace {

// The path is looked up in the frame of the event, so the button has to be there and alive by
// then; if not, the error names the script line.
void press(const ScriptEvent& e, const std::string& source) {
  const ObjectRef o = find(e.path);
  const Ref<Button> b = alive(o) ? o.get<Button>() : Ref<Button>();
  if (!alive(b))
    throw std::runtime_error(source + ":" + std::to_string(e.line) + ": no active button at '" + e.path + "'");
  b->press();
}

}  // namespace

int run_headless(const Options& o) {
  services::Config config;
  if (o.clock) {
    // A fixed start that moves with game time: runs that read the clock repeat too.
    // The game's wall clock is local time; a scripted one is taken as local as given.
    const std::int64_t start = *o.clock;
    // start is captured by value because the function stays in the engine's clock and must not
    // refer to a local. Time is read anew on each call, so at game time 1.5 it returns the start
    // plus one and a half seconds of ticks.
    rt::clock().wall_clock = [start] {
      return rt::unix_epoch_ticks + start * ticks_per_second +
             static_cast<std::int64_t>(rt::clock().time * static_cast<double>(ticks_per_second));
    };
    // The services get the same start and the same game time, so their clock and the game's move
    // together.
    config.clock = [start] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(start)) +
             std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(rt::clock().time));
    };
  }
  // Has to come before the project loads, since the extensions register their component types
  // here.
  set_up_run(o, config);

  std::vector<ScriptEvent> script;
  if (!o.input.empty()) script = read_script(o.input);

  rt::Engine& engine = rt::engine();
  const fs::path project = project_file(o);
  engine.load_project(project);
  engine.start_scene(o.scene);

  // An explicit frame count wins; with only a time limit the count is in effect unlimited. With
  // both, whichever is reached first ends the run.
  const std::int64_t frames = o.frames ? *o.frames : o.seconds ? INT64_MAX : 600;
  TouchPlayer player;
  std::size_t next = 0;
  std::int64_t frame = 0;
  std::int64_t steps = 0;
  double game_time = 0.0;
  try {
    // Adding 1/60 sixty times can land just under 1.0; the small slack keeps that from costing an
    // extra frame.
    while (frame < frames && !(o.seconds && game_time + 1e-9 >= *o.seconds) && !engine.quit_requested()) {
      ++frame;
      std::vector<const ScriptEvent*> touch_events;
      // Presses, focus and pause act at once, while finger events are collected and set together
      // after this loop. The pointers stay valid because the script is not changed during the run.
      while (next < script.size() && script[next].frame == frame) {
        const ScriptEvent& e = script[next++];
        switch (e.kind) {
          case ScriptEvent::Kind::press: press(e, o.input.string()); break;
          case ScriptEvent::Kind::focus: engine.focus(e.flag); break;
          case ScriptEvent::Kind::pause: engine.pause(e.flag); break;
          default: touch_events.push_back(&e); break;
        }
      }
      engine.input().set_touches(player.touches_for(frame, touch_events));
      for (const Extension& e : extensions())
        if (e.before_frame) e.before_frame(o);
      engine.frame(o.dt);
      services::update(o.dt);
      steps += engine.physics_steps_last_frame();
      game_time += o.dt;
      // Headless runs keep no queue for a host that is not there.
      rt::media().sounds.clear();
      rt::media().haptics.clear();
      for (const Extension& e : extensions())
        if (e.after_frame) e.after_frame(o);
    }
  } catch (const rt::DataError&) {
    // Passed on unchanged, so it keeps its type and gets no frame number.
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error("in frame " + std::to_string(frame) + ": " + e.what());
  }

  std::size_t objects = 0;
  for (Handle h : engine.world().objects_in_order())
    if (engine.world().object(h)) ++objects;
  std::ostringstream line;
  line.setf(std::ios::fixed);
  line.precision(2);
  line << "tumbrelix headless: " << frame << " frames, " << game_time << " s, scene " << engine.scene_index() << ", "
       << objects << " objects, " << steps << " physics steps, " << engine.contacts_delivered() << " contacts, "
       << rt::media().sounds_played << " sounds, " << rt::media().haptics_played << " haptics; "
       << services::summary();
  // The hooks run before the shutdown, so they can still read the game, and an empty part adds no
  // separator.
  for (const Extension& e : extensions())
    if (e.summary)
      if (const std::string part = e.summary(o); !part.empty()) line << "; " << part;
  std::cout << line.str() << "\n";
  engine.shutdown();
  return 0;
}

}  // namespace tx::host
