/*
 * Turns sprite names and interface piece sizes into SDL textures, painting them on first request
 * and keeping them for later. For sprites, parse_name gives a kind and natural size, then get
 * works out pixel sizes from density_, paints an Image, uploads it and stores it in sprites_.
 * Interface pieces such as panels and buttons go through keep into pieces_, keyed by pixel size.
 * Both maps own their textures, and clear empties them together, which set_density does once the
 * scale has moved far enough. Pointers handed out earlier must not be used after that.
 */
#include "hosts/desktop/sprites.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "hosts/desktop/art.h"
#include "hosts/desktop/text.h"

namespace tx::desktop {

namespace {

// The whole text has to be a number that fits: "12x", an empty part and an overflow are refused. A
// minus sign is accepted, so callers check the range themselves.
bool parse_int(std::string_view s, int& out) {
    const auto* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// Splits "a/b/c" into up to three parts.
int split(std::string_view name, std::string_view parts[3]) {
    int n = 0;
    while (n < 3) {
        const auto slash = name.find('/');
        parts[n++] = name.substr(0, slash);
        if (slash == std::string_view::npos) return n;
        name.remove_prefix(slash + 1);
    }
    // Text left after the third slash gives 4, which parse_name matches to nothing, so
    // "levels/0/cap/x" is no sprite. A bare trailing slash leaves nothing over and still counts as
    // 3.
    return name.empty() ? n : 4;
}

// The floor of 2 keeps thin art from vanishing at low density: 0.34 units at 48 pixels per unit
// gives 16, while at 4 it would round to 1 and becomes 2.
int px_of(float world, float density) { return std::max(2, static_cast<int>(std::lround(world * density))); }

void bake_text(Image& img, SDL_Surface* s, int cx, int cy) {
    if (!s) return;
    // RGBA32 fixes the byte order to r, g, b, a on every machine, which the p[0] to p[3] reads
    // below depend on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return;
    const int ox = cx - rgba->w / 2;
    const int oy = cy - rgba->h / 2;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const Uint8* p = row + 4 * x;
            img.over(ox + x, oy + y, Rgba{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
        }
    }
    SDL_FreeSurface(rgba);
}

}  // namespace

// art and text are held by reference and must outlive the cache.
SpriteCache::SpriteCache(SDL_Renderer* r, const ArtData& art, TextCache& text) : renderer_(r), art_(art), text_(text) {}

SpriteCache::~SpriteCache() { clear(); }

// The textures belong to the renderer, so this has to run, directly or through the destructor,
// while the renderer still exists.
void SpriteCache::clear() {
    for (auto& [k, s] : sprites_) SDL_DestroyTexture(s.texture);
    sprites_.clear();
    for (auto& [k, t] : pieces_) SDL_DestroyTexture(t);
    pieces_.clear();
}

void SpriteCache::set_density(float px_per_unit) {
    px_per_unit = std::clamp(px_per_unit, 4.0f, 400.0f);
    const float ratio = px_per_unit / density_;
    // Small changes keep the old art. density_ then stays at the value the art was made for, so
    // slow drift adds up until it counts: from 48, a change to 56 is ignored and one to 57
    // rebuilds.
    if (ratio > 1.0f / 1.17f && ratio < 1.17f) return;
    density_ = px_per_unit;
    clear();
}

// Returns null when the surface or the texture cannot be made. The caller owns the result and must
// store it; only successes raise made_.
SDL_Texture* SpriteCache::upload(const Image& img) {
    SDL_Surface* s = img.to_surface();
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        ++made_;
    }
    return t;
}

// Takes ownership of t. The flush comes before the insert, so the new texture survives it while
// the earlier pieces are destroyed.
SDL_Texture* SpriteCache::keep(const std::string& key, SDL_Texture* t) {
    if (pieces_.size() > 512) {
        // Sized pieces follow the window; an old size is not coming back soon.
        for (auto& [k, old] : pieces_) SDL_DestroyTexture(old);
        pieces_.clear();
    }
    pieces_[key] = t;
    return t;
}

namespace {

enum class Kind { none, plain_ball, ball, powerup, lock_ring, overflow, dot, glass, door_l, door_r, pusher, cap, background, hand, display_floor, coin_pill, ad_badge, pup_cancel, hud_card, badge, level_badge, ribbon, tile, icon_audio, icon_haptic };

struct Parsed {
    Kind kind = Kind::none;
    int a = 0;  // skin or level
    int b = 0;  // ladder id
    float w = 0.0f, h = 0.0f;  // natural size, world units
    bool sized = false;        // made at the size it is drawn
};

// Maps a name to what has to be painted, without touching the cache. An unknown name or an index
// out of range comes back with kind none. The short names "pusher" and "cap" leave a at 0 and so
// use level skin 0.
Parsed parse_name(std::string_view name, const ArtData& art) {
    Parsed p;
    std::string_view part[3];
    const int n = split(name, part);
    int a = 0, b = 0;
    const auto set = [&](Kind k, float w, float h, bool sized) {
        p.kind = k;
        p.w = w;
        p.h = h;
        p.sized = sized;
    };
    // The bounds matter because get indexes art_.skins with a and does no check of its own. The
    // test on n comes first so that missing parts are not parsed.
    if (n == 3 && part[0] == "balls" && parse_int(part[1], a) && parse_int(part[2], b) && a >= 0 && a < ball_skin_count && b >= 0 && b < ladder_count) {
        set(Kind::ball, 2.0f, 2.0f, false);  // the unit shape; the object's scale makes it its size
        p.a = a;
        p.b = b;
    } else if (n == 2 && part[0] == "powerups" && (part[1] == "2X" || part[1] == "Lighting")) {
        set(Kind::powerup, 2.0f, 2.0f, false);
        p.a = part[1] == "Lighting" ? 1 : 0;
    } else if (name == "pup_2x" || name == "pup_lighting") {
        set(Kind::powerup, 2.0f, 2.0f, false);
        p.a = name == "pup_lighting" ? 1 : 0;
    } else if (n == 3 && part[0] == "levels" && parse_int(part[1], a) && a >= 0 && a < level_skin_count) {
        p.a = a;
        if (part[2] == "glass") set(Kind::glass, 12.0f, 30.0f, true);
        else if (part[2] == "door_l") set(Kind::door_l, 5.0f, 1.0f, true);
        else if (part[2] == "door_r") set(Kind::door_r, 5.0f, 1.0f, true);
        else if (part[2] == "background") set(Kind::background, 16.875f, 30.0f, true);
        else if (part[2] == "pusher") set(Kind::pusher, 8.0f, 28.0f, true);
        else if (part[2] == "cap") set(Kind::cap, 12.4f, 1.0f, true);
    } else if (name == "ball") {
        set(Kind::plain_ball, 2.0f, 2.0f, false);  // white, for a renderer's colour to tint
    } else if (name == "lock_ring") {
        set(Kind::lock_ring, 2.0f * art.effects.lock_ring_radius, 2.0f * art.effects.lock_ring_radius, false);
    } else if (name == "overflow") {
        set(Kind::overflow, 10.0f, 0.34f, true);
    } else if (name == "dot") {
        set(Kind::dot, 1.0f, 1.0f, false);
    } else if (name == "pusher") {
        set(Kind::pusher, 8.0f, 28.0f, true);
    } else if (name == "cap") {
        set(Kind::cap, 12.4f, 1.0f, true);
    } else if (name == "hand") {
        set(Kind::hand, 1.5f, 1.5f, true);
    } else if (name == "display_floor") {
        set(Kind::display_floor, 4.0f, 0.4f, true);
    } else if (name == "coin_pill") {
        set(Kind::coin_pill, 3.0f, 1.0f, true);
    } else if (name == "ad_badge") {
        set(Kind::ad_badge, 1.2f, 0.7f, true);
    } else if (name == "pup_cancel") {
        set(Kind::pup_cancel, 2.0f, 2.0f, true);
    } else if (name == "hud_card") {
        set(Kind::hud_card, 4.0f, 1.5f, true);
    } else if (name == "ribbon") {
        set(Kind::ribbon, 4.0f, 1.0f, true);
    } else if (name == "tile") {
        set(Kind::tile, 2.0f, 2.0f, true);
    } else if (name == "badge") {
        set(Kind::badge, 1.0f, 1.0f, true);
    } else if (name == "level_badge") {
        set(Kind::level_badge, 1.0f, 1.0f, true);
    } else if (name == "icon_audio" || name == "icon_haptic") {
        set(name == "icon_audio" ? Kind::icon_audio : Kind::icon_haptic, 1.0f, 1.0f, true);
    }
    return p;
}

}  // namespace

void SpriteCache::natural_size(std::string_view name, float& w, float& h) const {
    const Parsed p = parse_name(name, art_);
    w = p.w;
    h = p.h;
}

// Looks the sprite up under a key and paints it on a miss. The result points into sprites_, whose
// entries do not move when others are added, so it holds until clear.
const Sprite* SpriteCache::get(std::string_view name, float size_w, float size_h, float at_density) {
    const Parsed p = parse_name(name, art_);
    if (p.kind == Kind::none) return nullptr;
    const float saved = density_;
    // Rounded to a whole number, so the density written into the key below is exactly the one
    // painted with.
    if (at_density > 0.0f) density_ = std::clamp(std::round(at_density), 4.0f, 600.0f);
    // The code below reads density_, so the override is written there for the length of the call;
    // this destructor puts the old value back on each return path.
    struct Restore {
        float& d;
        float v;
        ~Restore() { d = v; }
    } restore{density_, saved};
    const float w = p.sized && size_w > 0.0f ? size_w : p.w;
    const float h = p.sized && size_h > 0.0f ? size_h : p.h;
    std::string key(name);
    // Sized art is keyed by its pixels: coin_pill at its natural 3 x 1 and density 48 is
    // "coin_pill@144x48". For the rest only an overridden density needs a mark, since set_density
    // clears the map when it changes the normal one.
    if (p.sized) key += '@' + std::to_string(px_of(w, density_)) + 'x' + std::to_string(px_of(h, density_));
    else if (at_density > 0.0f) key += '#' + std::to_string(static_cast<int>(density_));
    if (auto it = sprites_.find(key); it != sprites_.end()) return &it->second;

    Image img;
    float tw = w, th = h;  // world size of the texture, padding included
    const int iw = px_of(w, density_);
    const int ih = px_of(h, density_);
    // Round art can be wider than 2 * r, and the world size grows by the same share: with w = 2, r
    // = 48 and an image 108 pixels wide, tw is 2 * 108 / 96 = 2.25.
    const auto round_art = [&](int r) { tw = th = w * static_cast<float>(img.width()) / (2.0f * static_cast<float>(r)); };
    switch (p.kind) {
        case Kind::ball: {
            const int r = px_of(w / 2.0f, density_);
            img = paint_ball(art_.skins[static_cast<std::size_t>(p.a)], p.b, r);
            round_art(r);
            break;
        }
        case Kind::plain_ball: {
            BallSkin white = art_.skins[0];
            white.palette.fill(Rgba{0.97f, 0.97f, 0.97f, 1});
            white.outline_darken = 0.3f;
            const int r = px_of(w / 2.0f, density_);
            img = paint_ball(white, 0, r);
            round_art(r);
            break;
        }
        case Kind::powerup: {
            const bool lighting = p.a == 1;
            const PowerUpLook& look = lighting ? art_.power_lighting : art_.power_2x;
            const int r = px_of(w / 2.0f, density_);
            img = paint_powerup(look, lighting, r);
            if (!lighting) {
                // With r = 48 the text size is 45 and its outline 45 / 12 = 3 pixels.
                const int text_px = std::max(6, static_cast<int>(static_cast<float>(r) * 0.95f));
                SDL_Surface* s = text_.render_surface("2X", text_px, look.accent, darken(look.bottom, 0.5f), std::max(1, text_px / 12), true);
                // The label becomes part of the ball's pixels, so one texture holds both. If s is
                // null, this call and SDL_FreeSurface do nothing and the ball is kept without its
                // label.
                bake_text(img, s, img.width() / 2, img.height() / 2);
                SDL_FreeSurface(s);
            }
            round_art(r);
            break;
        }
        case Kind::lock_ring: {
            const int r = px_of(w / 2.0f, density_);
            img = paint_lock_ring(art_.effects, r);
            round_art(r);
            break;
        }
        case Kind::overflow: img = paint_overflow(art_.effects, iw, ih); break;
        case Kind::dot: img = paint_soft_dot(std::max(4, px_of(0.5f, density_))); break;
        case Kind::glass: img = paint_glass(art_.levels[static_cast<std::size_t>(p.a)], iw, ih); break;
        case Kind::door_l: img = paint_door(art_.levels[static_cast<std::size_t>(p.a)], iw, ih, true); break;
        case Kind::door_r: img = paint_door(art_.levels[static_cast<std::size_t>(p.a)], iw, ih, false); break;
        case Kind::pusher: img = paint_pusher(art_.levels[static_cast<std::size_t>(p.a)], iw, ih); break;
        case Kind::cap: img = paint_cap(art_.levels[static_cast<std::size_t>(p.a)], iw, ih); break;
        case Kind::background: img = paint_background(art_.levels[static_cast<std::size_t>(p.a)], p.a, iw, ih); break;
        case Kind::hand: img = paint_hand(iw, ih); break;
        case Kind::display_floor: img = paint_round_rect(Rgba{1, 1, 1, 0.85f}, Rgba{0.82f, 0.86f, 0.95f, 0.85f}, iw, ih, static_cast<float>(ih) / 2.0f); break;
        case Kind::coin_pill: img = paint_coin_pill(art_.ui, iw, ih); break;
        case Kind::ad_badge: img = paint_round_rect(Rgba{1.0f, 0.86f, 0.3f, 1}, Rgba{0.95f, 0.65f, 0.1f, 1}, iw, ih, static_cast<float>(ih) * 0.3f); break;
        case Kind::pup_cancel: img = paint_cancel(iw, ih); break;
        case Kind::hud_card: img = paint_hud_card(art_.ui, iw, ih); break;
        case Kind::badge: img = paint_badge(art_.ui.badge, iw, ih); break;
        case Kind::level_badge: img = paint_badge(art_.ui.level_badge, iw, ih); break;
        case Kind::ribbon: img = paint_button(art_.ui.ribbon, iw, ih, static_cast<float>(ih) * 0.3f, false); break;
        case Kind::tile: img = paint_button(art_.ui.tile, iw, ih, static_cast<float>(std::min(iw, ih)) * 0.26f, false); break;
        case Kind::icon_audio: img = paint_icon(art_.ui, false, iw, ih); break;
        case Kind::icon_haptic: img = paint_icon(art_.ui, true, iw, ih); break;
        case Kind::none: return nullptr;
    }
    SDL_Texture* t = upload(img);
    // Failures are not stored, so the next request paints again.
    if (!t) return nullptr;
    auto [it, ok] = sprites_.emplace(std::move(key), Sprite{t, tw, th});
    (void)ok;
    return &it->second;
}

SDL_Texture* SpriteCache::panel(int w, int h) {
    const std::string key = "panel@" + std::to_string(w) + 'x' + std::to_string(h);
    if (auto it = pieces_.find(key); it != pieces_.end()) return it->second;
    const float scale = static_cast<float>(std::min(w, h)) / 400.0f;
    // The corner radius follows the shorter side: 200 pixels gives scale 0.5 and the full
    // panel_radius, 60 or less gives 0.3 of it and 300 or more gives 1.5 times.
    return keep(key, upload(paint_panel(art_.ui, w, h, art_.ui.panel_radius * std::clamp(scale * 2.0f, 0.3f, 1.5f))));
}

SDL_Texture* SpriteCache::button(int state, int w, int h) {
    const std::string key = "button" + std::to_string(state) + '@' + std::to_string(w) + 'x' + std::to_string(h);
    if (auto it = pieces_.find(key); it != pieces_.end()) return it->second;
    const ButtonLook& look = state == 1 ? art_.ui.pressed : (state == 2 ? art_.ui.disabled : art_.ui.normal);
    // button_radius applies as it stands at a height of 110, and a height of 55 halves it. Half
    // the height is the cap, where the ends become semicircles.
    const float r = std::min(art_.ui.button_radius * static_cast<float>(h) / 110.0f, static_cast<float>(h) / 2.0f);
    return keep(key, upload(paint_button(look, w, h, r, state == 1)));
}

SDL_Texture* SpriteCache::slider_track(int w, int h) {
    const std::string key = "track@" + std::to_string(w) + 'x' + std::to_string(h);
    if (auto it = pieces_.find(key); it != pieces_.end()) return it->second;
    return keep(key, upload(paint_slider_track(art_.ui, w, h)));
}

SDL_Texture* SpriteCache::slider_fill(int w, int h) {
    const std::string key = "fill@" + std::to_string(w) + 'x' + std::to_string(h);
    if (auto it = pieces_.find(key); it != pieces_.end()) return it->second;
    return keep(key, upload(paint_slider_fill(art_.ui, w, h)));
}

SDL_Texture* SpriteCache::knob(int radius) {
    const std::string key = "knob@" + std::to_string(radius);
    if (auto it = pieces_.find(key); it != pieces_.end()) return it->second;
    return keep(key, upload(paint_knob(art_.ui, radius)));
}

SDL_Texture* SpriteCache::round_rect(Rgba top, Rgba bottom, int w, int h, int radius) {
    // Despite its name this gives the decimal digits of the colour packed at 8 bits per channel,
    // so colours that round to the same bytes share a texture.
    const auto hex = [](Rgba c) {
        const auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        return std::to_string((b(c.r) << 24) | (b(c.g) << 16) | (b(c.b) << 8) | b(c.a));
    };
    const std::string key = "rr" + hex(top) + hex(bottom) + '@' + std::to_string(w) + 'x' + std::to_string(h) + 'r' + std::to_string(radius);
    if (auto it = pieces_.find(key); it != pieces_.end()) return it->second;
    return keep(key, upload(paint_round_rect(top, bottom, w, h, static_cast<float>(radius))));
}

// Call this before reading aim_dash_w and aim_dash_h, since the sizes are set only when the dash
// is painted. On a hit they still describe the kept texture, because set_density empties pieces_
// when it changes the density and so forces a repaint.
SDL_Texture* SpriteCache::aim_dash() {
    const std::string key = "aimdash";
    if (auto it = pieces_.find(key); it != pieces_.end()) return it->second;
    dash_w_ = px_of(art_.effects.aim_dash, density_);
    dash_h_ = px_of(art_.effects.aim_line_width, density_);
    return keep(key, upload(paint_aim_dash(art_.effects, dash_w_, dash_h_)));
}

}  // namespace tx::desktop
