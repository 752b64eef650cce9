/*
 * Paints balls and power-ups pixel by pixel into square images. Each pixel becomes a point q
 * measured in ball radii, with y up and the origin at the centre, and is tested against a signed
 * distance that is negative inside the shape. Pixels without coverage turn transparent at once;
 * the rest are built up in layers, each painted over the one before: body shade, surface pattern
 * or power-up mark, rim shade, outline and gloss. As sizes are in radii, a skin keeps its look at
 * every resolution, and the pixel count only sets how soft the edges are.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "hosts/desktop/art.h"

namespace tx::desktop {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Taking the floor keeps the result in 0 to 1 for negative input too: -0.25 gives 0.75, so
// patterns repeat evenly across the centre of the ball.
float fract(float v) { return v - std::floor(v); }

// Turns v counter-clockwise for a positive angle, as y points up here. Callers rotate the sample
// point, which turns the drawn figure the other way.
Vec rotate(Vec v, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Distance to the nearest hexagon edge in a tiling of unit-width hexagons (0.5 at a centre).
float hex_edge(Vec p) {
    // r is the repeat of a rectangular grid, 1 wide and the square root of 3 high, and h is half
    // of it. Two such grids, shifted by h against each other, together hold the centres of all
    // hexagons.
    const Vec r{1.0f, 1.7320508f};
    const Vec h{0.5f, 0.8660254f};
    // std::fmod keeps the sign of a; this wraps negative coordinates upwards, so the tiling
    // carries on across the axes.
    const auto mod = [](float a, float m) { return a - m * std::floor(a / m); };
    const Vec a{mod(p.x, r.x) - h.x, mod(p.y, r.y) - h.y};
    const Vec b{mod(p.x - h.x, r.x) - h.x, mod(p.y - h.y, r.y) - h.y};
    // a and b are the offsets from the nearest centre in each grid; the shorter one tells which
    // hexagon holds p.
    const Vec g = dot(a, a) < dot(b, b) ? a : b;
    const Vec ag{std::fabs(g.x), std::fabs(g.y)};
    // Folding into one quadrant leaves two edge directions to test, the slanted and the upright
    // one. At g = (0.5, 0) the larger projection is 0.5, so the result is 0, right on the edge.
    const float hd = std::max(ag.x * 0.5f + ag.y * 0.8660254f, ag.x);
    return 0.5f - hd;
}

// The skin's surface pattern applied to a colour. q is in units of the radius, y up;
// t is the depth below the outline, inr the shape's inner radius.
Rgba apply_pattern(const BallSkin& s, int id, Vec q, float t, float inr, Rgba col, Rgba base, float px) {
    const float k = s.pattern_strength;
    const float sc = s.pattern_scale;
    const std::string& p = s.pattern;
    const float aa = 1.5f / px;  // about one pixel, in radius units
    if (p == "honeycomb") {
        const float e = hex_edge(rotate(q, pi / 6.0f) * sc);
        // e is measured after scaling by sc, so the softness of the line has to be scaled too;
        // otherwise it would no longer be about a pixel wide.
        const float line = 1.0f - smoothstep(0.03f, 0.03f + aa * sc, e);
        const float cell = smoothstep(0.05f, 0.5f, e);
        col = lighten(col, 0.18f * k * cell);
        return darken(col, 1.6f * k * line);
    }
    if (p == "studs") {
        const float off = 0.42f * inr;
        // Moving the stud centre into the quadrant of q draws four studs with one distance test.
        // With inr at 1 a stud reaches out to 0.42 * 1.414 + 0.2, about 0.79, and so stays within
        // the shape.
        const Vec c{q.x > 0 ? off : -off, q.y > 0 ? off : -off};
        const Vec d = q - c;
        const float r = 0.2f * inr;
        const float dist = length(d) - r;
        const float inside = coverage(dist * px);
        const float lit = clamp01(0.5f + (-d.x + d.y) / (2.0f * r));
        const Rgba stud = mix(darken(base, 0.25f), lighten(base, 0.35f), lit);
        const float ring = coverage(std::fabs(dist + 0.02f) * px - 0.03f * px);
        col = mix(col, stud, inside * k * 2.5f);
        return darken(col, ring * k * 1.2f);
    }
    if (p == "facets") {
        const float table = 0.5f * inr;
        const float ang = std::atan2(q.y, q.x);
        const int n = 10;
        const float sector = std::floor((ang + pi) / (2.0f * pi) * static_cast<float>(n));
        // A step of about 2.4 radians per sector puts neighbouring facets at distant points of the
        // sine, so they differ clearly. id shifts the start, which gives each ball of a skin its
        // own arrangement.
        const float shade = std::sin(sector * 2.39996f + static_cast<float>(id)) * 0.5f + 0.5f;
        const float r = length(q);
        if (r < table) {
            return lighten(col, 0.25f * k + 0.1f);
        }
        // Points inside the table have returned already, so the bright line lies on the outer side
        // of the table's edge.
        const float edge = 1.0f - smoothstep(0.0f, aa * 2.0f, std::fabs(r - table));
        col = shade > 0.5f ? lighten(col, (shade - 0.5f) * 2.0f * k) : darken(col, (0.5f - shade) * 1.4f * k);
        return lighten(col, edge * 0.5f);
    }
    if (p == "segments") {
        const float ang = std::atan2(q.y, q.x) + pi / 8.0f;
        const float seg = 2.0f * pi / sc;
        // The fract term is the offset from the nearest spoke as a part of a segment. Multiplied
        // by seg and the distance from the centre it becomes an arc length, so the lines keep one
        // width from centre to rim. sc is the number of segments and should be whole, or the
        // pattern breaks where atan2 wraps.
        const float off = std::fabs(fract(ang / seg + 0.5f) - 0.5f) * seg * length(q);
        const float line = 1.0f - smoothstep(0.025f, 0.025f + aa, off);
        const float pulp = smoothstep(0.0f, 0.9f * inr, length(q));
        col = lighten(col, (1.0f - pulp) * 0.25f * k);
        // The last factor fades the spokes out near the centre, where they would run into one
        // another.
        col = mix(col, lighten(base, 0.75f), line * clamp01(k * 3.0f) * smoothstep(0.08f, 0.16f, length(q)));
        const float centre = coverage((length(q) - 0.07f) * px);
        return mix(col, lighten(base, 0.8f), centre);
    }
    if (p == "chevron") {
        // The absolute value mirrors the stripes about the vertical axis and bends them into a V.
        // The band fills the part of each repeat where v lies between 0.5 and 1.
        const float v = fract((std::fabs(q.x) * 0.9f - q.y) * sc * 0.5f);
        const float band = smoothstep(0.5f - aa * sc, 0.5f, v) - smoothstep(1.0f - aa * sc, 1.0f, v);
        return mix(col, lighten(saturate(base, 1.2f), 0.35f), band * k * 1.8f);
    }
    if (p == "frost") {
        const Vec g = q * sc;
        const int cx = static_cast<int>(std::floor(g.x));
        const int cy = static_cast<int>(std::floor(g.y));
        const float h = hash01(cx, cy, 11 + id);
        // For hashes from 0 to 1 the centre stays at least 0.2 inside its cell. That matters
        // because only the cell under g is tested, so a dot is cut off where it crosses a cell
        // border.
        const Vec centre{static_cast<float>(cx) + 0.2f + 0.6f * hash01(cx, cy, 3), static_cast<float>(cy) + 0.2f + 0.6f * hash01(cx, cy, 5)};
        const float dot_r = h > 0.55f ? 0.09f + 0.12f * hash01(cy, cx, 7) : 0.0f;
        // The distance is in cell units; dividing by sc brings it back to radii before px turns it
        // into pixels.
        const float sparkle = coverage((length(g - centre) - dot_r) * px / sc);
        const float streak = std::pow(std::fabs(std::sin((q.x - q.y * 0.6f) * 9.0f)), 24.0f);
        col = lighten(col, streak * k * 0.6f);
        return lighten(col, sparkle * k * 1.6f);
    }
    if (p == "rings") {
        const float r = length(q) / inr;
        const float groove = 1.0f - smoothstep(0.0f, aa * 2.5f, std::fabs(r - 0.74f));
        const float inner = r < 0.74f ? 1.0f : 0.0f;
        const float fine = 0.5f + 0.5f * std::sin(r * sc * 2.0f * pi);
        col = inner > 0.0f ? lighten(col, 0.12f * k) : darken(col, fine * 0.25f * k);
        // The absolute sine peaks 44 times around the ball, and the sixth power narrows those
        // peaks to thin ticks.
        const float ticks = r > 0.8f ? std::pow(std::fabs(std::sin(std::atan2(q.y, q.x) * 22.0f)), 6.0f) : 0.0f;
        col = darken(col, ticks * 0.5f * k);
        return darken(col, groove * 1.6f * k);
    }
    if (p == "split") {
        const Rgba other = lighten(shift_hue(base, 25.0f), 0.55f);
        const float side = smoothstep(-aa, aa, q.x);
        col = mix(col, mix(darken(other, 0.15f), other, clamp01((q.y + 1.0f) / 2.0f)), side);
        const float seam = 1.0f - smoothstep(0.015f, 0.015f + aa, std::fabs(q.x));
        return darken(col, seam * k * 1.5f);
    }
    if (p == "grid") {
        const Vec g = q * sc;
        // lx and ly reach 0.5 at whole numbers, so the lines run along the cell borders, and the
        // larger of the two belongs to the nearest line.
        const float lx = std::fabs(fract(g.x) - 0.5f);
        const float ly = std::fabs(fract(g.y) - 0.5f);
        const float line = smoothstep(0.47f - aa * sc, 0.47f, std::max(lx, ly));
        const float glow = smoothstep(0.3f, 0.5f, std::max(lx, ly));
        col = mix(col, base, glow * 0.3f * k);
        return mix(col, lighten(base, 0.35f), line * k);
    }
    if (p == "zigzag") {
        // tri runs between 0 and 1, which moves the middle of the band between 0.01 and 0.23 above
        // the centre.
        const float tri = std::fabs(fract(q.x * sc * 0.5f) - 0.5f) * 2.0f;
        const float zig = 0.12f + (tri - 0.5f) * 0.22f;
        const float band = 1.0f - smoothstep(0.09f, 0.09f + aa, std::fabs(q.y - zig));
        const Rgba band_col = lighten(shift_hue(base, 160.0f), 0.45f);
        col = mix(col, band_col, band * k * 2.2f);
        const float row = -0.38f;
        const float dx = fract(q.x * sc * 0.5f + 0.25f) - 0.5f;
        // Dividing dx by the same factor that scaled q.x returns it to radii; without this the
        // dots would be stretched sideways.
        const float dot_d = length(Vec{dx / (sc * 0.5f), q.y - row}) - 0.07f;
        return mix(col, lighten(base, 0.7f), coverage(dot_d * px) * k * 2.2f);
    }
    if (p == "speckle") {
        const float n = value_noise(q * (sc * 0.35f), 17 + id);
        col = mix(darken(col, 0.12f * k), lighten(col, 0.12f * k), n);
        const Vec g = q * sc;
        const int cx = static_cast<int>(std::floor(g.x));
        const int cy = static_cast<int>(std::floor(g.y));
        const float h = hash01(cx, cy, 29 + id);
        const Vec centre{static_cast<float>(cx) + 0.5f, static_cast<float>(cy) + 0.5f};
        // One hash makes both choices: above 0.6 the cell gets a fleck, and above 0.8 that fleck
        // is light instead of dark.
        const float fleck = h > 0.6f ? coverage((length(g - centre) - 0.18f) * px / sc) : 0.0f;
        return h > 0.8f ? lighten(col, fleck * k * 1.3f) : darken(col, fleck * k * 1.3f);
    }
    (void)t;
    return col;
}

}  // namespace

// A radius below 2 is raised to 2, and an id outside the ladder takes the nearest palette entry,
// though the pattern still gets the id as passed. The ball sits in the middle of a picture with
// ball_pad_px of margin on each side, which has to be allowed for when placing it.
Image paint_ball(const BallSkin& s, int id, int radius_px) {
    const int R = std::max(radius_px, 2);
    const int side = 2 * (R + ball_pad_px);
    Image img(side, side);
    const float c = static_cast<float>(side) / 2.0f;
    const float px = static_cast<float>(R);  // pixels per radius unit
    const Rgba base = s.palette[static_cast<std::size_t>(std::clamp(id, 0, ladder_count - 1))];
    const float inr = s.inner_radius();

    // Round the corners by shrinking the polygon and growing its distance back.
    std::vector<Vec> poly;
    if (!s.circle) {
        // With inr 0.8 and corner_round 0.1, k is 0.875: the nearest sides move in by 0.1 and the
        // subtraction in sdf moves them out again, leaving only the corners changed. The floor of
        // 0.05 keeps the polygon from shrinking to a point or flipping over.
        const float k = std::max(inr - s.corner_round, 0.05f) / inr;
        for (const Vec& v : s.shape) poly.push_back(v * k);
    }
    const auto sdf = [&](Vec q) { return s.circle ? length(q) - 1.0f : sd_polygon(q, poly) - s.corner_round; };

    const Rgba body = s.has_body ? s.body : base;
    // Neon is tested first, so it wins over a fixed outline colour.
    const Rgba outline = s.neon ? lighten(base, 0.12f) : (s.outline_fixed ? s.outline_color : darken(base, s.outline_darken));
    const Vec light = Vec{-0.6f, 0.8f};
    const float gloss_scale = s.circle ? 1.0f : inr;

    img.paint([&](float x, float y) {
        const Vec q{(x - c) / px, (c - y) / px};
        const float d = sdf(q);
        const float cov = coverage(d * px);
        if (cov <= 0.0f) return Rgba{0, 0, 0, 0};
        const float t = -d;

        Rgba col;
        if (s.circle) {
            // The disc is shaded as a sphere seen from the front, with z the height of its
            // surface. Soft edge pixels can lie just outside the radius, and the limit of 1 keeps
            // their square root from going negative.
            const float rr = std::min(dot(q, q), 1.0f);
            const float z = std::sqrt(1.0f - rr);
            const float lam = clamp01(q.x * -0.45f + q.y * 0.6f + z * 0.66f);
            col = mix(darken(body, 0.38f), lighten(body, 0.1f), 0.25f + 0.75f * lam);
        } else {
            col = mix(darken(body, 0.2f), lighten(body, 0.14f), clamp01((q.y / inr + 1.0f) / 2.0f));
            // Bevel: the band inside the edge faces outwards and catches the light.
            const float e = 0.004f;
            // Differences of the distance on both sides of q point outwards. They need no division
            // by the step, as the vector is normalised next; the test on gl covers points where
            // they cancel out.
            const Vec grad{sdf(q + Vec{e, 0}) - sdf(q - Vec{e, 0}), sdf(q + Vec{0, e}) - sdf(q - Vec{0, e})};
            const float gl = length(grad);
            const Vec n = gl > 0.0f ? grad * (1.0f / gl) : Vec{};
            const float bevel = 1.0f - smoothstep(0.0f, 0.2f, t);
            const float facing = dot(n, light);
            col = facing > 0.0f ? lighten(col, facing * bevel * 0.35f) : darken(col, -facing * bevel * 0.3f);
        }
        if (s.neon) {
            // Squaring the glow keeps it close to the rim, while the constant 0.08 leaves a trace
            // of it in the middle.
            const float glow = 1.0f - smoothstep(0.0f, 0.45f, t);
            col = mix(col, base, glow * glow * 0.75f + 0.08f);
        }

        col = apply_pattern(s, id, q, t, inr, col, base, px);

        // Soft inner shade along the rim, then the outline.
        col = darken(col, 0.16f * (1.0f - smoothstep(0.0f, 0.22f, t)));
        // ob is the outline's share of this pixel. The gloss and bounce steps below multiply by 1
        // - ob so that highlights stay off the outline.
        const float ob = coverage((t - s.outline_width) * px);
        col = mix(col, with_alpha(outline, 1.0f), ob * outline.a);

        // Gloss: a tilted ellipse of light at the upper left, and a small sparkle.
        if (s.gloss > 0.0f) {
            const Vec g = rotate(q - Vec{-0.3f, 0.42f} * gloss_scale, 0.45f);
            // Dividing by the half axes turns the tilted ellipse into a unit circle, so e is 1 on
            // its border. For polygons gloss_scale is the inner radius, which pulls the highlight
            // in with the sides.
            const Vec ge{g.x / (0.5f * gloss_scale), g.y / (0.27f * gloss_scale)};
            const float e = length(ge);
            const float sheen = (1.0f - smoothstep(0.15f, 1.0f, e)) * (1.0f - ob);
            col = mix(col, Rgba{1, 1, 1, 1}, sheen * s.gloss * 0.72f);
            const float spark = coverage((length(q - Vec{-0.56f, 0.3f} * gloss_scale) - 0.06f * gloss_scale) * px);
            col = mix(col, Rgba{1, 1, 1, 1}, spark * s.gloss * 0.85f * (1.0f - ob));
        }
        // Bounce light at the bottom edge.
        if (s.circle) {
            const float r = length(q);
            const float bounce = smoothstep(0.62f, 0.9f, r) * smoothstep(0.1f, -0.8f, q.y) * (1.0f - ob);
            col = lighten(col, bounce * 0.22f);
        }
        // Alpha comes from coverage alone, so a translucent colour in the skin tints the ball
        // without making it see-through.
        col.a = cov;
        return col;
    });
    return img;
}

// Uses the same frame, margin and sphere shading as paint_ball, but the shape is always round and
// the colours come from look. lighting chooses the mark: the bolt if true, a plain ring if false.
Image paint_powerup(const PowerUpLook& look, bool lighting, int radius_px) {
    const int R = std::max(radius_px, 2);
    const int side = 2 * (R + ball_pad_px);
    Image img(side, side);
    const float c = static_cast<float>(side) / 2.0f;
    const float px = static_cast<float>(R);
    // A bolt of light across the ball, drawn as one polygon.
    const Vec bolt[] = {{0.18f, 0.78f}, {-0.38f, -0.02f}, {-0.02f, -0.02f}, {-0.2f, -0.78f}, {0.4f, 0.1f}, {0.04f, 0.1f}};
    img.paint([&](float x, float y) {
        const Vec q{(x - c) / px, (c - y) / px};
        const float d = length(q) - 1.0f;
        const float cov = coverage(d * px);
        if (cov <= 0.0f) return Rgba{0, 0, 0, 0};
        const float t = -d;
        const float rr = std::min(dot(q, q), 1.0f);
        const float z = std::sqrt(1.0f - rr);
        const float lam = clamp01(q.x * -0.45f + q.y * 0.6f + z * 0.66f);
        Rgba col = mix(look.bottom, look.top, clamp01((q.y + 1.0f) / 2.0f));
        col = mix(darken(col, 0.3f), lighten(col, 0.1f), 0.3f + 0.7f * lam);
        // Swirl of light that sets the power-ups apart from every skin.
        const float ang = std::atan2(q.y, q.x);
        // Adding the distance to the angle bends the five arms into a spiral. The power thins
        // them, and the last factor fades them towards the centre, where they would meet.
        const float swirl = std::pow(0.5f + 0.5f * std::sin(ang * 5.0f + length(q) * 9.0f), 6.0f) * smoothstep(0.2f, 0.9f, length(q));
        col = lighten(col, swirl * 0.25f);
        if (lighting) {
            const float bd = sd_polygon(q, bolt);
            // The bolt is laid down from the outside in: a wide glow, a dark border 0.035 beyond
            // the polygon, then a bright core 0.02 inside it. Each covers the middle of the one
            // before, so the order has to stay.
            const float glow = 1.0f - smoothstep(0.0f, 0.22f, bd);
            col = mix(col, look.accent, glow * 0.35f);
            col = mix(col, darken(look.accent, 0.4f), coverage((bd - 0.035f) * px));
            col = mix(col, look.accent, coverage((bd + 0.02f) * px));
        } else {
            const float ring = coverage((std::fabs(length(q) - 0.66f) - 0.03f) * px);
            col = mix(col, with_alpha(look.accent, 1.0f), ring * 0.85f);
        }
        col = darken(col, 0.15f * (1.0f - smoothstep(0.0f, 0.2f, t)));
        const float ob = coverage((t - 0.07f) * px);
        col = mix(col, look.outline, ob);
        const Vec g = rotate(q - Vec{-0.3f, 0.45f}, 0.45f);
        const float e = length(Vec{g.x / 0.5f, g.y / 0.26f});
        col = mix(col, Rgba{1, 1, 1, 1}, (1.0f - smoothstep(0.15f, 1.0f, e)) * (1.0f - ob) * 0.6f);
        col.a = cov;
        return col;
    });
    return img;
}

}  // namespace tx::desktop
