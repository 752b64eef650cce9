// Draws a Frame with SDL_Renderer: the letterbox, the sky, the world items by
// order, then the interface canvas. Works the same on a window's renderer and on
// the software renderer of a surface.
#pragma once

#include <SDL_render.h>

#include <vector>

#include "hosts/desktop/frame.h"
#include "hosts/desktop/viewport.h"


namespace tx::desktop {

class SpriteCache;
class TextCache;

// Pixels per world unit of a camera in a viewport.
float pixels_per_unit(const Viewport& vp, const CameraView& cam);
// A world point in drawable pixels.
Point world_to_drawable(const Viewport& vp, const CameraView& cam, Vec world);

class Painter {
public:
    Painter(SDL_Renderer* r, SpriteCache& sprites, TextCache& text);

    void paint(const Frame& frame, const Viewport& vp);

private:
    void paint_sky(int level, const Viewport& vp);
    void paint_world(const WorldItem& item, const Viewport& vp, const CameraView& cam);
    void paint_sprite(const WorldItem& item, const Viewport& vp, const CameraView& cam);
    void paint_label(const WorldItem& item, const Viewport& vp, const CameraView& cam);
    void paint_line(const WorldItem& item, const Viewport& vp, const CameraView& cam);
    void paint_trail(const WorldItem& item, const Viewport& vp, const CameraView& cam);
    void paint_ui(const UiItem& item, const Viewport& vp);
    void paint_text(const std::string& text, float font_px, Rgba color, bool bold, TextAlign align, float x, float y, float w, float h, float alpha);

    // A textured quad into this layer's batch for its texture.
    void quad(SDL_Texture* tex, const SDL_FRect& dst, float rotation, bool flip_x, bool flip_y, Rgba tint);
    void flush();

    struct Batch {
        SDL_Texture* texture;
        std::vector<SDL_Vertex> verts;
        std::vector<int> indices;
    };
    std::vector<Batch> batches_;
    SDL_Renderer* r_;
    SpriteCache& sprites_;
    TextCache& text_;
};

}  // namespace tx::desktop
