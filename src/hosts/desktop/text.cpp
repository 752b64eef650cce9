/*
 * Opens the two font faces and turns strings into SDL surfaces and cached textures. open stores
 * the paths and must come first, since font opens faces from them on demand and keeps one per
 * size, weight and outline width. render_surface draws a string to a surface the caller owns, and
 * get puts a texture cache in front of it, keyed by text, style and colours. clear destroys the
 * textures and closes the fonts.
 */
#include "hosts/desktop/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tx::desktop {

// The data folder is tried first, so a font placed there wins over the system copy. The error_code
// form counts a path that cannot be examined as not found instead of throwing.
std::filesystem::path find_font(const std::filesystem::path& data_dir, const std::string& file) {
    const std::filesystem::path candidates[] = {
        data_dir / "fonts" / file,
        std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file,
    };
    for (const auto& c : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(c, ec)) return c;
    }
    throw std::runtime_error("font " + file + " not found in " + (data_dir / "fonts").string() +
                             " or /usr/share/fonts/truetype/dejavu (install fonts-dejavu-core)");
}

TextCache::~TextCache() { clear(); }

void TextCache::open(const std::filesystem::path& bold, const std::filesystem::path& plain) {
    if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf cannot start: ") + TTF_GetError());
    bold_ = bold;
    plain_ = plain;
    // Open each face once now so that a damaged file is reported at start.
    if (!font(32, true, 0) || !font(32, false, 0)) throw std::runtime_error(std::string("cannot open font: ") + TTF_GetError());
}

TTF_Font* TextCache::font(int px, bool bold, int outline_px) {
    // The outline width is a setting of the open face, so outlined text gets a face of its own
    // rather than switching the shared one back and forth.
    const auto key = std::make_tuple(px, bold, outline_px);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? bold_ : plain_).c_str(), px);
    if (!f) return nullptr;
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (outline_px > 0) TTF_SetFontOutline(f, outline_px);
    fonts_[key] = f;
    return f;
}

// Gives 0 x 0 if the face cannot be opened. The outline is not counted: text rendered with one is
// outline_px larger on each side.
void TextCache::measure(std::string_view text, int px, bool bold, int& w, int& h) {
    w = 0;
    h = 0;
    TTF_Font* f = font(std::max(px, 4), bold, 0);
    if (!f) return;
    const std::string s(text);
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
}

namespace {
SDL_Color to_sdl(Rgba c) {
    const auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}
}  // namespace

SDL_Surface* TextCache::render_surface(std::string_view text, int px, Rgba fill, Rgba outline, int outline_px, bool bold) {
    if (text.empty()) return nullptr;
    px = std::max(px, 4);
    const SDL_Color fc = to_sdl(fill);
    const SDL_Color oc = to_sdl(outline);
    const std::string s(text);
    TTF_Font* face = font(px, bold, 0);
    if (!face) return nullptr;
    SDL_Surface* body = TTF_RenderUTF8_Blended(face, s.c_str(), SDL_Color{fc.r, fc.g, fc.b, 255});
    if (!body) return nullptr;
    SDL_SetSurfaceAlphaMod(body, fc.a);
    SDL_Surface* out = nullptr;
    if (outline_px > 0) {
        TTF_Font* ring = font(px, bold, outline_px);
        SDL_Surface* back = ring ? TTF_RenderUTF8_Blended(ring, s.c_str(), SDL_Color{oc.r, oc.g, oc.b, 255}) : nullptr;
        if (back) {
            SDL_SetSurfaceAlphaMod(back, oc.a);
            out = SDL_CreateRGBSurfaceWithFormat(0, back->w, back->h, 32, SDL_PIXELFORMAT_RGBA32);
            if (out) {
                // The clear pixels still carry the outline colour, so soft glyph edges blend
                // towards it and not towards black.
                SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, oc.r, oc.g, oc.b, 0));
                SDL_SetSurfaceBlendMode(back, SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(back, nullptr, out, nullptr);
                // The ring surface is larger by outline_px on each side, so the body is shifted by
                // that much to sit in its middle.
                SDL_Rect at{outline_px, outline_px, body->w, body->h};
                SDL_SetSurfaceBlendMode(body, SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(body, nullptr, out, &at);
            }
            SDL_FreeSurface(back);
        }
    }
    if (!out) out = body;
    else SDL_FreeSurface(body);

    return out;
}

const TextTexture* TextCache::get(SDL_Renderer* r, std::string_view text, int px, Rgba fill, Rgba outline, int outline_px, bool bold) {
    if (text.empty()) return nullptr;
    px = std::max(px, 4);
    const SDL_Color fc = to_sdl(fill);
    const SDL_Color oc = to_sdl(outline);
    std::string key(text);
    // px is clamped before it goes into the key, so sizes 2 and 4 share an entry. The renderer is
    // not in the key, so one cache serves one renderer.
    key += '\x1f' + std::to_string(px) + ':' + std::to_string(bold) + ':' + std::to_string(outline_px);
    key += ':' + std::to_string((fc.r << 24) | (fc.g << 16) | (fc.b << 8) | fc.a);
    key += ':' + std::to_string((oc.r << 24) | (oc.g << 16) | (oc.b << 8) | oc.a);
    if (auto it = textures_.find(key); it != textures_.end()) return &it->second;

    SDL_Surface* out = render_surface(text, px, fill, outline, outline_px, bold);
    if (!out) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, out);
    TextTexture t{tex, out->w, out->h};
    SDL_FreeSurface(out);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // Labels change rarely; keep the cache from growing without end.
    if (textures_.size() > 4096) {
        // Pointers returned by earlier calls end here. The flush runs before the insert so that
        // the new label survives it.
        for (auto& [k, old] : textures_) SDL_DestroyTexture(old.texture);
        textures_.clear();
    }
    auto [it, ok] = textures_.emplace(std::move(key), t);
    (void)ok;
    return &it->second;
}

// Must run while the renderer and SDL_ttf are still up. Afterwards fonts are opened again on
// demand from the stored paths.
void TextCache::clear() {
    for (auto& [k, t] : textures_) SDL_DestroyTexture(t.texture);
    textures_.clear();
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
}

}  // namespace tx::desktop
