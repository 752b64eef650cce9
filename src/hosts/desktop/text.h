// Text drawn with SDL2_ttf and the DejaVu faces, cached as textures by text,
// size and colours.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "hosts/desktop/raster.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace tx::desktop {

// Where a font file named in art.json is looked for: the data folder, then the
// system's DejaVu folder.
std::filesystem::path find_font(const std::filesystem::path& data_dir, const std::string& file);

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
};

class TextCache {
public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Throws std::runtime_error if a face cannot be opened.
    void open(const std::filesystem::path& bold, const std::filesystem::path& plain);

    // The text at a pixel size, filled and optionally outlined (outline_px 0: none).
    const TextTexture* get(SDL_Renderer* r, std::string_view text, int px, Rgba fill, Rgba outline, int outline_px, bool bold);
    // The same text as a new RGBA surface, for art that bakes text in; the caller frees it.
    SDL_Surface* render_surface(std::string_view text, int px, Rgba fill, Rgba outline, int outline_px, bool bold);
    // Size of the text at a pixel size without drawing it.
    void measure(std::string_view text, int px, bool bold, int& w, int& h);

    void clear();

private:
    TTF_Font* font(int px, bool bold, int outline_px);

    std::filesystem::path bold_;
    std::filesystem::path plain_;
    std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
    std::map<std::string, TextTexture> textures_;
};

}  // namespace tx::desktop
