#include "hosts/desktop/sprites.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "hosts/desktop/art.h"
#include "hosts/desktop/text.h"

namespace tx::desktop {

namespace {

// Natural sizes of the sized sprites, in world units.
constexpr float wall_w = 0.5f, wall_h = 30.0f;
constexpr float door_w = 5.0f, door_h = 0.9f;
constexpr float pusher_w = 1.0f, pusher_h = 2.0f;
constexpr float cap_w = 11.0f, cap_h = 0.8f;
constexpr float overflow_w = 10.0f, overflow_h = 0.34f;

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
    return name.empty() ? n : 4;
}

int px_of(float world, float density) { return std::max(2, static_cast<int>(std::lround(world * density))); }

void bake_text(Image& img, SDL_Surface* s, int cx, int cy) {
    if (!s) return;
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

SpriteCache::SpriteCache(SDL_Renderer* r, const ArtData& art, TextCache& text) : renderer_(r), art_(art), text_(text) {}

SpriteCache::~SpriteCache() { clear(); }

void SpriteCache::clear() {
    for (auto& [k, s] : sprites_) SDL_DestroyTexture(s.texture);
    sprites_.clear();
    for (auto& [k, t] : pieces_) SDL_DestroyTexture(t);
    pieces_.clear();
}

void SpriteCache::set_density(float px_per_unit) {
    px_per_unit = std::clamp(px_per_unit, 4.0f, 400.0f);
    const float ratio = px_per_unit / density_;
    if (ratio > 1.0f / 1.17f && ratio < 1.17f) return;
    density_ = px_per_unit;
    clear();
}

SDL_Texture* SpriteCache::upload(const Image& img) {
    SDL_Surface* s = img.to_surface();
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

SDL_Texture* SpriteCache::keep(const std::string& key, SDL_Texture* t) {
    if (pieces_.size() > 512) {
        // Sized pieces follow the window; an old size is not coming back soon.
        for (auto& [k, old] : pieces_) SDL_DestroyTexture(old);
        pieces_.clear();
    }
    pieces_[key] = t;
    return t;
}

void SpriteCache::natural_size(std::string_view name, float& w, float& h) const {
    w = h = 0.0f;
    std::string_view p[3];
    const int n = split(name, p);
    int a = 0, b = 0;
    if (n == 3 && p[0] == "ball" && parse_int(p[1], a) && parse_int(p[2], b) && a >= 0 && a < ball_skin_count && b >= 0 && b < ladder_count) {
        w = h = 2.0f * art_.radius[static_cast<std::size_t>(b)];
    } else if (n == 2 && p[0] == "powerup" && (p[1] == "2X" || p[1] == "Lighting")) {
        w = h = 2.0f * (p[1] == "2X" ? art_.power_2x.radius : art_.power_lighting.radius);
    } else if (n == 1 && name == "lock_ring") {
        w = h = 2.0f * art_.effects.lock_ring_radius;
    } else if (n == 1 && name == "overflow_line") {
        w = overflow_w, h = overflow_h;
    } else if (n == 1 && name == "dot") {
        w = h = 1.0f;
    } else if (n == 3 && p[0] == "level" && parse_int(p[1], a) && a >= 0 && a < level_skin_count) {
        if (p[2] == "wall") w = wall_w, h = wall_h;
        else if (p[2] == "door_left" || p[2] == "door_right") w = door_w, h = door_h;
        else if (p[2] == "pusher") w = pusher_w, h = pusher_h;
        else if (p[2] == "cap") w = cap_w, h = cap_h;
        else if (p[2] == "background") w = 11.25f, h = 20.0f;
    }
}

const Sprite* SpriteCache::get(std::string_view name, float size_w, float size_h) {
    float nw = 0, nh = 0;
    natural_size(name, nw, nh);
    if (nw <= 0.0f) return nullptr;
    std::string_view p[3];
    const int n = split(name, p);
    const bool sized = (n == 3 && p[0] == "level" && p[2] != "background") || name == "overflow_line";
    const float w = sized && size_w > 0.0f ? size_w : nw;
    const float h = sized && size_h > 0.0f ? size_h : nh;
    std::string key(name);
    if (sized) key += '@' + std::to_string(px_of(w, density_)) + 'x' + std::to_string(px_of(h, density_));
    if (auto it = sprites_.find(key); it != sprites_.end()) return &it->second;

    Image img;
    float tw = w, th = h;  // world size of the texture, padding included
    int a = 0, b = 0;
    if (p[0] == "ball") {
        parse_int(p[1], a);
        parse_int(p[2], b);
        const int r = px_of(art_.radius[static_cast<std::size_t>(b)], density_);
        img = paint_ball(art_.skins[static_cast<std::size_t>(a)], b, r);
        tw = th = w * static_cast<float>(img.width()) / (2.0f * static_cast<float>(r));
    } else if (p[0] == "powerup") {
        const bool lighting = p[1] == "Lighting";
        const PowerUpLook& look = lighting ? art_.power_lighting : art_.power_2x;
        const int r = px_of(look.radius, density_);
        img = paint_powerup(look, lighting, r);
        if (!lighting) {
            const int text_px = std::max(6, static_cast<int>(static_cast<float>(r) * 0.95f));
            SDL_Surface* s = text_.render_surface("2X", text_px, look.accent, darken(look.bottom, 0.5f), std::max(1, text_px / 12), true);
            bake_text(img, s, img.width() / 2, img.height() / 2);
            SDL_FreeSurface(s);
        }
        tw = th = w * static_cast<float>(img.width()) / (2.0f * static_cast<float>(r));
    } else if (name == "lock_ring") {
        const int r = px_of(art_.effects.lock_ring_radius, density_);
        img = paint_lock_ring(art_.effects, r);
        tw = th = w * static_cast<float>(img.width()) / (2.0f * static_cast<float>(r));
    } else if (name == "overflow_line") {
        img = paint_overflow(art_.effects, px_of(w, density_), px_of(h, density_));
    } else if (name == "dot") {
        img = paint_soft_dot(std::max(4, px_of(0.5f, density_)));
    } else {
        parse_int(p[1], a);
        const LevelLook& look = art_.levels[static_cast<std::size_t>(a)];
        const int iw = px_of(w, density_);
        const int ih = px_of(h, density_);
        if (p[2] == "wall") img = paint_wall(look, iw, ih);
        else if (p[2] == "door_left") img = paint_door(look, iw, ih, true);
        else if (p[2] == "door_right") img = paint_door(look, iw, ih, false);
        else if (p[2] == "pusher") img = paint_pusher(look, iw, ih);
        else if (p[2] == "cap") img = paint_cap(look, iw, ih);
        else img = paint_background(look, a, std::max(2, iw / 2), std::max(2, ih / 2));
    }
    SDL_Texture* t = upload(img);
    if (!t) return nullptr;
    auto [it, ok] = sprites_.emplace(std::move(key), Sprite{t, tw, th});
    (void)ok;
    return &it->second;
}

SDL_Texture* SpriteCache::panel(int w, int h) {
    const std::string key = "panel@" + std::to_string(w) + 'x' + std::to_string(h);
    if (auto it = pieces_.find(key); it != pieces_.end()) return it->second;
    const float scale = static_cast<float>(std::min(w, h)) / 400.0f;
    return keep(key, upload(paint_panel(art_.ui, w, h, art_.ui.panel_radius * std::clamp(scale * 2.0f, 0.3f, 1.5f))));
}

SDL_Texture* SpriteCache::button(int state, int w, int h) {
    const std::string key = "button" + std::to_string(state) + '@' + std::to_string(w) + 'x' + std::to_string(h);
    if (auto it = pieces_.find(key); it != pieces_.end()) return it->second;
    const ButtonLook& look = state == 1 ? art_.ui.pressed : (state == 2 ? art_.ui.disabled : art_.ui.normal);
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
    const auto hex = [](Rgba c) {
        const auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        return std::to_string((b(c.r) << 24) | (b(c.g) << 16) | (b(c.b) << 8) | b(c.a));
    };
    const std::string key = "rr" + hex(top) + hex(bottom) + '@' + std::to_string(w) + 'x' + std::to_string(h) + 'r' + std::to_string(radius);
    if (auto it = pieces_.find(key); it != pieces_.end()) return it->second;
    return keep(key, upload(paint_round_rect(top, bottom, w, h, static_cast<float>(radius))));
}

SDL_Texture* SpriteCache::aim_dash() {
    const std::string key = "aimdash";
    if (auto it = pieces_.find(key); it != pieces_.end()) return it->second;
    dash_w_ = px_of(art_.effects.aim_dash, density_);
    dash_h_ = px_of(art_.effects.aim_line_width, density_);
    return keep(key, upload(paint_aim_dash(art_.effects, dash_w_, dash_h_)));
}

}  // namespace tx::desktop
