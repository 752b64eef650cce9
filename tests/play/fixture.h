// A small board for the ball play rules: the game's project (layers and ball
// templates), a floor, a wall, the drop point with the aiming origin below it,
// the eleven containers, the merge burst, the two sounds and the level meter
// texts, wired into Global_Vars by hand. No controller runs: each test drives
// the turn itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "core/Game_Types.h"
#include "core/Global_Vars.h"
#include "core/Ball_Ladder.h"
#include "persistence/Save_Fn.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "play/Ball_Label.h"
#include "play/Spawn_Fn.h"
#include "play/Touch_Fn.h"
#include "play/collision_Fn.h"
#include "progression/Level_Fn.h"
#include "runtime/engine.h"
#include "runtime/services/scratch_dir.h"
#include "runtime/services/services.h"

namespace play_fixture {

inline constexpr double frame_time = 1.0 / 60.0;

// SetUp finds these objects again by the names and tags given here, so a rename has to be made in
// both places.
inline nlohmann::json Scene() {
  using nlohmann::json;
  json objects = json::array();
  objects.push_back({{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 0, -10}},
                     {"components", {{{"type", "Camera"}, {"size", 15}}}}});
  objects.push_back({{"name", "Frame-1"}, {"tag", "Frame-1"}});
  objects.push_back({{"name", "Frame-2"}, {"tag", "Frame-2"}, {"position", {0, -30, 0}}});
  // Centred at y = -5 and one unit high, the floor has its top at -4.5, where the aiming test
  // expects its ray to end. The layer matters too: a ball touching Doors has landed, while one
  // touching the wall's layer has not.
  objects.push_back({{"name", "Floor"}, {"layer", "Doors"}, {"position", {0, -5, 0}},
                     {"components", {{{"type", "BoxCollider2D"}, {"size", {20, 1}}}}}});
  objects.push_back({{"name", "Wall"}, {"layer", "Walls"}, {"position", {3, 0, 0}},
                     {"components", {{{"type", "BoxCollider2D"}, {"size", {1, 4}}}}}});
  // The aiming origin is a child of the drop point, so dragging the drop point sideways carries it
  // along.
  objects.push_back({{"name", "SpwanPoint"}, {"tag", "SpwanPoint"}, {"position", {0, 8, 0}},
                     {"children",
                      {{{"name", "Raycast_Start"}, {"tag", "Raycast_Start"}, {"position", {0, -1.6, 0}},
                        {"rotation", 180},
                        {"components", {{{"type", "LineRenderer"}, {"points", {{0, 8, 0}, {0, 8, 0}}}}}}}}}});
  objects.push_back({{"name", "Hand_Ctrl"}, {"tag", "Hand_Ctrl"}});
  objects.push_back({{"name", "Lock_Ball"}, {"tag", "Lock_Ball"}, {"position", {0, 12, 0}}});
  // The number in the name is the ball id: a "64" has id 5 and is expected under BT_C-5.
  for (int k = 0; k < Ball_Ladder::ID_COUNT; ++k)
    objects.push_back({{"name", "BT_C-" + std::to_string(k)}, {"tag", "BT_C-" + std::to_string(k)}});
  objects.push_back({{"name", "parti_1"}, {"components", {{{"type", "ParticleEffect"}}}}});
  objects.push_back({{"name", "aud_merge"}, {"components", {{{"type", "AudioSource"}}}}});
  objects.push_back({{"name", "aud_collosion"}, {"components", {{{"type", "AudioSource"}}}}});
  for (const char* text : {"LVL_PresentScore", "LVL_HighScore", "LVL_Previous", "LVL_Next", "lvl_no_display"})
    objects.push_back({{"name", text}, {"components", {{{"type", "Text"}}}}});
  objects.push_back({{"name", "LVL_Slider"}, {"components", {{{"type", "Slider"}}}}});
  return {{"objects", objects}};
}

// googletest builds a new Board for each test, but the Global_Vars it fills are static and outlive
// it. A derived fixture that overrides SetUp must call this one first, because spawning needs the
// templates, containers and drop point wired here.
class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::services::Config config;
    // Each test gets its own data directory, so nothing saved by one can be loaded by another; the
    // fixed seed makes random draws repeatable.
    config.data_dir = dir.path();
    config.seed = 7;
    tx::services::configure(config);
    // Component types are registered before the project and scene are loaded, so they are known by
    // the time objects carrying them are built.
    register_core_play_types();
    Level_Fn::Register();
    Save_Fn::Register();
    engine().load_project(std::string(TUMBRELIX_DATA_DIR) + "/project.json");
    // Kept in a named variable because Add_Objects changes the array in place, and the scene must
    // start with those additions.
    nlohmann::json scene = Scene();
    Add_Objects(scene["objects"]);
    engine().start_scene_json(scene, "play fixture");

    // Cleared before filling, so that position and ball id stay equal even if an earlier test in
    // the same process left entries behind.
    Global_Vars::ball_Type_0.clear();
    Global_Vars::ball_Type_3.clear();
    // Templates are loaded for skins 0 and 3 only; a test that picks a skin has to stay with these
    // two unless it wants no ball.
    for (int id = 0; id < Ball_Ladder::ID_COUNT; ++id) {
      Global_Vars::ball_Type_0.push_back(tx::load_template(Ball_Ladder::template_path(0, id)));
      Global_Vars::ball_Type_3.push_back(tx::load_template(Ball_Ladder::template_path(3, id)));
    }
    // The gravity scale a released ball is expected to take on; merged balls use their own value,
    // 3.
    Global_Vars::gravity = 5.0f;
    Global_Vars::Spwan_Point = tx::find("SpwanPoint");
    Global_Vars::raycast_start = tx::find_with_tag("Raycast_Start");
    Global_Vars::Projecting_line = Global_Vars::raycast_start.get<tx::LineRenderer>();
    Global_Vars::Hand_Ctrl = tx::find("Hand_Ctrl");
    Global_Vars::Lock_Ball = tx::find("Lock_Ball");
    Global_Vars::Frame_1 = tx::find("Frame-1");
    Global_Vars::Frame_2 = tx::find("Frame-2");
    Global_Vars::main_cam = tx::find("Main Camera").get<tx::Camera>();
    Global_Vars::BallTYPE_Container.clear();
    for (int k = 0; k < Ball_Ladder::ID_COUNT; ++k)
      Global_Vars::BallTYPE_Container.push_back(tx::find("BT_C-" + std::to_string(k)));
    // The merge burst must sit at index 0, where the spawn tests look for it.
    Global_Vars::particles = {tx::find("parti_1").get<tx::ParticleEffect>()};
    Global_Vars::audio_merge_obj = tx::find("aud_merge");
    Global_Vars::audio_colosion_obj = tx::find("aud_collosion");
    Global_Vars::Score_display = tx::find("LVL_PresentScore").get<tx::Text>();
    Global_Vars::HighScore_Display = tx::find("LVL_HighScore").get<tx::Text>();
    Global_Vars::Level_Present = tx::find("LVL_Previous").get<tx::Text>();
    Global_Vars::Level_Next = tx::find("LVL_Next").get<tx::Text>();
    Global_Vars::level_Display_Text = tx::find("lvl_no_display").get<tx::Text>();
    Global_Vars::Level_slider = tx::find("LVL_Slider").get<tx::Slider>();
    // Without this, balls listed by an earlier test would count in the size checks.
    Global_Vars::TotalBalls_Spwaned.clear();
  }

  // More objects for a test's own needs, before the scene starts.
  virtual void Add_Objects(nlohmann::json& /*objects*/) {}

  static tx::rt::Engine& engine() { return tx::rt::engine(); }
  static void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine().frame(frame_time);
  }

  // A board ball of (id, series) at p that does not fall: merged-ball mode,
  // then held in place.
  static tx::ObjectRef Board_Ball(int id, int series, tx::Vec3 p) {
    // Mode 2 leaves its result in Collision_Spwaned_Ball, which the next such spawn overwrites, so
    // the reference is copied out at once.
    Spawn_Fn::Ball_Spwan(id, series, p, 2);
    const tx::ObjectRef ball = Spawn_Fn::Collision_Spwaned_Ball;
    // The spawn sets a gravity scale of 3. Zero keeps the ball where the test put it, even across
    // several frames.
    ball.get<tx::Rigidbody2D>()->set_gravity_scale(0.0f);
    return ball;
  }

  static std::string Label(tx::ObjectRef ball) { return Ball_Label_Text(ball); }

  // How often the ball is listed among the board's balls: a ball in play is listed once, never twice.
  static std::ptrdiff_t Times_On_Board(tx::ObjectRef ball) {
    // Destroyed balls stay in this list until a new ball starts, so this counts entries and says
    // nothing about whether the ball is alive.
    const auto& list = Global_Vars::TotalBalls_Spwaned;
    return std::count(list.begin(), list.end(), ball);
  }

  // A member, so the directory exists for as long as the test whose services write to it.
  tx::services::ScratchDir dir;
};

}  // namespace play_fixture
