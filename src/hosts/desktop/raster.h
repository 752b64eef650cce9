// A small software rasteriser for the art made at start: shapes are described by
// signed distance, so every edge is anti-aliased by its exact pixel coverage.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace tx::desktop {

struct Vec {
    float x = 0.0f;
    float y = 0.0f;
};

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }
float dot(Vec a, Vec b);
float length(Vec a);

// Colour with straight alpha, every channel 0..1.
struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// "#rrggbb" or "#rrggbbaa"; false if the text is not one of those.
bool parse_hex_color(std::string_view text, Rgba& out);
Rgba mix(Rgba a, Rgba b, float t);
Rgba lighten(Rgba c, float t);
Rgba darken(Rgba c, float t);
Rgba with_alpha(Rgba c, float a);
// Hue rotation and saturation change, for families of colours from one base.
Rgba shift_hue(Rgba c, float degrees);
Rgba saturate(Rgba c, float factor);

float clamp01(float v);
float smoothstep(float e0, float e1, float x);
// Coverage of a pixel by a shape whose signed distance at the pixel centre is d pixels.
inline float coverage(float d_px) { return clamp01(0.5f - d_px); }

// Signed distances, negative inside.
float sd_circle(Vec p, float r);
float sd_polygon(Vec p, std::span<const Vec> verts);  // any simple polygon
float sd_round_rect(Vec p, Vec half_size, float radius);
float sd_segment(Vec p, Vec a, Vec b);  // unsigned distance to a segment
float sd_ring(Vec p, float r_mid, float half_width);

class Image {
public:
    Image() = default;
    Image(int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }
    Rgba get(int x, int y) const { return px_[index(x, y)]; }
    void set(int x, int y, Rgba c) { px_[index(x, y)] = c; }
    // Source-over of c scaled by coverage.
    void over(int x, int y, Rgba c);

    // Calls shade(x, y) at every pixel centre and composites the result.
    template <class F>
    void paint(F&& shade) {
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const Rgba c = shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                if (c.a > 0.0f) over(x, y, c);
            }
        }
    }

    // A new RGBA surface with these pixels; the caller frees it.
    SDL_Surface* to_surface() const;

private:
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x); }

    int w_ = 0;
    int h_ = 0;
    std::vector<Rgba> px_;
};

// Small deterministic hash noise in 0..1, for speckles and grain.
float hash01(int x, int y, int seed);
float value_noise(Vec p, int seed);

}  // namespace tx::desktop
