// The window's part in a scene load: the new scene's textures are made while the
// bar fills, so its first frame draws from the cache and paints nothing new.
#include <unistd.h>
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "hosts/desktop/art_data.h"
#include "hosts/desktop/desktop.h"
#include "hosts/desktop/painter.h"
#include "hosts/desktop/runtime_stage.h"
#include "hosts/desktop/sprites.h"
#include "hosts/desktop/text.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "runtime/engine.h"
#include "runtime/services/services.h"

using namespace tx::desktop;
namespace fs = std::filesystem;

namespace {

// Builds a small project with two scenes and a full drawing chain, then counts how many textures
// the sprite cache has made. The first scene is nearly empty and the second brings in all the art,
// so growth in that count can be tied to the load.
class Preload : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / (std::string("tumbrelix-preload-") + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
        tx::services::Config config;
        config.data_dir = dir_;
        config.seed = 3;
        tx::services::configure(config);
        // Three skins times four values expand to 12 ball templates, named from "Balls/0/0" to
        // "Balls/2/3".
        write("balls.json", R"({"families": [{"family": "Balls/${skin.#}/${value.#}",
            "tables": {"skin": [0, 1, 2], "value": [0, 1, 2, 3]},
            "object": {"components": [{"type": "SpriteRenderer", "sprite": "balls/${skin.#}/${value.#}", "size": [2, 2]}]}}]})");
        // Only a camera, so that this scene leaves the second one's art still to be made.
        write("zero.json", R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "size": 15}]}]})");
        // Places just one of the 12 balls and names the glass of one level. A preload that looked
        // only at the objects in the scene would therefore make fewer textures than the first test
        // asks for.
        write("one.json", R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "size": 15}]},
            {"name": "Glass", "components": [{"type": "SpriteRenderer", "sprite": "levels/2/glass", "size": [12, 30]}]},
            {"template": "Balls/1/3", "name": "Ball", "position": [0, 5, 0]},
            {"name": "Canvas", "position": [540, 960, 0], "components": [{"type": "Canvas"}], "children": [
              {"name": "Panel", "components": [{"type": "Image", "sprite": "panel", "size": [600, 400]}]},
              {"name": "Play", "position": [0, -300, 0], "components": [{"type": "Button", "size": [300, 120]}]}]}]})");
        write("project.json", R"({"scenes": ["zero.json", "one.json"], "templates": ["balls.json"]})");
        // The scene and template files have to be on disk by now.
        tx::rt::engine().load_project(dir_ / "project.json");
        tx::rt::engine().start_scene(0);

        art_ = load_art_from(TUMBRELIX_SOURCE_DATA);
        TTF_Init();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        text_ = std::make_unique<TextCache>();
        text_->open(find_font(TUMBRELIX_SOURCE_DATA, art_->font_file), find_font(TUMBRELIX_SOURCE_DATA, art_->font_file_plain));
        sprites_ = std::make_unique<SpriteCache>(renderer_, *art_, *text_);
        painter_ = std::make_unique<Painter>(renderer_, *sprites_, *text_);
        stage_ = std::make_unique<RuntimeStage>(*art_);
        vp_ = fit_canvas(540, 960);
    }
    void TearDown() override {
        // The stage and the caches go before the renderer that their textures belong to. The
        // folder goes last, after the engine has shut down, because the services keep their data
        // in it.
        stage_.reset();
        painter_.reset();
        sprites_.reset();
        text_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
        TTF_Quit();
        tx::rt::engine().shutdown();
        fs::remove_all(dir_);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    // One frame as the window runs it: advance, then draw.
    void frame() {
        stage_->input({}, Point{}, false);
        stage_->advance(1.0 / 60.0);
        Frame f;
        stage_->collect(f);
        sprites_->set_density(pixels_per_unit(vp_, f.camera));
        // Nothing is presented, because these tests count textures and never read pixels.
        painter_->paint(f, vp_);
    }

    fs::path dir_;
    std::shared_ptr<const ArtData> art_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<SpriteCache> sprites_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<RuntimeStage> stage_;
    Viewport vp_;
};

TEST_F(Preload, TheNewScenesTexturesAreMadeDuringTheLoadAndItsFirstFrameMakesNone) {
    // Gives the stage the sprite cache and viewport, which lets it make textures while a scene
    // loads. This has to come before the load starts.
    stage_->use_art(*sprites_, vp_);
    frame();
    // Set before the load begins, so that the budget applies to it from the start.
    tx::rt::engine().set_load_budget(4);
    const tx::scenes::Loading load = tx::scenes::load_async(1);
    std::vector<float> seen;
    // Progress waits at 0.9 until the new scene is swapped in. The cap of 200 frames turns a load
    // that never gets there into a failed check instead of an endless loop.
    while (load.progress() < 0.9f && seen.size() < 200) {
        frame();
        seen.push_back(load.progress());
    }
    ASSERT_FLOAT_EQ(load.progress(), 0.9f);
    EXPECT_GT(seen.size(), 10u);  // the textures are spread over the frames too
    // 12 balls, the glass of each of the 7 level skins, the panel and the button's 3 looks.
    const std::size_t made = sprites_->made();
    // At least 23 textures. This is a lower bound, so other art made along the way does not break
    // the test.
    EXPECT_GE(made, 12u + 7u + 1u + 3u);
    // The frame that swaps the scene in also draws it.
    frame();
    // The load has to be complete here, or an unchanged count would prove nothing about the new
    // scene.
    ASSERT_TRUE(load.done());
    EXPECT_EQ(sprites_->made(), made) << "the first frame of the new scene painted textures";
    // A second frame catches textures that would be made one frame late.
    frame();
    EXPECT_EQ(sprites_->made(), made);
}

// The counterpart of the test above: use_art is not called, so the art is made when it is first
// painted. It also shows that made() does rise when a frame paints something new.
TEST_F(Preload, WithoutTheHookTheFirstFrameOfTheNewScenePaintsItsArt) {
    frame();
    const tx::scenes::Loading load = tx::scenes::load_async(1);
    while (load.progress() < 0.9f && tx::frame_count() < 200) frame();
    // Taken after the wait and before the swap, so the difference below belongs to the new scene's
    // first frame.
    const std::size_t before_first = sprites_->made();
    frame();
    ASSERT_TRUE(load.done());
    EXPECT_GE(sprites_->made(), before_first + 3u);  // the glass, the ball, the panel at least
}

}  // namespace
