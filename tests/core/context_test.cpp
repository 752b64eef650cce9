// The context's start-up on the game scene itself.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/Ball_Ladder.h"
#include "core/Game_Types.h"
#include "core/Global_Vars.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "runtime/engine.h"
#include "runtime/services/scratch_dir.h"
#include "runtime/services/services.h"
#include "shell/Meter_Save_Types.h"

namespace {

// Gives each test its own data directory and a loaded project but starts no scene, so a test can
// choose between the real game scene and a bare one.
class Context : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::services::Config config;
    config.data_dir = dir.path();
    config.seed = 3;
    tx::services::configure(config);
    // Scene data names its components by string, as the bare scene below does with "Global_Vars",
    // so the types are registered before any scene starts.
    register_core_play_types();
    register_meter_save_types();
    tx::rt::engine().load_project(std::string(TUMBRELIX_DATA_DIR) + "/project.json");
  }
  tx::services::ScratchDir dir;
};

}  // namespace

TEST_F(Context, StartUpFindsEverythingByTag) {
  tx::rt::engine().start_scene(1);

  for (int skin = 0; skin < Ball_Ladder::SKIN_COUNT; ++skin) {
    const auto& templates = *Global_Vars::ball_Type(skin);
    // An ASSERT, because the loop below indexes the list up to the last id and must not run on a
    // shorter one.
    ASSERT_EQ(templates.size(), 11u);
    for (int id = 0; id < Ball_Ladder::ID_COUNT; ++id)
      EXPECT_EQ(templates[static_cast<std::size_t>(id)].path(), Ball_Ladder::template_path(skin, id));
  }
  // Spelled out so that one expectation does not rest on template_path, which supplies the
  // expected value for the whole loop above.
  EXPECT_EQ(Global_Vars::ball_Type_3[10].path(), "Balls/Type-3/2048_Ball");
  ASSERT_EQ(Global_Vars::BallTYPE_Container.size(), 11u);
  // Index and tag number must agree. Were tags 0 to 10 sorted as text, "BT_C-10" would land at
  // index 2, right after "BT_C-1".
  EXPECT_EQ(Global_Vars::BallTYPE_Container[10].tag(), "BT_C-10");
  // These arrays are addressed by index, so the order is part of the contract: the next test
  // expects entry 2 of PowerUP_Buttons hidden and entry 0 shown.
  EXPECT_EQ(Global_Vars::PowerUP_AD_Buttons[0].tag(), "2X_AD_PUP");
  EXPECT_EQ(Global_Vars::PowerUP_AD_Buttons[1].tag(), "Lighting_AD_PUP");
  EXPECT_EQ(Global_Vars::PowerUP_Buttons[2].tag(), "PUP_Cancle");
  EXPECT_EQ(Global_Vars::PUP_Balls[1].path(), "PowerUps/Lighting_Ball");
  EXPECT_EQ(Global_Vars::main_cam, tx::main_camera());
  EXPECT_EQ(Global_Vars::gravity, 5.0f);
  for (int skin = 0; skin < 7; ++skin) EXPECT_FALSE(Global_Vars::port_Type(skin)->empty()) << skin;
  // No frame has run since start_scene, so the main loop has not yet made its first ball.
  EXPECT_TRUE(Global_Vars::TotalBalls_Spwaned.empty());
}

TEST_F(Context, StartUpHidesWhatWaitsAndShowsTheHint) {
  tx::rt::engine().start_scene(1);
  EXPECT_FALSE(Global_Vars::Projecting_line->enabled());
  for (const auto& effect : Global_Vars::particles) EXPECT_FALSE(effect->playing());
  for (tx::ObjectRef hidden : {Global_Vars::PowerUP_Buttons[2], Global_Vars::PowerUP_AD_Buttons[0],
                               Global_Vars::PowerUP_AD_Buttons[1], Global_Vars::Level_Ctrl, Global_Vars::Level_Panel,
                               Global_Vars::GameOver_Panel, Global_Vars::Level_Reward_Panel, Global_Vars::non_canvas})
    EXPECT_FALSE(hidden.active_self()) << hidden.name();
  EXPECT_TRUE(Global_Vars::PowerUP_Buttons[0].active_self());
  EXPECT_TRUE(Global_Vars::Hand_Ctrl.active_self());
  // One expectation for four flags: it holds only if all of them are false, and a failure does not
  // tell which one was set.
  EXPECT_FALSE(Global_Vars::Touch_STATUS || Global_Vars::SPAWAN_STATUS || Global_Vars::UI_STATUS ||
               Global_Vars::COLIDE_ONCE);
  // With no preference stored both settings start on; a stored 1 makes them start off, as the
  // Restarted tests of the controller show.
  EXPECT_TRUE(Global_Vars::hapticTRG);
  EXPECT_TRUE(Global_Vars::audioTRG);
}

// A scene without the objects start-up looks for stops with one message that
// names what is missing.
TEST_F(Context, AMissingTagIsNamed) {
  // Only the controller and one tagged object: enough for start-up to run, with every other lookup
  // left to fail.
  const nlohmann::json scene = {
      {"objects", {{{"name", "GameController"}, {"components", {{{"type", "Global_Vars"}}}}},
                   {{"name", "Drop"}, {"tag", "SpwanPoint"}}}}};
  try {
    tx::rt::engine().start_scene_json(scene, "bare scene");
    // FAIL records the failure and returns, so the catch below does not turn a start-up that went
    // through into a pass.
    FAIL() << "start-up went through";
  } catch (const std::exception& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("object tagged \"Raycast_Start\""), std::string::npos) << message;
    // Two missing tags in one message show that the search goes on after the first miss instead of
    // stopping there.
    EXPECT_NE(message.find("object tagged \"BT_C-10\""), std::string::npos) << message;
    EXPECT_EQ(message.find("\"SpwanPoint\""), std::string::npos) << message;
  }
}
