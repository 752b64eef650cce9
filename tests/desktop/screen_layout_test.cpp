// The game screen as the window draws it: buttons that wear an image as their
// face, and a layout that leaves the banner strip at the bottom to the host.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/Game_Types.h"
#include "hosts/desktop/art_data.h"
#include "hosts/desktop/desktop.h"
#include "hosts/desktop/runtime_stage.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "runtime/engine.h"
#include "runtime/services/services.h"
#include "shell/Meter_Save_Types.h"

using namespace tx::desktop;
namespace fs = std::filesystem;

namespace {

// The strip above the canvas's bottom edge that the banner takes.
constexpr float banner_top = canvas_height - 180.0f;

// Each test gets its own data directory and a fresh stage built over the shared engine. Frames are
// driven by hand through frame(), and collect() then hands back the draw list, so the tests check
// what would be drawn without opening a window.
class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs side by side out of each other's directory. A
        // directory left by an earlier run is cleared first, so no old save can leak in.
        dir_ = fs::temp_directory_path() / (std::string("tumbrelix-screen-") + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        tx::services::Config config;
        config.data_dir = dir_;
        config.seed = 5;
        tx::services::configure(config);
        register_core_play_types();
        register_meter_save_types();
        art_ = load_art_from(TUMBRELIX_SOURCE_DATA);
        stage_.emplace(*art_);
    }
    void TearDown() override {
        // The stage goes while the engine is still up, then the engine shuts down, and the
        // directory is removed last.
        stage_.reset();
        tx::rt::engine().shutdown();
        fs::remove_all(dir_);
    }
    void frame(std::vector<TouchSample> touches = {}) {
        // The last touch doubles as the pointer, and the pointer counts as pressed while the list
        // has any touch, even one whose phase is ended.
        stage_->input(touches, touches.empty() ? Point{} : touches.back().position, !touches.empty());
        stage_->advance(1.0 / 60.0);
    }
    Frame collect() {
        Frame f;
        stage_->collect(f);
        return f;
    }

    fs::path dir_;
    std::shared_ptr<const ArtData> art_;
    // Optional, so that it can be built in SetUp once the art it takes is loaded, and destroyed in
    // TearDown ahead of the engine.
    std::optional<RuntimeStage> stage_;
};

}  // namespace

TEST_F(Screen, AButtonWithAnImageWearsItAsItsFaceInEveryState) {
    tx::rt::engine().start_scene_json(nlohmann::json::parse(R"({"objects": [
        {"name": "Canvas", "position": [540, 960, 0], "components": [{"type": "Canvas"}], "children": [
            {"name": "Face", "components": [{"type": "Button", "size": [300, 200], "on_click": []},
                                            {"type": "Image", "sprite": "tile", "size": [300, 200]}]},
            {"name": "Plain", "position": [0, 500, 0], "components": [{"type": "Button", "size": [300, 200], "on_click": []}]}]}]})"),
                                      "face test");
    // Gives the state of the tile image, or -1 when no such image is drawn, and counts the
    // standard button faces through the reference. Each call collects the stage anew, so it shows
    // the latest frame.
    const auto face = [&](int& buttons) {
        buttons = 0;
        int state = -1;
        for (const UiItem& it : collect().ui) {
            buttons += it.kind == UiKind::button;
            if (it.kind == UiKind::image && it.sprite == "tile") state = it.state;
        }
        return state;
    };
    frame();
    int buttons = 0;
    EXPECT_EQ(face(buttons), 0);
    EXPECT_EQ(buttons, 1) << "only the button with no image of its own draws the standard face";
    // Face has no position of its own, so it lies at its parent's 540, 960, and the touch lands in
    // its middle.
    frame({{0, TouchPhase::began, {540, 960}, {}}});
    EXPECT_EQ(face(buttons), 1) << "held: the face shows pressed";
    // The touch ends before the button is disabled, so the state checked next cannot come from the
    // hold.
    frame({{0, TouchPhase::ended, {540, 960}, {}}});
    tx::find("Canvas/Face").get<tx::Button>()->interactable = false;
    frame();
    EXPECT_EQ(face(buttons), 2) << "non-interactable: the face shows it";
}

TEST_F(Screen, TheGameKeepsItsControlsAndDoorsAboveTheBannerAndItsHeaderOffTheLockRing) {
    tx::rt::engine().load_project(fs::path(TUMBRELIX_SOURCE_DATA) / "project.json");
    tx::rt::engine().start_scene(1);
    // Half a second of game time, at 60 frames a second.
    for (int i = 0; i < 30; ++i) frame();
    const Frame f = collect();
    // Interface items, the banner's own excepted (it is the host's, drawn last and full width).
    int checked = 0;
    for (const UiItem& it : f.ui) {
        if (it.w >= canvas_width) continue;
        EXPECT_LE(it.y + it.h, banner_top) << "a " << static_cast<int>(it.kind) << " item \"" << it.sprite << it.text << "\" reaches into the banner strip";
        ++checked;
    }
    // Without this floor the loop above would pass on an empty screen.
    EXPECT_GT(checked, 20) << "the game's controls are drawn";

    // World items in canvas pixels: the camera's view spans the canvas height.
    const float px_per_unit = canvas_height / (2.0f * f.camera.half_height);
    // World y grows upwards and canvas y downwards, hence the subtraction. With a canvas 1920
    // high, a half-height of 15 and the camera at 0, a unit is 64 pixels, so world y 8 lands at
    // 960 - 512 = 448.
    const auto canvas_y = [&](float world_y) { return canvas_height / 2.0f - (world_y - f.camera.center.y) * px_per_unit; };
    float header_bottom = 0.0f;
    for (const UiItem& it : f.ui) {
        // Whatever starts in the top 200 pixels counts as header, and the lowest edge among those
        // items is the limit for the ring.
        if (it.y < 200.0f) header_bottom = std::max(header_bottom, it.y + it.h);
    }
    bool doors = false, ring = false;
    for (const WorldItem& it : f.world) {
        if (it.kind != WorldKind::sprite) continue;
        // Doors whose centre is outside the visible canvas are passed over.
        if (it.sprite.ends_with("/door_l") && canvas_y(it.pos.y) > 0.0f && canvas_y(it.pos.y) < canvas_height) {
            doors = true;
            EXPECT_LE(canvas_y(it.pos.y - 0.5f), banner_top) << "the doors the balls rest on are under the banner";
        }
        if (it.sprite == "lock_ring") {
            ring = true;
            // Adding the radius in world units gives the ring's top edge, which is the part
            // nearest the header.
            EXPECT_GE(canvas_y(it.pos.y + art_->effects.lock_ring_radius), header_bottom) << "the header covers the lock ring";
        }
    }
    // The checks inside the loop run only for items that were found, so these two make a missing
    // door or ring fail.
    EXPECT_TRUE(doors);
    EXPECT_TRUE(ring);
}
