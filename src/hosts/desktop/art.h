// Painters for the game's procedural art. Each makes one image at a given pixel
// density; the sprite cache turns them into textures.
#pragma once

#include "hosts/desktop/art_data.h"
#include "hosts/desktop/raster.h"

namespace tx::desktop {

// Border of transparent pixels around every ball image, so edges stay soft when scaled.
inline constexpr int ball_pad_px = 2;

// A ball of one skin and ladder id, radius_px pixels from centre to the shape's outer circle.
// The image is square, 2 * (radius_px + ball_pad_px) wide, centred on the ball.
Image paint_ball(const BallSkin& skin, int ladder_id, int radius_px);

// The two power-up balls without their text (the 2X text is set on top by the cache).
Image paint_powerup(const PowerUpLook& look, bool lighting, int radius_px);

// The ring that holds the barrier ball; outer radius radius_px.
Image paint_lock_ring(const EffectsLook& fx, int radius_px);

// The overflow warning bar, w x h pixels.
Image paint_overflow(const EffectsLook& fx, int w, int h);

// One repeat of the aiming line's texture: a rounded dash, w x h pixels.
Image paint_aim_dash(const EffectsLook& fx, int w, int h);

// A soft round dot for trails and particles, white, tinted when drawn.
Image paint_soft_dot(int radius_px);

// Background of a level skin: sky gradient with soft light shapes, w x h pixels.
Image paint_background(const LevelLook& look, int level, int w, int h);

// Door leaf, pusher and cap of the frame, at the given pixel sizes.
Image paint_door(const LevelLook& look, int w, int h, bool left);
Image paint_pusher(const LevelLook& look, int w, int h);
Image paint_cap(const LevelLook& look, int w, int h);

// The glass of a frame: two walls and a faint pane between them, w x h pixels.
Image paint_glass(const LevelLook& look, int w, int h);
// A pointing hand, the hint that shows where to drag.
Image paint_hand(int w, int h);
// A dark pill with a gold coin at its left end, behind the gold counter.
Image paint_coin_pill(const UiLook& ui, int w, int h);
// A round red "cancel" icon with a cross.
Image paint_cancel(int w, int h);

// A translucent heads-up card with a light rim, behind the meter, score and gold.
Image paint_hud_card(const UiLook& ui, int w, int h);
// A glossy round badge with a rim (stock counts, level numbers).
Image paint_badge(const ButtonLook& look, int w, int h);
// The audio (a speaker) or haptic (a shaking phone) glyph in the icon colour.
Image paint_icon(const UiLook& ui, bool haptic, int w, int h);

// Interface pieces at their exact pixel size.
Image paint_panel(const UiLook& ui, int w, int h, float radius_px);
Image paint_button(const ButtonLook& look, int w, int h, float radius_px, bool pressed);
Image paint_slider_track(const UiLook& ui, int w, int h);
Image paint_slider_fill(const UiLook& ui, int w, int h);
Image paint_knob(const UiLook& ui, int radius_px);
Image paint_round_rect(Rgba top, Rgba bottom, int w, int h, float radius_px);

}  // namespace tx::desktop
