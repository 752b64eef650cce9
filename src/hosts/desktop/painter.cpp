/*
 * Draws one Frame into the letterboxed viewport: sky first, then world items by ascending order,
 * then canvas items in list order. World sprites and labels become quads gathered per texture in
 * batches_, which flush() submits at the end of each order and before a line or trail, while
 * canvas items are drawn at once. The sprite and text caches supply the textures, made near the
 * pixel size they are shown at. paint() sets the clip and blend mode that the other methods rely
 * on, so they are meant to run from within it.
 */
#include "hosts/desktop/painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "hosts/desktop/sprites.h"
#include "hosts/desktop/text.h"

namespace tx::desktop {

namespace {

Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// SDL keeps these modulations on the texture until they are changed, and cached textures are
// shared between items, so each use has to set them before its copy.
void tint(SDL_Texture* t, Rgba c, float alpha = 1.0f) {
    SDL_SetTextureColorMod(t, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(t, byte(c.a * alpha));
}

SDL_Color sdl_color(Rgba c) { return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}; }

constexpr float rad_to_deg = 180.0f / std::numbers::pi_v<float>;

}  // namespace

// Only the viewport's height sets the scale; its width just decides how much of the world shows at
// the sides. A viewport 960 pixels high with half_height 10 gives 960 / 20 = 48 pixels per unit. A
// zero or negative half_height falls back to 1, which avoids dividing by zero.
float pixels_per_unit(const Viewport& vp, const CameraView& cam) {
    return cam.half_height > 0.0f ? static_cast<float>(vp.h) / (2.0f * cam.half_height) : 1.0f;
}

// The camera centre lands in the middle of the viewport, and y is subtracted because the world's y
// points up and the screen's down. With a 540 x 960 viewport at the origin, 48 pixels per unit and
// the camera at (0, 0), the world point (1, 2) maps to (270 + 48, 480 - 96) = (318, 384).
Point world_to_drawable(const Viewport& vp, const CameraView& cam, Vec w) {
    const float ppu = pixels_per_unit(vp, cam);
    return {static_cast<float>(vp.x) + static_cast<float>(vp.w) / 2.0f + (w.x - cam.center.x) * ppu,
            static_cast<float>(vp.y) + static_cast<float>(vp.h) / 2.0f - (w.y - cam.center.y) * ppu};
}

Painter::Painter(SDL_Renderer* r, SpriteCache& sprites, TextCache& text) : r_(r), sprites_(sprites), text_(text) {}

void Painter::paint(const Frame& frame, const Viewport& vp) {
    const UiLook& ui = sprites_.art().ui;
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, byte(ui.letterbox.r), byte(ui.letterbox.g), byte(ui.letterbox.b), 255);
    // The sky covers the viewport; only bars around it need clearing.
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(r_, &out_w, &out_h);
    if (!frame.draw_background || vp.x > 0 || vp.y > 0 || vp.w < out_w || vp.h < out_h) SDL_RenderClear(r_);
    // Checked after the clear, so an empty viewport still leaves a cleared output and the drawing
    // below can count on positive sizes.
    if (vp.w <= 0 || vp.h <= 0) return;
    const SDL_Rect clip{vp.x, vp.y, vp.w, vp.h};
    SDL_RenderSetClipRect(r_, &clip);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);

    if (frame.draw_background) paint_sky(frame.level_skin, vp);

    // Stable sort by order keeps list order among equals.
    std::vector<std::size_t> idx(frame.world.size());
    // Indices are sorted instead of the items, so the frame stays untouched and no strings or
    // point lists are moved. Orders 5, 0, 5 give the indices 1, 0, 2.
    std::iota(idx.begin(), idx.end(), std::size_t{0});
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return frame.world[a].order < frame.world[b].order; });
    // Sprites and labels of one order are gathered by texture and drawn in one call
    // per texture: a software rasteriser pays for every draw. Balls do not overlap,
    // so the order among them within a layer does not show.
    for (std::size_t k = 0; k < idx.size();) {
        const int order = frame.world[idx[k]].order;
        for (; k < idx.size() && frame.world[idx[k]].order == order; ++k) paint_world(frame.world[idx[k]], vp, frame.camera);
        // Batches must not outlive their order: a texture used in two layers would otherwise have
        // its upper quads drawn together with its lower ones.
        flush();
    }

    for (const UiItem& item : frame.ui) paint_ui(item, vp);
    // The clip belongs to the renderer and not to this frame, so it is lifted for whatever draws
    // next.
    SDL_RenderSetClipRect(r_, nullptr);
}

// Builds nine rows of three vertices (left, middle, right), 27 in all, joined by four triangles
// per band. The level is clamped, so an unknown skin number takes the nearest existing look.
void Painter::paint_sky(int level, const Viewport& vp) {
    // A gradient of vertex colours: no texture to sample, the cheapest way to
    // cover the whole view on a software rasteriser.
    const LevelLook& look = sprites_.art().levels[static_cast<std::size_t>(std::clamp(level, 0, level_skin_count - 1))];
    constexpr int bands = 8;
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    const float x0 = static_cast<float>(vp.x);
    const float x1 = static_cast<float>(vp.x + vp.w);
    const float xm = (x0 + x1) / 2.0f;
    for (int i = 0; i <= bands; ++i) {
        const float t = static_cast<float>(i) / bands;
        const float y = static_cast<float>(vp.y) + t * static_cast<float>(vp.h);
        const Rgba mid = mix(look.sky_top, look.sky_bottom, smoothstep(0.0f, 1.0f, t));
        // Slightly darker at the sides, as a vignette.
        const Rgba side = darken(mid, 0.1f);
        const int base = static_cast<int>(v.size());
        v.push_back({{x0, y}, sdl_color(with_alpha(side, 1.0f)), {0, 0}});
        v.push_back({{xm, y}, sdl_color(with_alpha(mid, 1.0f)), {0, 0}});
        v.push_back({{x1, y}, sdl_color(with_alpha(side, 1.0f)), {0, 0}});
        if (i > 0) {
            const int p = base - 3;
            // p is the first vertex of the row above and base that of this row. For the first band
            // p = 0 and base = 3, so the left half is the triangles 0, 1, 3 and 1, 4, 3, and the
            // right half follows in the same way.
            idx.insert(idx.end(), {p, p + 1, base, p + 1, base + 1, base, p + 1, p + 2, base + 1, p + 2, base + 2, base + 1});
        }
    }
    // The sky is opaque, so blending would only cost time. It has to be switched back on
    // afterwards because trails are also drawn without a texture and take the renderer's blend
    // mode; without it they would not fade out.
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(r_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

void Painter::paint_world(const WorldItem& item, const Viewport& vp, const CameraView& cam) {
    switch (item.kind) {
        case WorldKind::sprite:
        case WorldKind::particle:
            paint_sprite(item, vp, cam);
            break;
        case WorldKind::label:
            paint_label(item, vp, cam);
            break;
        case WorldKind::line:
            // Lines and trails are drawn at once, not batched. Flushing first puts the sprites and
            // labels listed before them in the same order underneath; those listed later start new
            // batches and come out on top.
            flush();
            paint_line(item, vp, cam);
            break;
        case WorldKind::trail:
            flush();
            paint_trail(item, vp, cam);
            break;
    }
}

// Works out the size in world units, gets a texture for it, drops what is out of view and queues a
// quad. Size and scale are separate: the size picks the texture, while the scale stretches the
// result, and its sign mirrors it.
void Painter::paint_sprite(const WorldItem& item, const Viewport& vp, const CameraView& cam) {
    const float ppu = pixels_per_unit(vp, cam);
    const std::string& name = item.kind == WorldKind::particle ? std::string("dot") : item.sprite;
    float nw = 0, nh = 0;
    sprites_.natural_size(name, nw, nh);
    // A sprite the art does not know is a plain block, one unit square by default.
    const bool known = nw > 0.0f;
    float w = item.size.x > 0.0f ? item.size.x : (known ? nw : 1.0f);
    float h = item.size.y > 0.0f ? item.size.y : (known ? nh : 1.0f);
    const float sx = std::fabs(item.scale.x);
    const float sy = std::fabs(item.scale.y);
    // The sign of the scale is kept for the flip at the end; a zero scale on either axis leaves
    // nothing to draw.
    if (sx <= 0.0f || sy <= 0.0f) return;
    const Point c = world_to_drawable(vp, cam, item.pos);
    const Sprite* s = known ? sprites_.get(name, w, h) : nullptr;
    SDL_Texture* tex = s ? s->texture : nullptr;
    float tw = w, th = h;
    if (s) {
        // Padding around the art grows with the drawn size.
        tw = s->w * (w / nw);
        th = s->h * (h / nh);
        // With no padding on this axis the requested size is taken exactly, free of rounding from
        // the ratio above.
        if (item.size.x > 0.0f && s->w == nw) tw = w;
        if (item.size.y > 0.0f && s->h == nh) th = h;
    } else {
        // Made at its scaled size so that its corners stay round.
        const int bw = std::max(2, static_cast<int>(w * sx * ppu));
        const int bh = std::max(2, static_cast<int>(h * sy * ppu));
        // The radius is a quarter of the shorter side, but at least 2: a block of 48 x 48 pixels
        // gets 12. The block is made nearly white so that the item's tint colours it.
        tex = sprites_.round_rect(Rgba{1, 1, 1, 1}, Rgba{0.86f, 0.86f, 0.9f, 1}, bw, bh, std::max(2, std::min(bw, bh) / 4));
    }
    if (!tex) return;
    const SDL_FRect dst{c.x - tw * sx * ppu / 2.0f, c.y - th * sy * ppu / 2.0f, tw * sx * ppu, th * sy * ppu};
    // This first test uses the unrotated box, which settles most sprites cheaply; the diagonal is
    // worked out only for those that fail it.
    if (dst.x > static_cast<float>(vp.x + vp.w) || dst.y > static_cast<float>(vp.y + vp.h) || dst.x + dst.w < static_cast<float>(vp.x) || dst.y + dst.h < static_cast<float>(vp.y)) {
        // Off screen, unless rotation brings a corner in: a rotated box fits in its diagonal.
        const float diag = std::hypot(dst.w, dst.h) / 2.0f;
        if (item.rotation == 0.0f || c.x + diag < static_cast<float>(vp.x) || c.x - diag > static_cast<float>(vp.x + vp.w) || c.y + diag < static_cast<float>(vp.y) || c.y - diag > static_cast<float>(vp.y + vp.h)) return;
    }
    quad(tex, dst, item.rotation, item.scale.x < 0.0f, item.scale.y < 0.0f, item.tint);
}

// Picks a font size in pixels, shrinks it to max_width where one is set, and queues the text as a
// quad. Labels stay upright: the item's rotation is not used.
void Painter::paint_label(const WorldItem& item, const Viewport& vp, const CameraView& cam) {
    if (item.text.empty()) return;
    const float ppu = pixels_per_unit(vp, cam);
    float px = item.text_height * ppu * std::fabs(item.scale.y);
    // Tested before any growth to the readable size, so a label that is tiny at this zoom is
    // dropped, not enlarged.
    if (px < 3.0f) return;
    int w = 0, h = 0;
    text_.measure(item.text, static_cast<int>(std::lround(px)), true, w, h);
    if (item.max_width > 0.0f && w > 0) {
        const float limit = item.max_width * ppu * std::fabs(item.scale.x);
        // Text width is taken to grow in proportion to font size. At 24 pixels, a text 60 wide
        // with a limit of 48 gives 24 * 48 / 60 = 19.2, so it is drawn at 19 with an outline of 19
        // / 9 = 2. The fit has the last word over the growth to 12.
        const float fit = px * limit / static_cast<float>(w);  // the size at which it just fits
        // Small labels grow to a readable size when there is room for it.
        px = std::min(std::max(px, 12.0f), fit);
    }
    const int ipx = std::max(4, static_cast<int>(std::lround(px)));
    const int outline = std::max(1, ipx / 9);
    const TextTexture* t = text_.get(r_, item.text, ipx, item.tint, item.outline, item.outline.a > 0.0f ? outline : 0, true);
    if (!t) return;
    const Point c = world_to_drawable(vp, cam, item.pos);
    // Glyph boxes carry room for descenders; nudge the text down to sit on the centre.
    const SDL_FRect dst{c.x - static_cast<float>(t->w) / 2.0f, c.y - static_cast<float>(t->h) / 2.0f + static_cast<float>(ipx) * 0.04f, static_cast<float>(t->w), static_cast<float>(t->h)};
    // The colours are already in the text texture, so the quad is white; passing the tint here
    // would apply it twice.
    quad(t->texture, dst, 0.0f, false, false, Rgba{1, 1, 1, 1});
}

// Appends one rectangle, turned about its centre, to the batch of its texture. The tint goes into
// the vertices, so differently coloured sprites can share a batch. Only the texture pointer is
// stored, so the texture has to stay alive until flush().
void Painter::quad(SDL_Texture* tex, const SDL_FRect& dst, float rotation, bool flip_x, bool flip_y, Rgba tint) {
    Batch* b = nullptr;
    for (Batch& x : batches_) {
        if (x.texture == tex) b = &x;
    }
    if (!b) {
        batches_.push_back({tex, {}, {}});
        // Taken after the push_back, which may move the batches; the pointer is good only until
        // the next one is added.
        b = &batches_.back();
    }
    const float cx = dst.x + dst.w / 2.0f;
    const float cy = dst.y + dst.h / 2.0f;
    // Counter-clockwise in the world is clockwise on a screen whose y points down.
    const float a = -rotation * std::numbers::pi_v<float> / 180.0f;
    // Corners are turned by hand because the batch holds plain vertices. At 90 degrees the cosine
    // is 0 and the sine -1, so the middle of the right edge, (hx, 0), moves to (0, -hx), which is
    // up on the screen.
    const float c = std::cos(a);
    const float sn = std::sin(a);
    const SDL_Color col = sdl_color(tint);
    const float u0 = flip_x ? 1.0f : 0.0f, u1 = flip_x ? 0.0f : 1.0f;
    const float v0 = flip_y ? 1.0f : 0.0f, v1 = flip_y ? 0.0f : 1.0f;
    const float hx = dst.w / 2.0f, hy = dst.h / 2.0f;
    const auto corner = [&](float x, float y, float u, float v) {
        return SDL_Vertex{{cx + x * c - y * sn, cy + x * sn + y * c}, col, {u, v}};
    };
    const int base = static_cast<int>(b->verts.size());
    b->verts.push_back(corner(-hx, -hy, u0, v0));
    b->verts.push_back(corner(hx, -hy, u1, v0));
    b->verts.push_back(corner(hx, hy, u1, v1));
    b->verts.push_back(corner(-hx, hy, u0, v1));
    // Two triangles share the diagonal from corner 0 to corner 2. Indices count from base because
    // the batch already holds the vertices of earlier quads.
    b->indices.insert(b->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Submits the batches in the order their textures were first used since the last flush, then
// empties the list so that no texture pointer is kept past this point. Calling it with nothing
// queued does nothing.
void Painter::flush() {
    for (Batch& b : batches_) {
        if (b.verts.empty()) continue;
        // The tint is in the vertices, so the texture's own modulation is put back to neutral;
        // canvas drawing may have left a colour on it.
        SDL_SetTextureColorMod(b.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(b.texture, 255);
        SDL_RenderGeometry(r_, b.texture, b.verts.data(), static_cast<int>(b.verts.size()), b.indices.data(), static_cast<int>(b.indices.size()));
    }
    batches_.clear();
}

// Lays the dash texture along each segment one repeat at a time, cutting the first and last pieces
// to the segment's ends. Each piece is an upright rectangle that SDL turns about its centre.
void Painter::paint_line(const WorldItem& item, const Viewport& vp, const CameraView& cam) {
    if (item.points.size() < 2) return;
    SDL_Texture* dash = sprites_.aim_dash();
    if (!dash) return;
    const float ppu = pixels_per_unit(vp, cam);
    const float world_repeat = sprites_.art().effects.aim_dash;
    const float rep = world_repeat * ppu;  // pixels per texture repeat
    const float thick = std::max(2.0f, item.width * ppu);
    const int tex_w = sprites_.aim_dash_w();
    const int tex_h = sprites_.aim_dash_h();
    tint(dash, item.tint);
    for (std::size_t i = 0; i + 1 < item.points.size(); ++i) {
        const Point a = world_to_drawable(vp, cam, item.points[i]);
        const Point b = world_to_drawable(vp, cam, item.points[i + 1]);
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float len = std::hypot(dx, dy);
        // A segment under half a pixel would not show, and skipping it keeps a repeated point from
        // dividing by zero below.
        if (len < 0.5f) continue;
        const float ux = dx / len;
        const float uy = dy / len;
        // No sign change is needed: both this angle, measured with y down, and SDL's rotation run
        // clockwise on the screen.
        const float angle = std::atan2(dy, dx) * rad_to_deg;
        // Texture coordinate u = distance / repeat + offset, as a tiled line has it:
        // repeat k starts where u = k.
        const float off = item.texture_offset - std::floor(item.texture_offset);
        for (int k = 0;; ++k) {
            // With a repeat of 20 pixels, an offset of 0.25 and a length of 50, the repeats start
            // at -5, 15 and 35. The first is cut to 0..15 and shows the texture from 0.25 on, the
            // last is cut to 35..50 and shows 0 to 0.75, and the next start, 55, ends the loop.
            const float s0 = (static_cast<float>(k) - off) * rep;
            if (s0 >= len) break;
            const float s1 = s0 + rep;
            const float c0 = std::max(s0, 0.0f);
            const float c1 = std::min(s1, len);
            if (c1 <= c0) continue;
            const float f0 = (c0 - s0) / rep;
            const float f1 = (c1 - s0) / rep;
            // At least one texture pixel is taken, since a very short piece would round down to an
            // empty source.
            const SDL_Rect src{static_cast<int>(f0 * static_cast<float>(tex_w)), 0, std::max(1, static_cast<int>((f1 - f0) * static_cast<float>(tex_w))), tex_h};
            const float mid = (c0 + c1) / 2.0f;
            const float piece = c1 - c0;
            // Placed so that its centre is the piece's midpoint on the segment, because a null
            // rotation centre makes SDL turn the rectangle about its middle.
            const SDL_FRect dst{a.x + ux * mid - piece / 2.0f, a.y + uy * mid - thick / 2.0f, piece, thick};
            SDL_RenderCopyExF(r_, dash, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
        }
    }
}

// Builds a strip with two vertices per point, one on each side of the path, and draws it in one
// call. Fewer than two points give no direction and would make n - 1 zero in the division below.
void Painter::paint_trail(const WorldItem& item, const Viewport& vp, const CameraView& cam) {
    const std::size_t n = item.points.size();
    if (n < 2) return;
    const float ppu = pixels_per_unit(vp, cam);
    std::vector<SDL_Vertex> verts;
    verts.reserve(n * 2);
    std::vector<int> indices;
    indices.reserve((n - 1) * 6);
    // points[0] is the head (newest); the trail narrows and fades to the tail.
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const Point p = world_to_drawable(vp, cam, item.points[i]);
        // The head has no newer neighbour and looks ahead to point 1; the others look back. The
        // subtractions below are swapped to match, so the direction runs from head to tail
        // throughout and the two sides do not change places.
        const Point q = world_to_drawable(vp, cam, item.points[i == 0 ? 1 : i - 1]);
        float dx = i == 0 ? q.x - p.x : p.x - q.x;
        float dy = i == 0 ? q.y - p.y : p.y - q.y;
        const float len = std::hypot(dx, dy);
        if (len > 0.0f) {
            dx /= len;
            dy /= len;
        } else {
            // Two equal points have no direction, so a fixed one stands in and the strip keeps its
            // width there.
            dx = 0.0f;
            dy = 1.0f;
        }
        // Half the width, because it is laid off on both sides. From 0.2 to 0 units at 48 pixels
        // per unit, the midpoint t = 0.5 gives 0.1 * 48 / 2 = 2.4 pixels.
        const float half = (item.width + (item.end_width - item.width) * t) * ppu / 2.0f;
        const SDL_Color col = sdl_color(mix(item.tint, item.end_tint, t));
        verts.push_back({{p.x - dy * half, p.y + dx * half}, col, {0, 0}});
        verts.push_back({{p.x + dy * half, p.y - dx * half}, col, {0, 0}});
    }
    for (int i = 0; i + 1 < static_cast<int>(n); ++i) {
        const int a = 2 * i;
        indices.insert(indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
    SDL_RenderGeometry(r_, nullptr, verts.data(), static_cast<int>(verts.size()), indices.data(), static_cast<int>(indices.size()));
}

// Draws text centred vertically in the box x, y, w, h and placed across it by align. Only the
// width limits the size; a w of 0 or less turns the fitting off.
void Painter::paint_text(const std::string& text, float font_px, Rgba color, bool bold, TextAlign align, float x, float y, float w, float h, float alpha) {
    if (text.empty() || font_px < 3.0f) return;
    const int ipx = static_cast<int>(std::lround(font_px));
    int tw = 0, th = 0;
    text_.measure(text, ipx, bold, tw, th);
    // Shrink to fit the box, as a best-fit text does.
    float fit = font_px;
    // A text measured 600 wide at 48 pixels, in a box of 400, is drawn at 48 * 400 / 600 = 32,
    // with an edge of 32 / 14 = 2 pixels.
    if (w > 0.0f && static_cast<float>(tw) > w) fit = font_px * w / static_cast<float>(tw);
    const int fpx = std::max(4, static_cast<int>(std::lround(fit)));
    // Light text gets a dark edge, dark text a light one.
    const float luma = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    const Rgba shadow = luma >= 0.5f ? sprites_.art().ui.text_shadow : Rgba{1, 1, 1, 0.55f};
    const TextTexture* t = text_.get(r_, text, fpx, color, shadow, std::max(1, fpx / 14), bold);
    if (!t) return;
    float dx = x + (w - static_cast<float>(t->w)) / 2.0f;
    if (align == TextAlign::left) dx = x;
    if (align == TextAlign::right) dx = x + w - static_cast<float>(t->w);
    const SDL_FRect dst{dx, y + (h - static_cast<float>(t->h)) / 2.0f, static_cast<float>(t->w), static_cast<float>(t->h)};
    SDL_SetTextureColorMod(t->texture, 255, 255, 255);
    // Alpha is applied to the finished texture, so a panel fading in or out asks for the same text
    // each frame.
    SDL_SetTextureAlphaMod(t->texture, byte(alpha));
    SDL_RenderCopyF(r_, t->texture, nullptr, &dst);
}

// Maps the item's canvas rectangle to pixels and draws it at once, so later items cover earlier
// ones. Items scaled or faded to nothing are skipped before any texture is requested.
void Painter::paint_ui(const UiItem& item, const Viewport& vp) {
    if (item.scale <= 0.001f || item.alpha <= 0.0f) return;
    // Canvas rectangle scaled about the pivot, then mapped to the drawable.
    const float s = item.scale;
    // Points move towards the pivot as the scale drops: with the pivot at 540 and a scale of 0.5,
    // an x of 340 becomes 540 - 100 = 440.
    const float cx0 = item.pivot_x + (item.x - item.pivot_x) * s;
    const float cy0 = item.pivot_y + (item.y - item.pivot_y) * s;
    const Point p0 = canvas_to_drawable(vp, {cx0, cy0});
    const float k = vp.scale;
    const float full_w = item.w * k;
    const float full_h = item.h * k;
    const SDL_FRect dst{p0.x, p0.y, full_w * s, full_h * s};
    // Texture sizes leave out the item's scale, which only dst carries. A panel growing in a tween
    // thus stretches one texture instead of asking for a new size every frame.
    const int iw = std::max(2, static_cast<int>(std::lround(full_w)));
    const int ih = std::max(2, static_cast<int>(std::lround(full_h)));
    const UiLook& ui = sprites_.art().ui;

    switch (item.kind) {
        case UiKind::panel: {
            SDL_Texture* t = sprites_.panel(iw, ih);
            if (!t) return;
            tint(t, item.color, item.alpha);
            SDL_RenderCopyF(r_, t, nullptr, &dst);
            break;
        }
        case UiKind::image: {
            SDL_Texture* t = nullptr;
            if (!item.sprite.empty()) {
                float nw = 0, nh = 0;
                sprites_.natural_size(item.sprite, nw, nh);
                if (nw > 0.0f) {
                    // Made for the size it is shown at, in steps of 8 pixels per unit.
                    const float density = std::max(8.0f, std::ceil(std::max(full_w / nw, full_h / nh) / 8.0f) * 8.0f);
                    const Sprite* sp = sprites_.get(item.sprite, full_w / density, full_h / density, density);
                    if (sp) t = sp->texture;
                }
            }
            if (!t) {
                // A plain block: softly rounded, square where it spans the whole canvas.
                const bool full = item.w >= canvas_width - 0.5f;
                // A fifth of the shorter side, within limits: 200 x 100 pixels at a viewport scale
                // of 0.5 gives 20, which is also the upper limit, 18 + 2. The + 2 keeps that limit
                // from falling below the lower one, which std::clamp does not allow.
                const int radius = full ? 0 : std::clamp(std::min(iw, ih) / 5, 2, static_cast<int>(36.0f * vp.scale) + 2);
                t = sprites_.round_rect(Rgba{1, 1, 1, 1}, Rgba{0.93f, 0.93f, 0.95f, 1}, iw, ih, radius);
            }
            if (!t) return;
            // An image that is a button's face: pressed it darkens and sinks a
            // little, non-interactable it fades to grey.
            Rgba face = item.color;
            float face_alpha = item.alpha;
            SDL_FRect at = dst;
            if (item.state == 1) {
                face = Rgba{face.r * 0.8f, face.g * 0.8f, face.b * 0.85f, face.a};
                // The width loses 3% on each side and stays centred, while the height loses 5% at
                // the top and 1% at the bottom, which makes the face seem to sink.
                at = {dst.x + dst.w * 0.03f, dst.y + dst.h * 0.05f, dst.w * 0.94f, dst.h * 0.94f};
            } else if (item.state == 2) {
                face = Rgba{face.r * 0.62f, face.g * 0.64f, face.b * 0.7f, face.a};
                face_alpha *= 0.8f;
            }
            tint(t, face, face_alpha);
            if (item.fill < 1.0f) {
                // Shown from the left up to its fill.
                int tw = 0, th = 0;
                SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
                const float f = std::max(0.0f, item.fill);
                const SDL_Rect src{0, 0, std::max(0, static_cast<int>(std::lround(static_cast<float>(tw) * f))), th};
                // Source and target are cut by the same share, so the image is uncovered and not
                // squeezed: at a fill of 0.25, a texture 200 wide shows its first 50 pixels in a
                // quarter of the width.
                const SDL_FRect part{at.x, at.y, at.w * f, at.h};
                if (src.w > 0) SDL_RenderCopyF(r_, t, &src, &part);
            } else {
                SDL_RenderCopyF(r_, t, nullptr, &at);
            }
            break;
        }
        case UiKind::text:
            // The scale goes into the font size here, so text is made anew at its scaled size
            // instead of being stretched.
            paint_text(item.text, item.font_px * k * s, item.color, item.bold, item.align, dst.x, dst.y, dst.w, dst.h, item.alpha * item.color.a);
            break;
        case UiKind::button: {
            const int state = std::clamp(item.state, 0, 2);
            SDL_Texture* t = sprites_.button(state, iw, ih);
            if (!t) return;
            tint(t, Rgba{1, 1, 1, 1}, item.alpha);
            SDL_RenderCopyF(r_, t, nullptr, &dst);
            const ButtonLook& look = state == 1 ? ui.pressed : (state == 2 ? ui.disabled : ui.normal);
            // The face of the button sits above its lip; pressed, it sinks.
            const float lip = std::max(3.0f, dst.h * 0.09f);
            const float face_y = dst.y + (state == 1 ? lip * 0.7f : 0.0f);
            paint_text(item.text, item.font_px * k * s, look.text, true, TextAlign::center, dst.x + dst.h * 0.15f, face_y, dst.w - dst.h * 0.3f, dst.h - lip, item.alpha);
            break;
        }
        case UiKind::slider: {
            const int th = std::max(4, ih);
            SDL_Texture* track = sprites_.slider_track(iw, th);
            if (track) {
                tint(track, Rgba{1, 1, 1, 1}, item.alpha);
                SDL_RenderCopyF(r_, track, nullptr, &dst);
            }
            const float v = std::clamp(item.value, 0.0f, 1.0f);
            // At zero there is no fill at all, since the smallest one made is as wide as the track
            // is high.
            if (v > 0.0f) {
                // The fill is made at its own width (in steps of 4 pixels) so its end stays round.
                const int sw = std::max(th, (static_cast<int>(std::lround(static_cast<float>(iw) * v)) + 3) / 4 * 4);
                SDL_Texture* fill = sprites_.slider_fill(std::min(sw, iw), th);
                if (fill) {
                    // The width follows the rounded texture, not the exact value, so the fill's
                    // round end is not stretched: 68 of 200 covers 0.34 of dst.
                    const SDL_FRect fd{dst.x, dst.y, dst.w * static_cast<float>(std::min(sw, iw)) / static_cast<float>(iw), dst.h};
                    tint(fill, Rgba{1, 1, 1, 1}, item.alpha);
                    SDL_RenderCopyF(r_, fill, nullptr, &fd);
                }
            }
            break;
        }
    }
}

}  // namespace tx::desktop
