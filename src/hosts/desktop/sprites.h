// Textures of the procedural art, made the first time they are asked for and
// kept until the pixel density changes.
//
// Sprite names (what a sprite renderer or an image in scene data names), with
// their natural size in world units:
//   "balls/<skin>/<id>"           ball of skin 0..11 and ladder id 0..10, the unit shape (2 x 2);
//                                 the ball object's scale makes it its size
//   "powerups/2X", "powerups/Lighting"   the power-up balls (2 x 2); "pup_2x", "pup_lighting" the same as icons
//   "lock_ring"                   the ring that holds the barrier ball
//   "overflow"                    the warning bar across the glass (10 x 0.34)
//   "levels/<k>/glass"            glass frame of level skin 0..6 (12 x 30)
//   "levels/<k>/door_l", "levels/<k>/door_r"   the doors at the bottom of a frame (5 x 1)
//   "levels/<k>/background"       the sky behind the glass
//   "pusher", "cap"               the pushers beside the frame (8 x 28), the cap of the glass (12.4 x 1)
//   "hand", "coin_pill", "ad_badge", "pup_cancel", "display_floor", "dot"   small pieces
// A sprite renderer whose size is left at its default (1 x 1) is drawn at its
// sprite's natural size. Sized sprites (frames, doors, bars) are made at the size
// they are drawn, so their rounded corners stay round.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "hosts/desktop/art_data.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tx::desktop {

class TextCache;

struct Sprite {
    SDL_Texture* texture = nullptr;
    float w = 0.0f;  // world size of the whole texture at scale 1
    float h = 0.0f;
};

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* r, const ArtData& art, TextCache& text);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // Pixels per world unit at which sprites are made. A change of more than a
    // sixth drops the cache so that the art is remade sharp at the new size.
    void set_density(float px_per_unit);
    float density() const { return density_; }

    // nullptr for a name that is not one of the sprites above. size_w/size_h are
    // the drawn size in world units for sized sprites (0: natural size).
    // at_density > 0 makes it at that many pixels per unit instead (interface images).
    const Sprite* get(std::string_view name, float size_w = 0.0f, float size_h = 0.0f, float at_density = 0.0f);

    // Natural world size of a sprite (0 x 0 for an unknown name).
    void natural_size(std::string_view name, float& w, float& h) const;

    // Interface pieces at an exact pixel size.
    SDL_Texture* panel(int w, int h);
    SDL_Texture* button(int state, int w, int h);  // 0 normal, 1 pressed, 2 disabled
    SDL_Texture* slider_track(int w, int h);
    SDL_Texture* slider_fill(int w, int h);
    SDL_Texture* knob(int radius);
    SDL_Texture* round_rect(Rgba top, Rgba bottom, int w, int h, int radius);
    SDL_Texture* aim_dash();  // one repeat of the aiming line, density-sized
    int aim_dash_w() const { return dash_w_; }
    int aim_dash_h() const { return dash_h_; }

    const ArtData& art() const { return art_; }
    void clear();
    // Textures made since the cache was made (each one painted, then uploaded).
    std::size_t made() const { return made_; }

private:
    SDL_Texture* upload(const class Image& img);
    SDL_Texture* keep(const std::string& key, SDL_Texture* t);

    SDL_Renderer* renderer_;
    const ArtData& art_;
    TextCache& text_;
    float density_ = 48.0f;
    std::map<std::string, Sprite, std::less<>> sprites_;
    std::map<std::string, SDL_Texture*, std::less<>> pieces_;
    int dash_w_ = 0;
    int dash_h_ = 0;
    std::size_t made_ = 0;
};

}  // namespace tx::desktop
