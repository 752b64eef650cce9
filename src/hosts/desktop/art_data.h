// The look of the game as data: ball skins (data/skins.json) and everything else
// that is drawn (data/art.json). Loading checks every item and names the one
// that is wrong.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/desktop/raster.h"

namespace tx::desktop {

inline constexpr int ball_skin_count = 12;
inline constexpr int ladder_count = 11;
inline constexpr int level_skin_count = 7;

struct BallSkin {
    int id = 0;
    std::string name;
    bool circle = true;
    std::vector<Vec> shape;  // convex, counter-clockwise, in units of the radius
    std::array<Rgba, ladder_count> palette{};
    std::string pattern = "none";
    float pattern_scale = 1.0f;
    float pattern_strength = 0.0f;
    bool has_body = false;  // a fixed body colour; the palette then colours outline and pattern
    Rgba body;
    float outline_width = 0.05f;
    bool outline_fixed = false;
    Rgba outline_color;
    float outline_darken = 0.45f;
    bool neon = false;
    float corner_round = 0.0f;
    float gloss = 0.5f;
    Rgba label_color{1, 1, 1, 1};
    Rgba label_outline{0, 0, 0, 0.6f};

    // Radius of the largest circle about the centre inside the shape (1 for a circle).
    float inner_radius() const;
};

struct PowerUpLook {
    float radius = 0.75f;  // world units
    Rgba top;
    Rgba bottom;
    Rgba outline;
    Rgba accent;
};

struct LevelLook {
    std::string name;
    Rgba sky_top;
    Rgba sky_bottom;
    Rgba glass;
    Rgba rim;
    Rgba door;
    Rgba door_accent;
    Rgba pusher;
    std::string door_pattern = "plain";
};

struct ButtonLook {
    Rgba top;
    Rgba bottom;
    Rgba border;
    Rgba text;
};

struct UiLook {
    Rgba panel_top;
    Rgba panel_bottom;
    Rgba panel_border;
    Rgba panel_shadow;
    float panel_radius = 36.0f;  // canvas pixels
    ButtonLook normal;
    ButtonLook pressed;
    ButtonLook disabled;
    float button_radius = 28.0f;
    Rgba slider_track;
    Rgba slider_fill_start;
    Rgba slider_fill_end;
    Rgba slider_knob;
    Rgba text;
    Rgba text_shadow;
    Rgba letterbox;
    // The heads-up cards, count badges, level badges, panel ribbons and the
    // light tiles behind icon buttons.
    Rgba hud_top;
    Rgba hud_bottom;
    Rgba hud_border;
    ButtonLook badge;
    ButtonLook level_badge;
    ButtonLook ribbon;
    ButtonLook tile;
    Rgba icon;
};

struct EffectsLook {
    Rgba aim_line;
    float aim_line_width = 0.12f;  // world units
    float aim_dash = 0.6f;         // world units per texture repeat
    Rgba trail;
    std::vector<Rgba> burst_colors;
    Rgba lock_ring_top;
    Rgba lock_ring_bottom;
    Rgba lock_ring_gem;
    float lock_ring_radius = 1.8f;
    float lock_ring_width = 0.26f;
    Rgba overflow;
    Rgba overflow_glow;
};

struct ArtData {
    std::vector<float> radius;  // world radius per ladder id
    std::vector<BallSkin> skins;
    PowerUpLook power_2x;
    PowerUpLook power_lighting;
    std::vector<LevelLook> levels;
    UiLook ui;
    EffectsLook effects;
    std::string font_file;        // bold face for labels and buttons
    std::string font_file_plain;  // regular face for small texts
};

// Throws std::runtime_error naming the file and the item that is wrong.
ArtData load_art(const std::filesystem::path& skins_json, const std::filesystem::path& art_json);

}  // namespace tx::desktop
