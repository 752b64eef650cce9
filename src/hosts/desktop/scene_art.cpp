/*
 * Paints the game's pictures pixel by pixel: each painter makes an Image, hands its paint call a
 * lambda that turns a pixel position into a colour, and returns the result. Solid shapes are
 * signed distances in pixels, negative inside, which coverage turns into a soft-edged alpha;
 * gradients, patterns and highlights are then layered on the colour. The painters share no state
 * and do not call one another, so they can run in any order. Their lambdas capture locals by
 * reference, so paint must be done with them before the painter returns.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "hosts/desktop/art.h"

namespace tx::desktop {

namespace {
constexpr float pi = std::numbers::pi_v<float>;
// Uses floor rather than truncation so that negative input still wraps upwards: -0.25 gives 0.75.
// The door patterns rely on this where u - v drops below zero.
float fract(float v) { return v - std::floor(v); }
}  // namespace

// Works in units of the ring's outer radius, with q.y flipped to point up. The image has a two
// pixel margin for the soft edge: a radius of 10 gives a side of 24 with the centre at 12. The
// floor of 4 keeps the division by px valid, and lock_ring_radius must not be zero.
Image paint_lock_ring(const EffectsLook& fx, int radius_px) {
    const int R = std::max(radius_px, 4);
    const int side = 2 * (R + 2);
    Image img(side, side);
    const float c = static_cast<float>(side) / 2.0f;
    const float px = static_cast<float>(R);
    const float w = fx.lock_ring_width / fx.lock_ring_radius;  // ring width in units of the outer radius
    // Centre line of the band: with w = 0.2 the ring runs from 0.8 to 1.0 and mid is 0.9.
    const float mid = 1.0f - w / 2.0f;
    img.paint([&](float x, float y) {
        const Vec q{(x - c) / px, (c - y) / px};
        const float r = length(q);
        // Faint glass disc inside the ring so the barrier ball sits on something.
        Rgba out{0, 0, 0, 0};
        const float disc = coverage((r - (1.0f - w)) * px);
        // Slightly denser towards the middle: alpha is 0.26 at the centre and falls to 0.16 + 0.1
        // * w where the ring begins.
        if (disc > 0.0f) out = Rgba{1, 1, 1, 0.16f * disc + 0.1f * (1.0f - r)};
        const float d = std::fabs(r - mid) - w / 2.0f;
        const float cov = coverage(d * px);
        if (cov <= 0.0f) return out;
        // Metal: gradient across the band, lit from the top.
        const float across = clamp01((r - (1.0f - w)) / w);
        Rgba col = mix(fx.lock_ring_bottom, fx.lock_ring_top, clamp01((q.y + 1.0f) / 2.0f));
        // The highlight peaks at 0.4 of the way across the band. Past 0.9 the base of pow goes
        // negative, which is defined only for a whole exponent; a fractional one would give NaN.
        col = lighten(col, 0.35f * std::pow(1.0f - std::fabs(across - 0.4f) * 2.0f, 3.0f));
        // Notches around the ring.
        const float ang = std::atan2(q.y, q.x);
        // The absolute cosine peaks whenever ang * 8 is a multiple of pi, so there are 16 notches,
        // 22.5 degrees apart. The high power narrows each to a thin line.
        const float notch = std::pow(std::fabs(std::cos(ang * 8.0f)), 40.0f);
        col = darken(col, notch * 0.25f);
        // d is zero at both the inner and the outer edge of the band, so one term darkens a thin
        // line along each.
        col = darken(col, 0.35f * coverage((std::fabs(d) - 0.0f) * px - 0.5f * px * 0.03f) * (1.0f - smoothstep(0.0f, 0.03f, -d)));
        // A gem at the top of the ring.
        const float gem = coverage((length(q - Vec{0.0f, mid}) - w * 0.62f) * px);
        const Rgba gemc = mix(darken(fx.lock_ring_gem, 0.3f), lighten(fx.lock_ring_gem, 0.45f), clamp01((q.y - mid) / w + 0.5f));
        col = mix(col, gemc, gem);
        col.a = cov;
        Rgba blended = out;
        // Composites the ring over the disc with straight alpha: 0.5 over 0.16 gives 0.5 + 0.16 *
        // 0.5 = 0.58. The colours are divided by this sum, hence the return for zero before ch is
        // used.
        const float a = col.a + blended.a * (1.0f - col.a);
        if (a <= 0.0f) return col;
        const auto ch = [&](float s, float dd) { return (s * col.a + dd * blended.a * (1.0f - col.a)) / a; };
        return Rgba{ch(col.r, blended.r), ch(col.g, blended.g), ch(col.b, blended.b), a};
    });
    return img;
}

Image paint_overflow(const EffectsLook& fx, int w, int h) {
    Image img(w, h);
    const float hh = static_cast<float>(h) / 2.0f;
    // One dash plus its gap. At a height of 20 the period is 48 pixels, of which 0.62, about 30
    // pixels, is lit.
    const float dash = static_cast<float>(h) * 2.4f;
    img.paint([&](float x, float y) {
        const float dy = std::fabs(y - hh);
        // Glow across the whole bar, dashes on its middle line.
        const float glow = (1.0f - smoothstep(0.0f, hh, dy)) * fx.overflow_glow.a;
        const float phase = fract(x / dash);
        const float in_dash = phase < 0.62f ? 1.0f : 0.0f;
        const float core = coverage(dy - hh * 0.32f) * in_dash;
        // Fades both ends over a distance equal to the bar's height: at a height of 20, a pixel 5
        // from either end gets 0.25.
        const float edge = std::min(std::min(x, static_cast<float>(w) - x) / (hh * 2.0f), 1.0f);
        Rgba g = with_alpha(fx.overflow_glow, glow * edge);
        const Rgba c = mix(fx.overflow, Rgba{1, 1, 1, 1}, (1.0f - smoothstep(0.0f, hh * 0.2f, dy)) * 0.45f);
        const float a = core * edge;
        return mix(g, with_alpha(c, 1.0f), a);
    });
    return img;
}

Image paint_aim_dash(const EffectsLook& fx, int w, int h) {
    Image img(w, h);
    const float r = static_cast<float>(h) / 2.0f;
    const float len = static_cast<float>(w) * 0.55f;
    img.paint([&](float x, float y) {
        const Vec p{x - r - 1.0f, y - r};
        // The capsule runs from x = 1 to len + 1 and stays one pixel clear of top and bottom. For
        // 100 by 10 it covers x from 1 to 56, and the rest of the width stays transparent as the
        // gap.
        const float d = sd_round_rect(p - Vec{len / 2.0f - r, 0.0f}, Vec{len / 2.0f, r - 1.0f}, r - 1.0f);
        const float cov = coverage(d);
        return with_alpha(fx.aim_line, fx.aim_line.a * cov);
    });
    return img;
}

Image paint_soft_dot(int radius_px) {
    const int R = std::max(radius_px, 2);
    Image img(2 * R, 2 * R);
    const float c = static_cast<float>(R);
    img.paint([&](float x, float y) {
        const float r = length(Vec{x - c, y - c}) / c;
        // The clamp is needed because corners lie beyond the radius: 1 - r is negative there, and
        // pow with exponent 1.6 would return NaN.
        const float a = std::pow(clamp01(1.0f - r), 1.6f);
        return Rgba{1, 1, 1, a};
    });
    return img;
}

Image paint_background(const LevelLook& look, int level, int w, int h) {
    Image img(w, h);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // Big soft circles of light, placed the same way every run.
    struct Blob {
        Vec c;
        float r;
        float a;
    };
    std::vector<Blob> blobs;
    for (int i = 0; i < 9; ++i) {
        // The last argument of hash01 gives position, size and strength separate values, and level
        // varies the layout between levels. A hash of 0.5 gives a radius of 0.19 of the width and
        // a strength of 0.09.
        blobs.push_back({{hash01(i, level, 1) * fw, hash01(i, level, 2) * fh}, (0.08f + 0.22f * hash01(i, level, 3)) * fw, 0.05f + 0.08f * hash01(i, level, 4)});
    }
    img.paint([&](float x, float y) {
        const float t = y / fh;
        Rgba col = mix(look.sky_top, look.sky_bottom, smoothstep(0.0f, 1.0f, t));
        // Vignette towards the sides.
        const float vx = (x / fw - 0.5f) * 2.0f;
        col = darken(col, 0.12f * vx * vx);
        for (const Blob& b : blobs) {
            const float d = length(Vec{x, y} - b.c) / b.r;
            // Full strength out to 0.7 of the radius, then a fade to nothing at the rim.
            // Overlapping circles add up, as each lightens the result of the one before.
            col = lighten(col, b.a * (1.0f - smoothstep(0.7f, 1.0f, d)));
        }
        // A little grain keeps the big gradient from banding.
        col = lighten(col, (hash01(static_cast<int>(x), static_cast<int>(y), level) - 0.5f) * 0.015f);
        col.a = 1.0f;
        return col;
    });
    return img;
}

// Paints one leaf of a door pair. The left flag only moves the handle and flips the slant of
// stripes and hazard; the other patterns are the same on both leaves. A pattern name that matches
// no branch leaves the plain gradient.
Image paint_door(const LevelLook& look, int w, int h, bool left) {
    Image img(w, h);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const float r = std::min(fw, fh) * 0.35f;
    img.paint([&](float x, float y) {
        const Vec p{x - fw / 2.0f, y - fh / 2.0f};
        const float d = sd_round_rect(p, Vec{fw / 2.0f - 1.0f, fh / 2.0f - 1.0f}, r);
        const float cov = coverage(d);
        if (cov <= 0.0f) return Rgba{0, 0, 0, 0};
        Rgba col = mix(lighten(look.door, 0.18f), darken(look.door, 0.18f), y / fh);
        const std::string& pat = look.door_pattern;
        // Dividing x by the height as well keeps patterns undistorted on wide doors: at 200 by
        // 100, u runs from 0 to 2 while v runs from 0 to 1.
        const float u = x / fh;  // pattern in units of the door height
        const float v = y / fh;
        float m = 0.0f;
        if (pat == "stripes" || pat == "hazard") {
            m = fract((u + v * (left ? 1.0f : -1.0f)) * 1.6f) < 0.5f ? 1.0f : 0.0f;
            if (pat == "hazard") col = mix(col, darken(look.door_accent, 0.75f), m * 0.55f);
            else col = mix(col, look.door_accent, m * 0.35f);
        } else if (pat == "dots") {
            const Vec g{fract(u * 2.0f) - 0.5f, fract(v * 2.0f) - 0.5f};
            // A cell is half the door height, so fh * 0.5 turns cell units into the pixels
            // coverage expects. At a height of 100 the dot's radius is 0.18 * 50 = 9 pixels.
            m = coverage((length(g) - 0.18f) * fh * 0.5f);
            col = mix(col, look.door_accent, m * 0.55f);
        } else if (pat == "waves") {
            m = std::fabs(std::sin((v * 3.0f + std::sin(u * 6.0f) * 0.15f) * pi * 2.0f));
            col = mix(col, look.door_accent, smoothstep(0.85f, 0.95f, m) * 0.6f);
        } else if (pat == "stars") {
            const int cx = static_cast<int>(std::floor(u * 3.0f));
            const int cy = static_cast<int>(std::floor(v * 3.0f));
            const Vec g{fract(u * 3.0f) - 0.5f, fract(v * 3.0f) - 0.5f};
            const float ang = std::atan2(g.y, g.x);
            // The outline's radius swings between 0.04 and 0.16 of a cell five times per turn,
            // which makes five points. The hash below leaves some cells empty.
            const float star = 0.1f + 0.06f * std::cos(ang * 5.0f);
            m = hash01(cx, cy, 9) > 0.45f ? coverage((length(g) - star) * fh / 3.0f) : 0.0f;
            col = mix(col, look.door_accent, m);
        } else if (pat == "candy") {
            m = fract((u - v) * 2.2f) < 0.35f ? 1.0f : 0.0f;
            col = mix(col, look.door_accent, m * 0.7f);
        } else if (pat == "planks") {
            const float plank = fract(v * 3.0f);
            col = darken(col, (1.0f - smoothstep(0.0f, 0.04f, plank)) * 0.45f);
            col = mix(col, look.door_accent, value_noise(Vec{u * 20.0f, v * 3.0f}, 5) * 0.25f);
        }
        // Bevelled edge and a handle by the meeting edge.
        col = lighten(col, 0.3f * (1.0f - smoothstep(0.0f, 4.0f, -d)) * (p.y < 0.0f ? 1.0f : 0.2f));
        col = darken(col, 0.35f * (1.0f - smoothstep(0.0f, 3.0f, -d)) * (p.y >= 0.0f ? 1.0f : 0.0f));
        // Measured from the edge where the leaves meet, in door heights. At 200 by 100 the handle
        // sits at x = 165 on the left leaf and x = 35 on the right.
        const float hx = left ? fw - fh * 0.35f : fh * 0.35f;
        const float handle = coverage(length(Vec{x - hx, y - fh / 2.0f}) - fh * 0.13f);
        col = mix(col, lighten(look.door_accent, 0.3f), handle);
        col.a = cov;
        return col;
    });
    return img;
}

Image paint_pusher(const LevelLook& look, int w, int h) {
    Image img(w, h);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const float r = std::min(fw, fh) * 0.12f;
    img.paint([&](float x, float y) {
        const Vec p{x - fw / 2.0f, y - fh / 2.0f};
        const float d = sd_round_rect(p, Vec{fw / 2.0f - 1.0f, fh / 2.0f - 1.0f}, r);
        const float cov = coverage(d);
        if (cov <= 0.0f) return Rgba{0, 0, 0, 0};
        // Frosted glass in the frame's colour: it stands beside the frame until it pushes.
        Rgba col = with_alpha(mix(look.pusher, Rgba{1, 1, 1, 1}, 0.55f), 0.32f);
        // Fourteen half waves fit the height, giving 14 ribs; the power of 24 thins them to bright
        // lines.
        const float ribs = std::pow(std::fabs(std::sin(y / fh * 3.14159f * 14.0f)), 24.0f);
        col = mix(col, Rgba{1, 1, 1, 0.5f}, ribs * 0.5f);
        const float rim = 1.0f - smoothstep(1.0f, 4.0f, -d);
        col = mix(col, with_alpha(look.rim, 0.85f), rim);
        // Multiplied rather than assigned, unlike the door, because the colour already carries its
        // own translucency.
        col.a *= cov;
        return col;
    });
    return img;
}

Image paint_cap(const LevelLook& look, int w, int h) {
    Image img(w, h);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    img.paint([&](float x, float y) {
        const Vec p{x - fw / 2.0f, y - fh / 2.0f};
        // A corner radius of half the height rounds the ends like a pill.
        const float d = sd_round_rect(p, Vec{fw / 2.0f - 1.0f, fh / 2.0f - 1.0f}, fh * 0.5f);
        const float cov = coverage(d);
        if (cov <= 0.0f) return Rgba{0, 0, 0, 0};
        Rgba col = mix(lighten(look.rim, 0.0f), darken(look.sky_top, 0.1f), y / fh);
        col = with_alpha(col, 0.9f);
        col = mix(col, Rgba{1, 1, 1, 1}, (1.0f - smoothstep(0.0f, fh * 0.35f, y)) * 0.5f);
        col.a *= cov;
        return col;
    });
    return img;
}

}  // namespace tx::desktop

namespace tx::desktop {

Image paint_glass(const LevelLook& look, int w, int h) {
    Image img(w, h);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // The walls scale with the image: a width of 240 gives walls of 20 pixels.
    const float wall = fw / 12.0f;  // one world unit of the twelve across
    const float r = wall * 0.5f;
    img.paint([&](float x, float y) {
        // The pane between the walls: barely there, with a slanted sheen.
        const float u = x / fw;
        const float v = y / fh;
        // The sheen's centre line leans from u = 0.375 at the top to 0.125 at the bottom and fades
        // out a ninth of the width to either side.
        const float sheen = std::pow(clamp01(1.0f - std::fabs((u - 0.25f) + (v - 0.5f) * 0.25f) * 9.0f), 2.0f);
        Rgba col = Rgba{1, 1, 1, 0.05f + 0.07f * sheen};
        // The walls: clear glass with a bright rim and a streak of reflection.
        for (int side = 0; side < 2; ++side) {
            const float cx = side == 0 ? wall / 2.0f : fw - wall / 2.0f;
            const float d = sd_round_rect(Vec{x - cx, y - fh / 2.0f}, Vec{wall / 2.0f - 0.5f, fh / 2.0f - 0.5f}, r);
            const float cov = coverage(d);
            if (cov <= 0.0f) continue;
            const float across = (x - (cx - wall / 2.0f)) / wall;
            // The streak positions 0.35 and 0.65 mirror each other, so the two walls look
            // symmetrical.
            const float streak = std::pow(clamp01(1.0f - std::fabs(across - (side == 0 ? 0.35f : 0.65f)) * 4.0f), 3.0f);
            Rgba g = with_alpha(look.glass, look.glass.a + 0.4f * streak);
            const float rim = 1.0f - smoothstep(1.0f, 3.5f, -d);
            g = mix(g, with_alpha(look.rim, 0.95f), rim);
            g.a *= cov;
            col = mix(col, with_alpha(g, 1.0f), g.a);
            // Keeps the result at least as opaque as the wall itself after the blend over the
            // faint pane.
            col.a = std::max(col.a, g.a);
        }
        return col;
    });
    return img;
}

Image paint_hand(int w, int h) {
    Image img(w, h);
    const float s = static_cast<float>(std::min(w, h));
    const Vec c{static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f};
    img.paint([&](float x, float y) {
        // Coordinates are fractions of the smaller side, measured from the centre with y down, so
        // distances are multiplied by s again before coverage.
        const Vec p = Vec{x - c.x, y - c.y} * (1.0f / s);
        // A finger pointing up over a palm, and ripples of a touch at its tip.
        const float finger = sd_round_rect(p - Vec{-0.08f, -0.12f}, Vec{0.09f, 0.22f}, 0.09f);
        const float palm = sd_round_rect(p - Vec{0.04f, 0.2f}, Vec{0.2f, 0.17f}, 0.12f);
        // The smaller of two distances is the union of the shapes, so finger and palm share one
        // outline with no seam between them.
        const float d = std::min(finger, palm) * s;
        const float ripple = std::fabs(length(p - Vec{-0.08f, -0.36f}) - 0.14f) * s - 0.012f * s;
        Rgba out{1, 1, 1, 0.7f * coverage(ripple)};
        const float cov = coverage(d);
        if (cov <= 0.0f) return out;
        Rgba col = mix(Rgba{1, 1, 1, 1}, Rgba{0.86f, 0.9f, 1.0f, 1}, clamp01(p.y + 0.5f));
        // A dark outline a few pixels wide around the white hand.
        const float edge = 1.0f - clamp01(-d - 0.035f * s);
        col = mix(col, Rgba{0.2f, 0.25f, 0.45f, 1}, edge);
        col.a = cov;
        return mix(out, col, cov);
    });
    return img;
}

Image paint_cancel(int w, int h) {
    Image img(w, h);
    // Leaves a one pixel margin for the soft edge. The smaller side must exceed 2, since r is a
    // divisor in the gradient.
    const float r = static_cast<float>(std::min(w, h)) / 2.0f - 1.0f;
    const Vec c{static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f};
    img.paint([&](float x, float y) {
        const Vec p{x - c.x, y - c.y};
        const float d = length(p) - r;
        const float cov = coverage(d);
        if (cov <= 0.0f) return Rgba{0, 0, 0, 0};
        Rgba col = mix(Rgba{1.0f, 0.45f, 0.45f, 1}, Rgba{0.8f, 0.12f, 0.2f, 1}, clamp01((p.y / r + 1.0f) / 2.0f));
        const float a1 = sd_segment(p, Vec{-0.4f, -0.4f} * r, Vec{0.4f, 0.4f} * r);
        const float a2 = sd_segment(p, Vec{-0.4f, 0.4f} * r, Vec{0.4f, -0.4f} * r);
        col = mix(col, Rgba{1, 1, 1, 1}, coverage(std::min(a1, a2) - 0.11f * r));
        // A white ring just inside the rim, between depths of 0.02 r and 0.10 r: for r = 50, from
        // 1 to 5 pixels in.
        col = mix(col, Rgba{1, 1, 1, 1}, coverage(std::fabs(d + 0.06f * r) - 0.04f * r));
        col.a = cov;
        return col;
    });
    return img;
}

}  // namespace tx::desktop
