// The loading scene's one component: starts the advertising service, then loads
// the game scene in the background while the progress bar fills.
#pragma once

#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"

class Level_Loader : public tx::Component {
public:
    tx::ObjectRef loadingScreen_Panel;  // the loading screen; the game never reads it
    tx::Ref<tx::Slider> loading_slider;  // the progress bar, range 0 to 1

    // Scene start: the advertising service starts here, so it is ready when the game asks.
    void awake() override;
    // First step: the game scene, build index 1.
    void start() override;

    void LoadLevel(int Index);
    tx::Routine LoadAsynchronously(int sceneindex);

    void fields(tx::Fields& f) override;
    static void Register();
};

// The bar's value for a load progress: full as soon as the progress reaches 0.9.
float Level_Loader_Bar(float progress);
