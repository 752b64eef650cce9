// Fixtures for the board advance, the overflow line and the delayed buttons.
//
// Board: the game's project (layers, ball and scenery templates) with a small
// scene of its own: the two real frames with their doors and pushers, the
// camera, the cap with the lock ring, the panels with their delayed buttons
// and the overflow line. No main loop and no context start-up: the fixture
// points the context at its objects, so each test drives exactly the Part it
// checks. Game: the real game scene, main loop and all.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Controler.h"
#include "core/Game_Types.h"
#include "core/Global_Vars.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "play/Spawn_Fn.h"
#include "progression/GameOver_Fn.h"
#include "progression/Level_Movement_Fn.h"
#include "progression/Progression_Types.h"
#include "rewards/Fortunewheel_Timer.h"
#include "runtime/engine.h"
#include "runtime/physics/scene_physics.h"
#include "runtime/services/scratch_dir.h"
#include "runtime/services/services.h"
#include "shell/Meter_Save_Types.h"

namespace advance_test {

inline constexpr double Step = 0.02;  // one frame, one physics step

inline const char* Board_Scene = R"({
  "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
      "components": [ { "type": "Camera", "size": 12 } ] },
    { "name": "Game", "components": [ { "type": "Spawn_Fn" }, { "type": "Level_Movement_Fn" } ] },
    { "template": "Scenery/Frame-1", "position": [0, 0, 0] },
    { "template": "Scenery/Frame-2", "position": [0, -30, 0] },
    { "name": "Frame-Cap", "tag": "Frame-Cap",
      "children": [
        { "name": "Lock_Ring", "tag": "Lock_Ring", "position": [0, 12, 0],
          "children": [ { "name": "Lock_Ball", "tag": "Lock_Ball" } ] },
        { "name": "Overflow_Line", "layer": "Overflow", "position": [0, 5, 0],
          "components": [ { "type": "BoxCollider2D", "size": [10, 0.5], "is_trigger": true },
                          { "type": "GameOver_Fn" } ],
          "children": [
            { "name": "Warning",
              "components": [
                { "type": "SpriteRenderer", "sprite": "overflow", "enabled": false },
                { "type": "Animator", "parameters": ["dotplay"], "states": [ { "name": "Still" } ] } ] } ] } ] },
    { "name": "Canvas", "position": [540, 960, 0], "components": [ { "type": "Canvas" } ],
      "children": [
        { "name": "ctrl_panel" },
        { "name": "Score", "components": [ { "type": "Text" } ] },
        { "name": "High", "components": [ { "type": "Text" } ] },
        { "name": "Present", "components": [ { "type": "Text" } ] },
        { "name": "Next", "components": [ { "type": "Text" } ] },
        { "name": "Meter", "components": [ { "type": "Slider" } ] },
        { "name": "coins_display" },
        { "name": "GameOver_Panel", "active": false,
          "components": [ { "type": "ScaleTween", "inType": "out_back", "outType": "in_back" },
                          { "type": "Fortunewheel_Timer", "retry_button": "Canvas/GameOver_Panel/Retry" } ],
          "children": [
            { "name": "Retry", "active": false,
              "components": [ { "type": "Button", "on_click": [
                { "object": "Frame-Cap/Overflow_Line", "op": "GameOver_Fn.GameOver_FN" },
                { "object": "Canvas/GameOver_Panel/Retry", "op": "hide" },
                { "object": "Canvas/GameOver_Panel", "op": "hide" } ] } ] } ] },
        { "name": "Level_panel_Panel", "active": false,
          "components": [ { "type": "ScaleTween", "inType": "out_back", "outType": "in_back" },
                          { "type": "Fortunewheel_Timer", "Nothanks_button": "Canvas/Level_panel_Panel/NoThanks" } ],
          "children": [
            { "name": "NoThanks", "active": false,
              "components": [ { "type": "Button", "on_click": [
                { "object": "Canvas/Level_panel_Panel/NoThanks", "op": "hide" },
                { "object": "Canvas/Level_panel_Panel", "op": "hide" } ] } ] } ] }
      ] }
  ]
})";

inline const char* Test_Templates = R"({
  "templates": [
    { "path": "Test/Still_Ball",
      "object": { "name": "Still_Ball", "layer": "Balls",
                  "components": [ { "type": "Rigidbody2D", "body_type": "kinematic" },
                                  { "type": "CircleCollider2D", "radius": 0.5 } ] } }
  ]
})";

inline tx::rt::Engine& Engine() { return tx::rt::engine(); }

inline void Set_Up_Services(const tx::services::ScratchDir& dir) {
  tx::services::Config config;
  config.data_dir = dir.path();
  config.seed = 11;
  tx::services::configure(config);
  tx::rt::install_physics(tx::rt::box2d_physics());
  register_core_play_types();
  register_meter_save_types();
  register_progression_types();
  Engine().load_project(std::string(TUMBRELIX_DATA_DIR) + "/project.json");
}

inline void Frames(int n) {
  for (int i = 0; i < n; ++i) Engine().frame(Step);
}

// Frames until done() holds; false if it never did within max_frames.
inline bool Run_Until(const std::function<bool()>& done, int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    if (done()) return true;
    Engine().frame(Step);
  }
  return done();
}

inline std::string Label_Of(tx::ObjectRef ball) {
  const auto t = ball.get_in_children<tx::WorldText>(true);
  return tx::alive(t) ? t->text : std::string();
}

class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    Set_Up_Services(dir_);
    Engine().templates().add_file(nlohmann::json::parse(Test_Templates), "advance test templates");
    Engine().start_scene_json(nlohmann::json::parse(Board_Scene), "advance board");
    Global_Vars::main_cam = tx::main_camera();
    Global_Vars::Frame_1 = tx::find_with_tag("Frame-1");
    Global_Vars::Frame_2 = tx::find_with_tag("Frame-2");
    Global_Vars::Frame_Cap = tx::find_with_tag("Frame-Cap");
    Global_Vars::Lock_Ring = tx::find_with_tag("Lock_Ring");
    Global_Vars::Lock_Ball = tx::find_with_tag("Lock_Ball");
    Global_Vars::Control_Panel = tx::find("Canvas/ctrl_panel");
    Global_Vars::Coins_Display_Panel = tx::find("Canvas/coins_display");
    Global_Vars::Score_display = tx::find("Canvas/Score").get<tx::Text>();
    Global_Vars::HighScore_Display = tx::find("Canvas/High").get<tx::Text>();
    Global_Vars::Level_Present = tx::find("Canvas/Present").get<tx::Text>();
    Global_Vars::Level_Next = tx::find("Canvas/Next").get<tx::Text>();
    Global_Vars::Level_slider = tx::find("Canvas/Meter").get<tx::Slider>();
    // Inactive objects are not found by name: reach the panels from their parent.
    const tx::ObjectRef canvas = tx::find("Canvas");
    Global_Vars::GameOver_Panel = canvas.find_child("GameOver_Panel");
    Global_Vars::Level_Reward_Panel = canvas.find_child("Level_panel_Panel");
    Global_Vars::ball_Type_0.clear();
    for (int id = 0; id <= 10; ++id)
      Global_Vars::ball_Type_0.push_back(tx::load_template("Balls/Type-0/" + std::to_string(2 << id) + "_Ball"));
    Global_Vars::BallTYPE_Container.clear();
    for (int id = 0; id <= 10; ++id) Global_Vars::BallTYPE_Container.push_back(tx::find("Game"));
    Controler::Barrier_Limit = "512";
    Controler::ANS = 512;
    Controler::PROD = 512;
    Frames(1);  // start routines
  }

  tx::ObjectRef Retry() const { return Global_Vars::GameOver_Panel.find_child("Retry"); }
  tx::ObjectRef NoThanks() const { return Global_Vars::Level_Reward_Panel.find_child("NoThanks"); }
  tx::ObjectRef Pusher(const char* tag) const { return tx::find_with_tag(tag); }
  tx::Vec3 Camera_Position() const { return Global_Vars::main_cam.object().position(); }

  // A plain body on the "Balls" layer that stays where it is put.
  static tx::ObjectRef Still_Ball(tx::Vec3 at, bool on_board = true) {
    const tx::ObjectRef b = tx::instantiate(tx::load_template("Test/Still_Ball"), at);
    if (on_board) Global_Vars::TotalBalls_Spwaned.push_back(b);
    return b;
  }

  // Runs the whole advance from a routine on the game object, as the main
  // loop would, until play resumes.
  bool Advance(tx::ObjectRef ball, int max_frames = 1200) {
    tx::find("Game").get<Level_Movement_Fn>()->start_routine(Level_Movement_Fn::LevelUP_Ball(ball));
    return Run_Until([] { return !Global_Vars::UI_STATUS; }, max_frames);
  }

  tx::services::ScratchDir dir_;
};

}  // namespace advance_test
