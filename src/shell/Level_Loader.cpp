/*
 * Runs the background load behind the progress bar. Scene start and the LoadLevel operation both
 * launch the same coroutine, which begins the load and then wakes once a frame to copy its
 * progress to the slider until the load is done.
 */
#include "shell/Level_Loader.h"

#include <algorithm>

#include "platform/ads.h"
#include "platform/scenes.h"

// Stretches 0 to 0.9 over the whole bar: 0.45 gives 0.5, and 0.95 clamps to 1.
float Level_Loader_Bar(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }

void Level_Loader::awake() { tx::ads::initialize(); }

void Level_Loader::start() { start_routine(LoadAsynchronously(1)); }

void Level_Loader::LoadLevel(int Index) { start_routine(LoadAsynchronously(Index)); }

tx::Routine Level_Loader::LoadAsynchronously(int sceneindex) {
    const tx::scenes::Loading operation = tx::scenes::load_async(sceneindex);
    while (!operation.done()) {
        // Checked on every pass, so loading carries on without a live slider.
        if (tx::alive(loading_slider)) loading_slider->set_value(Level_Loader_Bar(operation.progress()));
        co_await tx::next_frame();
    }
}

void Level_Loader::fields(tx::Fields& f) {
    f.field("loadingScreen_Panel", loadingScreen_Panel);
    f.field("loading_slider", loading_slider);
}

void Level_Loader::Register() { tx::register_component<Level_Loader>("Level_Loader").op("LoadLevel", &Level_Loader::LoadLevel); }
