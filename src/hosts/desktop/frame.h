// One frame's picture as plain data: what the scene view collects from the
// runtime and the painter draws. Nothing here knows of SDL or the runtime.
#pragma once

#include <string>
#include <vector>

#include "hosts/desktop/raster.h"

namespace tx::desktop {

struct CameraView {
    Vec center;              // world position the view is centred on
    float half_height = 10;  // orthographic size: half the view's height in world units
};

enum class WorldKind { sprite, label, line, trail, particle };

// Something drawn in world space. Items are drawn by order, then in list order.
struct WorldItem {
    WorldKind kind = WorldKind::sprite;
    int order = 0;
    Vec pos;                 // centre (sprite, label, particle)
    Vec scale{1.0f, 1.0f};   // sprite and label scale
    float rotation = 0.0f;   // degrees, counter-clockwise
    Rgba tint{1, 1, 1, 1};
    std::string sprite;      // sprite name (see sprites.h); a colour block if unknown
    Vec size;                // drawn size in world units (0: the sprite's natural size)
    // label
    std::string text;
    float text_height = 0.5f;  // world units the label's font size spans
    float max_width = 0.0f;    // world units the label may span (0: no limit)
    Rgba outline{0, 0, 0, 0.6f};
    // line and trail
    std::vector<Vec> points;
    float width = 0.1f;
    float end_width = 0.1f;
    float texture_offset = 0.0f;  // in texture repeats, along the line
    Rgba end_tint{1, 1, 1, 0};
};

enum class UiKind { panel, image, text, button, slider };
enum class TextAlign { left, center, right };

// Something drawn on the canvas (1080 x 1920, origin top-left, y down).
struct UiItem {
    UiKind kind = UiKind::panel;
    float x = 0, y = 0, w = 0, h = 0;  // rectangle before scaling
    float scale = 1.0f;                // about the pivot, from the panel tweens
    float pivot_x = 0, pivot_y = 0;    // canvas point the scale is about
    float alpha = 1.0f;
    Rgba color{1, 1, 1, 1};
    std::string sprite;                // image: a sprite name, or a plain rounded colour block if empty
    std::string text;
    float font_px = 48.0f;
    TextAlign align = TextAlign::center;
    bool bold = true;
    int state = 0;                     // button: 0 normal, 1 pressed, 2 disabled
    float value = 0.0f;                // slider: 0..1 of its range
    float fill = 1.0f;                 // image: 0..1 shown, left to right
};

struct Frame {
    int level_skin = 0;  // which sky is behind the world
    bool draw_background = true;
    CameraView camera;
    std::vector<WorldItem> world;
    std::vector<UiItem> ui;
};

}  // namespace tx::desktop
