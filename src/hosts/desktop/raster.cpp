/*
 * Implements the colour maths, signed distances, pixel compositing and noise from which art is
 * drawn in software. A shape's distance at a pixel centre becomes coverage, coverage becomes
 * alpha, and Image::over blends the colour into a float buffer that to_surface finally converts to
 * bytes. Hue and saturation changes go through HSL and back, keeping alpha. The free functions
 * hold no state, and the noise depends on its arguments alone, so the same inputs give the same
 * picture.
 */
#include "hosts/desktop/raster.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace tx::desktop {

float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
float length(Vec a) { return std::sqrt(dot(a, a)); }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float smoothstep(float e0, float e1, float x) {
    // Equal edges would divide by zero, so they act as a hard step. With e0 above e1 the ramp runs
    // the other way. A quarter of the way along, the result is 0.0625 * 2.5 = 0.156.
    if (e0 == e1) return x < e0 ? 0.0f : 1.0f;
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool parse_hex_color(std::string_view text, Rgba& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha starts at 1 for the six-digit form. "#ff8000" gives 1, 128 / 255 = 0.502, 0 and 1. The
    // result is built aside, so out keeps its old value when a digit is bad.
    float ch[4] = {0, 0, 0, 1};
    const std::size_t n = (text.size() - 1) / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = hex_digit(text[1 + 2 * i]);
        const int lo = hex_digit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return false;
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Rgba lighten(Rgba c, float t) { return mix(c, {1, 1, 1, c.a}, t); }
Rgba darken(Rgba c, float t) { return mix(c, {0, 0, 0, c.a}, t); }
Rgba with_alpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

namespace {
void to_hsl(Rgba c, float& h, float& s, float& l) {
    const float mx = std::max({c.r, c.g, c.b});
    const float mn = std::min({c.r, c.g, c.b});
    l = (mx + mn) / 2.0f;
    const float d = mx - mn;
    // A grey has no hue, and the divisions below would be by nearly zero.
    if (d <= 1e-6f) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
    // The hue is a sector from 0 to 6 chosen by the largest channel; the added 6 keeps reds that
    // lean to blue from going negative.
    if (mx == c.r) h = (c.g - c.b) / d + (c.g < c.b ? 6.0f : 0.0f);
    else if (mx == c.g) h = (c.b - c.r) / d + 2.0f;
    else h = (c.r - c.g) / d + 4.0f;
    h *= 60.0f;
}
float hue_channel(float p, float q, float t) {
    // The red and blue channels look a third of a turn to either side of the hue, so t can leave
    // 0..1 by less than one turn and is wrapped once.
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
    if (t < 0.5f) return q;
    if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}
Rgba from_hsl(float h, float s, float l, float a) {
    if (s <= 0.0f) return {l, l, l, a};
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    // For h 120, s 1, l 0.5: q is 1 and p is 0, so green gets 1 and the other two 0.
    const float hn = h / 360.0f;
    return {hue_channel(p, q, hn + 1.0f / 3.0f), hue_channel(p, q, hn), hue_channel(p, q, hn - 1.0f / 3.0f), a};
}
}  // namespace

Rgba shift_hue(Rgba c, float degrees) {
    float h = 0, s = 0, l = 0;
    to_hsl(c, h, s, l);
    // The extra turn keeps fmod's operand from going negative for shifts down to -360: hue 30
    // shifted by -60 gives 330.
    h = std::fmod(h + degrees + 360.0f, 360.0f);
    return from_hsl(h, s, l, c.a);
}

Rgba saturate(Rgba c, float factor) {
    float h = 0, s = 0, l = 0;
    to_hsl(c, h, s, l);
    // A grey has saturation 0, so no factor can colour it.
    return from_hsl(h, clamp01(s * factor), l, c.a);
}

float sd_circle(Vec p, float r) { return length(p) - r; }

float sd_polygon(Vec p, std::span<const Vec> v) {
    // Fewer than three corners enclose nothing; the huge distance leaves every pixel uncovered.
    if (v.size() < 3) return 1e9f;
    float d = dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec e = v[j] - v[i];
        const Vec w = p - v[i];
        // The nearest point on the edge, with the projection clamped so it stays between the two
        // corners. Squared distances are compared and one root is taken at the end.
        const Vec b = w - e * clamp01(dot(w, e) / dot(e, e));
        d = std::min(d, dot(b, b));
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        // The sign flips each time a horizontal ray from p crosses an edge, so an odd number of
        // crossings means inside, whichever way the corners wind.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float sd_round_rect(Vec p, Vec half, float r) {
    const Vec q{std::fabs(p.x) - half.x + r, std::fabs(p.y) - half.y + r};
    // Outside a corner the positive parts give the true diagonal distance; inside they are zero
    // and the larger, negative q takes over.
    const Vec qpos{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return length(qpos) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float sd_segment(Vec p, Vec a, Vec b) {
    const Vec pa = p - a;
    const Vec ba = b - a;
    const float denom = dot(ba, ba);
    // When a and b coincide the segment is a point, and h stays 0 instead of dividing by zero.
    const float h = denom > 0.0f ? clamp01(dot(pa, ba) / denom) : 0.0f;
    return length(pa - ba * h);
}

float sd_ring(Vec p, float r_mid, float half_width) { return std::fabs(length(p) - r_mid) - half_width; }

// Sides are raised to at least 1. The buffer is sized from the members, not the arguments, which
// relies on w_ and h_ being declared before px_.
Image::Image(int w, int h) : w_(std::max(w, 1)), h_(std::max(h, 1)), px_(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), Rgba{0, 0, 0, 0}) {}

void Image::over(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    Rgba& d = px_[index(x, y)];
    const float sa = clamp01(c.a);
    const float out_a = sa + d.a * (1.0f - sa);
    if (out_a <= 1e-6f) {
        d = {0, 0, 0, 0};
        return;
    }
    // Colours are stored unmultiplied, so each is weighted by its alpha and divided by the result.
    // Half-opaque red over an empty pixel stays pure red at alpha 0.5 rather than darkening.
    const auto ch = [&](float s, float dd) { return (s * sa + dd * d.a * (1.0f - sa)) / out_a; };
    d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), out_a};
}

SDL_Surface* Image::to_surface() const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    const auto byte = [](float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f)); };
    for (int y = 0; y < h_; ++y) {
        // Rows are stepped by pitch, which may be wider than 4 * w_ bytes.
        auto* row = static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < w_; ++x) {
            const Rgba c = px_[index(x, y)];
            row[4 * x + 0] = byte(c.r);
            row[4 * x + 1] = byte(c.g);
            row[4 * x + 2] = byte(c.b);
            row[4 * x + 3] = byte(c.a);
        }
    }
    return s;
}

float hash01(int x, int y, int seed) {
    // Unsigned arithmetic, so overflow wraps by definition. The low 24 bits are kept because a
    // float holds them exactly.
    auto h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff);
}

float value_noise(Vec p, int seed) {
    // floor rather than truncation, so cells stay even across zero: -0.25 falls in cell -1 at
    // fraction 0.75. At whole coordinates the result is that corner's hash, so neighbouring cells
    // join without a seam.
    const float fx = std::floor(p.x);
    const float fy = std::floor(p.y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = smoothstep(0.0f, 1.0f, p.x - fx);
    const float ty = smoothstep(0.0f, 1.0f, p.y - fy);
    const float a = hash01(ix, iy, seed);
    const float b = hash01(ix + 1, iy, seed);
    const float c = hash01(ix, iy + 1, seed);
    const float d = hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

}  // namespace tx::desktop
