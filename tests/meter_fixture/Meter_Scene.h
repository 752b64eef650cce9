// A small game scene for the meter, power-up, save and store tests.
//
// It holds every object the context's start-up finds (so start-up runs as in
// the game), ball templates for every skin and ladder id that carry only a
// tag, a merge component and a label, the two power-up templates, and the
// store and save components. No main loop: nothing moves unless a test asks.
// The data directory is a scratch folder of the test's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Game_Types.h"
#include "persistence/Save_Fn.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "runtime/engine.h"
#include "runtime/services/scratch_dir.h"
#include "runtime/services/services.h"
#include "shell/Meter_Save_Types.h"

namespace meter_test {

using nlohmann::json;

inline json Object(std::string tag, json components = json::array()) {
  return {{"name", tag}, {"tag", tag}, {"components", std::move(components)}};
}
inline json Text_On(std::string tag) { return Object(std::move(tag), {{{"type", "Text"}}}); }
inline json Button_On(std::string tag) { return Object(std::move(tag), {{{"type", "Button"}}}); }

inline json Scene_Objects(bool with_save) {
  json o = json::array();
  // First, so that it is awake when the context's start-up asks for the main camera.
  o.push_back({{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 0, -10}},
               {"components", {{{"type", "Camera"}}}}});
  json context = {{"type", "Global_Vars"}};
  json store = {{"type", "Store_Fn"}};
  json meter = {{"type", "Level_Fn"}};
  json game = {{"name", "Game"}, {"components", {context, store, meter}}};
  if (with_save) game["components"].push_back({{"type", "Save_Fn"}});
  o.push_back(game);

  o.push_back(Object("Raycast_Start", {{{"type", "LineRenderer"}}}));
  o.push_back(Object("Non_Canvas"));
  o.push_back(Object("D_SpwanPoint"));
  for (int k = 0; k < 7; ++k) o.push_back(Object("Port-" + std::to_string(k)));
  for (int k = 0; k <= 10; ++k) o.push_back(Object("BT_C-" + std::to_string(k)));
  for (int k = 1; k <= 3; ++k) o.push_back(Object("parti_" + std::to_string(k), {{{"type", "ParticleEffect"}}}));
  o.push_back(Object("aud_merge", {{{"type", "AudioSource"}}}));
  o.push_back(Object("aud_collosion", {{{"type", "AudioSource"}}}));
  json spawn = Object("SpwanPoint");
  spawn["position"] = {0, 6, 0};
  o.push_back(spawn);
  json f1 = Object("Frame-1"), f2 = Object("Frame-2"), cap = Object("Frame-Cap");
  f2["position"] = {0, -30, 0};
  cap["position"] = {0, 5, 0};
  o.push_back(f1);
  o.push_back(f2);
  o.push_back(cap);
  o.push_back(Object("Lock_Ring"));
  json lock = Object("Lock_Ball");
  lock["position"] = {0, 8, 0};
  o.push_back(lock);
  json b2x = Button_On("PUP_2X"), bl = Button_On("PUP_Lighting");
  b2x["position"] = {-2, -8, 0};
  bl["position"] = {2, -8, 0};
  o.push_back(b2x);
  o.push_back(bl);
  o.push_back(Button_On("PUP_Cancle"));
  o.push_back(Button_On("2X_AD_PUP"));
  o.push_back(Button_On("Lighting_AD_PUP"));
  for (const char* t : {"PUP_2X_DP", "PUP_Lighting_DP", "GC_DP", "lvl_no_display", "LVL_PresentScore",
                        "LVL_HighScore", "LVL_Previous", "LVL_Next"})
    o.push_back(Text_On(t));
  o.push_back(Object("LVL_CTRL"));
  o.push_back(Object("LVL_PANEL", {{{"type", "ScaleTween"}, {"inType", "out_back"}, {"outType", "in_back"}}}));
  o.push_back(Object("LVL_Slider", {{{"type", "Slider"}}}));
  o.push_back(Object("ctrl_panel"));
  o.push_back(Object("coins_display"));
  o.push_back(Object("GameOver_Panel"));
  o.push_back(Object("Level_panel_Panel"));
  o.push_back(Object("Hand_Ctrl"));
  return o;
}

inline json Templates() {
  json values = json::array();
  for (int id = 0; id <= 10; ++id) values.push_back({{"text", std::to_string(2 << id)}});
  json skins = json::array();
  for (int s = 0; s < 12; ++s) skins.push_back(s);
  json ball = {{"tag", "${value.text}"},
               {"layer", "Balls"},
               {"components", {{{"type", "collision_Fn"}}}},
               {"children", {{{"name", "Label"}, {"components", {{{"type", "WorldText"}, {"text", "${value.text}"}}}}}}}};
  json power_2x = {{"tag", "PowerUp_2x"}, {"layer", "Balls"}};
  json power_lighting = {{"tag", "PowerUp_Lighting"}, {"layer", "Balls"}};
  return {{"families", {{{"family", "Balls/Type-${skin.#}/${value.text}_Ball"},
                         {"tables", {{"skin", skins}, {"value", values}}},
                         {"object", ball}}}},
          {"templates", {{{"path", "PowerUps/2X_Ball"}, {"object", power_2x}},
                         {{"path", "PowerUps/Lighting_Ball"}, {"object", power_lighting}}}}};
}

// One fixture per test; tests run in processes of their own.
class Meter_Scene {
 public:
  static constexpr double Frame_Time = 1.0 / 60.0;

  explicit Meter_Scene(bool with_save = true) : with_save_(with_save) {
    tx::services::Config config;
    config.data_dir = dir_.path();
    config.seed = 7;
    tx::services::configure(config);
    register_core_play_types();
    register_meter_save_types();
    tx::rt::Project project;
    project.layers = {"Default", "Balls", "Doors"};
    engine().set_project(project);
    engine().templates().add_file(Templates(), "meter test templates");
  }

  static tx::rt::Engine& engine() { return tx::rt::engine(); }

  // Builds the scene (start-up routines) and runs its first frame (start
  // routines: the save file's load).
  void Start() {
    engine().start_scene_json({{"objects", Scene_Objects(with_save_)}}, "meter test scene");
    Frame();
  }
  // A new run of the scene, as after relaunching the game.
  void Restart() { Start(); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine().frame(Frame_Time);
  }

  std::filesystem::path Save_Path() const { return dir_.path() / "KELPSAV_V1_alpha_320.sgs"; }
  std::vector<std::uint8_t> Save_Bytes() const {
    std::ifstream in(Save_Path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Write_Save_Bytes(const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(Save_Path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::filesystem::path& Dir() const { return dir_.path(); }

 private:
  tx::services::ScratchDir dir_;
  bool with_save_;
};

inline std::string Text_Of(tx::ObjectRef o) { return o.get<tx::Text>()->text; }
inline std::string Text_Of(tx::Ref<tx::Text> t) { return t->text; }

}  // namespace meter_test
