/*
 * Paints the interface images pixel by pixel: each painter sizes an Image and gives its paint
 * method a lambda that turns a pixel position into a colour. Shapes are signed distances, negative
 * inside, so -d is the depth below the outline and coverage(d) gives the alpha of the edge. Layers
 * are worked out from back to front within one lambda call. The painters share no state, only the
 * two small helpers for centring and half extents.
 */
#include <algorithm>
#include <cmath>

#include "hosts/desktop/art.h"

namespace tx::desktop {

namespace {
// Moves the origin to the middle of the image, y still down, so a negative y means the upper half.
Vec centred(float x, float y, int w, int h) { return {x - static_cast<float>(w) / 2.0f, y - static_cast<float>(h) / 2.0f}; }
// The inset is taken off each side: a width of 100 with inset 0.5 gives a half extent of 49.5.
Vec half(int w, int h, float inset) { return {static_cast<float>(w) / 2.0f - inset, static_cast<float>(h) / 2.0f - inset}; }
}  // namespace

Image paint_round_rect(Rgba top, Rgba bottom, int w, int h, float radius_px) {
    Image img(w, h);
    // The radius cannot pass half the shorter side, so a large one gives a pill: 50 asked for on
    // 200x60 becomes 30.
    const float r = std::min({radius_px, static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f});
    img.paint([&](float x, float y) {
        const float d = sd_round_rect(centred(x, y, w, h), half(w, h, 0.5f), r);
        Rgba c = mix(top, bottom, y / static_cast<float>(h));
        // Multiplied rather than assigned, so translucent gradient colours stay translucent.
        c.a *= coverage(d);
        return c;
    });
    return img;
}

Image paint_panel(const UiLook& ui, int w, int h, float radius_px) {
    Image img(w, h);
    // The shadow sits inside the image, under the panel's lower part.
    const float shadow = std::max(6.0f, static_cast<float>(std::min(w, h)) * 0.03f);
    const float r = std::min({radius_px, static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f});
    // The body is smaller than the image by the shadow margin on every side. At 600x400 the margin
    // is 12, so the body is 576x376, and the shadow shape is the same size but 7.2 pixels lower.
    const Vec body_half = half(w, h, shadow);
    const float fh = static_cast<float>(h);
    img.paint([&](float x, float y) {
        const Vec p = centred(x, y, w, h);
        const float ds = sd_round_rect(p - Vec{0.0f, shadow * 0.6f}, body_half, r);
        // The fade is centred on the shadow's outline: full strength one margin inside it, half on
        // it, nothing one margin outside.
        Rgba out = with_alpha(ui.panel_shadow, ui.panel_shadow.a * (1.0f - smoothstep(-shadow, shadow, ds)));
        const float d = sd_round_rect(p, body_half, r);
        const float cov = coverage(d);
        if (cov <= 0.0f) return out;
        Rgba c = mix(ui.panel_top, ui.panel_bottom, y / fh);
        // Border and an inner highlight along the top.
        const float border = coverage(-d - 5.0f);
        c = mix(ui.panel_border, c, border);
        c = lighten(c, 0.5f * (1.0f - smoothstep(5.0f, 14.0f, -d)) * (p.y < 0.0f ? 1.0f : 0.0f));
        c.a = cov;
        // Lays the body over the shadow with colours not premultiplied by alpha, hence the
        // division by the combined alpha. Body 0.5 over shadow 0.4 gives 0.7, and the body's
        // colour then weighs 0.5 / 0.7, about 0.71.
        const float a = c.a + out.a * (1.0f - c.a);
        const auto ch = [&](float s, float dd) { return a > 0.0f ? (s * c.a + dd * out.a * (1.0f - c.a)) / a : 0.0f; };
        return Rgba{ch(c.r, out.r), ch(c.g, out.g), ch(c.b, out.b), a};
    });
    return img;
}

Image paint_button(const ButtonLook& look, int w, int h, float radius_px, bool pressed) {
    Image img(w, h);
    const float fh = static_cast<float>(h);
    // A raised button: a darker base below the face; pressed, the face sinks onto it.
    const float lip = std::max(3.0f, fh * 0.09f);
    // The face sinks by only 70% of the lip, so a strip of the base still shows when pressed: 2.7
    // of 9 pixels at height 100.
    const float sink = pressed ? lip * 0.7f : 0.0f;
    // Face and base share this size and differ only in their centres. At height 100 the half
    // height is 44.5 with centres at -4.5 and 4.5, so together they leave one pixel free at top
    // and bottom.
    const Vec face_half{static_cast<float>(w) / 2.0f - 1.0f, (fh - lip) / 2.0f - 1.0f};
    const float r = std::min({radius_px, face_half.x, face_half.y});
    img.paint([&](float x, float y) {
        const Vec p = centred(x, y, w, h);
        const Vec face_c{0.0f, -lip / 2.0f + sink};
        const Vec base_c{0.0f, lip / 2.0f};
        const float db = sd_round_rect(p - base_c, face_half, r);
        const float df = sd_round_rect(p - face_c, face_half, r);
        Rgba out{0, 0, 0, 0};
        const float cb = coverage(db);
        if (cb > 0.0f) out = with_alpha(look.border, cb);
        const float cf = coverage(df);
        if (cf <= 0.0f) return out;
        // Measured from the face's own top, 0 there and 1 at its bottom, so gradient and shine
        // move with the face when it sinks.
        const float v = clamp01((p.y - face_c.y + face_half.y) / (2.0f * face_half.y));
        Rgba c = mix(look.top, look.bottom, v);
        // Shine on the upper half of the face.
        const float shine = (1.0f - smoothstep(0.0f, 0.55f, v)) * 0.28f;
        c = lighten(c, shine * (1.0f - smoothstep(0.0f, 3.0f, std::fabs(df + 4.0f)) * 0.0f));
        // Border colour at full ring strength down to 1.5 pixels deep, gone at 3.5.
        const float ring = 1.0f - smoothstep(1.5f, 3.5f, -df);
        c = mix(c, look.border, ring * 0.8f);
        c.a = cf;
        return mix(out, c, cf);
    });
    return img;
}

Image paint_slider_track(const UiLook& ui, int w, int h) {
    Image img(w, h);
    img.paint([&](float x, float y) {
        // The radius equals the half height after the inset, which makes both ends semicircles.
        const float d = sd_round_rect(centred(x, y, w, h), half(w, h, 0.5f), static_cast<float>(h) / 2.0f - 0.5f);
        Rgba c = ui.slider_track;
        // Inner shadow at the top makes the track look sunk.
        c = darken(c, 0.3f * (1.0f - smoothstep(0.0f, static_cast<float>(h) * 0.5f, y)));
        c.a *= coverage(d);
        return c;
    });
    return img;
}

Image paint_slider_fill(const UiLook& ui, int w, int h) {
    Image img(w, h);
    const float fh = static_cast<float>(h);
    img.paint([&](float x, float y) {
        const float d = sd_round_rect(centred(x, y, w, h), half(w, h, 0.5f), fh / 2.0f - 0.5f);
        // The gradient spans this image's width, so both end colours are reached however short the
        // fill is.
        Rgba c = mix(ui.slider_fill_start, ui.slider_fill_end, x / static_cast<float>(w));
        c = lighten(c, 0.35f * (1.0f - smoothstep(0.0f, fh * 0.5f, y)));
        c.a *= coverage(d);
        return c;
    });
    return img;
}

Image paint_knob(const UiLook& ui, int radius_px) {
    // The lower bound of 2 keeps the disc and the division by R valid for a zero or negative
    // radius.
    const int R = std::max(radius_px, 2);
    Image img(2 * R + 4, 2 * R + 4);
    const float c = static_cast<float>(R) + 2.0f;
    img.paint([&](float x, float y) {
        const Vec p{x - c, y - c};
        // The disc is one pixel smaller than R. With R = 10 the image is 24x24, the centre is at
        // 12 and the disc's radius is 9, leaving 3 pixels clear on each side.
        const float d = length(p) - static_cast<float>(R) + 1.0f;
        Rgba col = mix(ui.slider_knob, darken(ui.slider_knob, 0.18f), clamp01((p.y / static_cast<float>(R) + 1.0f) / 2.0f));
        col = darken(col, 0.25f * (1.0f - smoothstep(0.0f, 2.5f, -d)));
        col.a *= coverage(d);
        return col;
    });
    return img;
}

}  // namespace tx::desktop

namespace tx::desktop {

// The coin is placed by height alone, at the left end: at height 100 its centre is (50, 50) and
// its radius 42. A width below the height would cut it off.
Image paint_coin_pill(const UiLook& ui, int w, int h) {
    Image img(w, h);
    const float fh = static_cast<float>(h);
    img.paint([&](float x, float y) {
        const float d = sd_round_rect(centred(x, y, w, h), half(w, h, 0.5f), fh / 2.0f - 0.5f);
        Rgba out{0, 0, 0, 0};
        const float cov = coverage(d);
        if (cov > 0.0f) {
            // The heads-up card's colours, with its light rim.
            out = mix(ui.hud_top, ui.hud_bottom, y / fh);
            out = mix(out, ui.hud_border, (1.0f - smoothstep(2.0f, 4.0f, -d)) * ui.hud_border.a);
            // The larger alpha wins, so the rim stays visible on a more translucent card: fill 0.5
            // and border 0.8 give 0.8 at the edge and 0.5 from 4 pixels inwards.
            out.a = std::max(out.a, ui.hud_border.a * (1.0f - smoothstep(2.0f, 4.0f, -d))) * cov;
        }
        // The coin: gold disc with a rim and a shine.
        const Vec cc{fh / 2.0f, fh / 2.0f};
        const float r = fh * 0.42f;
        const Vec p{x - cc.x, y - cc.y};
        const float dc = length(p) - r;
        const float cc_cov = coverage(dc);
        if (cc_cov <= 0.0f) return out;
        Rgba coin = mix(Rgba{1.0f, 0.93f, 0.45f, 1}, Rgba{0.9f, 0.6f, 0.08f, 1}, clamp01((p.y / r + 1.0f) / 2.0f));
        // An engraved ring: fabs turns the disc's distance into a band. With r = 42 it runs 9.24
        // pixels inside the edge and is 4.2 wide.
        coin = mix(coin, Rgba{0.75f, 0.45f, 0.05f, 1}, coverage(std::fabs(dc + r * 0.22f) - r * 0.05f));
        coin = mix(coin, Rgba{1, 1, 1, 1}, 0.6f * coverage(length(p - Vec{-0.3f, -0.35f} * r) - r * 0.16f));
        coin.a = cc_cov;
        // Coverage is already the mix weight, so the coin goes in at alpha 1; otherwise its edge
        // would be faded twice.
        return mix(out, with_alpha(coin, 1.0f), cc_cov);
    });
    return img;
}

}  // namespace tx::desktop

namespace tx::desktop {


Image paint_hud_card(const UiLook& ui, int w, int h) {
    Image img(w, h);
    const float fh = static_cast<float>(h);
    // Corners follow the height, 32 pixels at height 100, and half the width caps them on a narrow
    // card.
    const float r = std::min(fh * 0.32f, static_cast<float>(w) / 2.0f);
    img.paint([&](float x, float y) {
        const float d = sd_round_rect(centred(x, y, w, h), half(w, h, 0.5f), r);
        const float cov = coverage(d);
        if (cov <= 0.0f) return Rgba{0, 0, 0, 0};
        Rgba c = mix(ui.hud_top, ui.hud_bottom, y / fh);
        // A soft sheen on the upper part, then a light rim.
        c = lighten(c, 0.12f * (1.0f - smoothstep(0.0f, fh * 0.5f, y)));
        const float rim = 1.0f - smoothstep(2.0f, 4.0f, -d);
        c = mix(c, ui.hud_border, rim * ui.hud_border.a);
        c.a = std::max(c.a, rim * ui.hud_border.a) * cov;
        return c;
    });
    return img;
}

Image paint_badge(const ButtonLook& look, int w, int h) {
    Image img(w, h);
    // The disc fits the shorter side and the rest stays transparent: 120x80 gives radius 39 and a
    // ring of 5.46.
    const float r = static_cast<float>(std::min(w, h)) / 2.0f - 1.0f;
    const float ring = std::max(2.0f, r * 0.14f);
    img.paint([&](float x, float y) {
        const Vec p = centred(x, y, w, h);
        const float d = length(p) - r;
        const float cov = coverage(d);
        if (cov <= 0.0f) return Rgba{0, 0, 0, 0};
        Rgba c = mix(look.top, look.bottom, clamp01((p.y / r + 1.0f) / 2.0f));
        // Gloss on the upper left, then the rim.
        c = mix(c, Rgba{1, 1, 1, 1}, 0.35f * coverage(length(p - Vec{-0.25f, -0.4f} * r) - r * 0.35f));
        // The rim is solid to one pixel short of the ring width and gone one pixel past it; at
        // 5.46 that is 4.46 and 6.46.
        c = mix(c, look.border, 1.0f - smoothstep(ring - 1.0f, ring + 1.0f, -d));
        // A thin edge in the badge's own darker colour holds the rim on light and dark grounds alike.
        c = mix(c, darken(look.bottom, 0.3f), 0.85f * (1.0f - smoothstep(0.8f, 2.2f, -d)));
        c.a = cov;
        return c;
    });
    return img;
}

Image paint_icon(const UiLook& ui, bool haptic, int w, int h) {
    Image img(w, h);
    const float s = static_cast<float>(std::min(w, h));
    img.paint([&](float x, float y) {
        // Dividing by the shorter side puts it between -0.5 and 0.5, so the shape numbers below
        // are fractions of the icon and the drawing scales with it.
        const Vec p = centred(x, y, w, h) * (1.0f / s);
        float d = 1e9f;
        if (haptic) {
            // A phone with shake lines either side.
            const float body = std::fabs(sd_round_rect(p, Vec{0.17f, 0.3f}, 0.07f)) - 0.035f;
            const float screen = sd_round_rect(p - Vec{0.0f, -0.02f}, Vec{0.09f, 0.19f}, 0.02f);
            d = std::min(body, screen + 0.5f);
            for (float side : {-1.0f, 1.0f}) {
                // The three strokes share their end points and join into one zigzag, 0.06 thick;
                // side mirrors it to the left and right.
                d = std::min(d, sd_segment(p, Vec{side * 0.3f, -0.16f}, Vec{side * 0.38f, -0.06f}) - 0.03f);
                d = std::min(d, sd_segment(p, Vec{side * 0.38f, -0.06f}, Vec{side * 0.3f, 0.04f}) - 0.03f);
                d = std::min(d, sd_segment(p, Vec{side * 0.3f, 0.04f}, Vec{side * 0.38f, 0.14f}) - 0.03f);
            }
        } else {
            // A speaker with two sound waves.
            const Vec q = p + Vec{0.12f, 0.0f};
            const float box = sd_round_rect(q - Vec{-0.12f, 0.0f}, Vec{0.07f, 0.1f}, 0.02f);
            // The cone: a trapezoid from the box out to the right.
            const float t = clamp01((q.x + 0.06f) / 0.2f);
            // The maximum of the distances keeps only what lies inside all the limits: x from
            // -0.06 to 0.14, with a half height growing from 0.1 to 0.24. Halfway, at x 0.04, t is
            // 0.5 and the half height 0.17.
            const float cone = std::max(std::max(-(q.x + 0.06f), q.x - 0.14f), std::fabs(q.y) - (0.1f + 0.14f * t));
            d = std::min(box, cone);
            for (float rr : {0.24f, 0.36f}) {
                const float arc = std::fabs(length(q - Vec{0.0f, 0.0f}) - rr) - 0.03f;
                const float wedge = std::fabs(q.y) - q.x * 0.9f;  // only to the right
                // The larger of ring and wedge cuts each full circle to an arc, about 42 degrees
                // above and below the axis.
                d = std::min(d, std::max(arc, wedge));
            }
        }
        // Back to pixels before coverage, so the edge is equally soft at every icon size.
        const float cov = coverage(d * s);
        Rgba c = ui.icon;
        c.a *= cov;
        return c;
    });
    return img;
}

}  // namespace tx::desktop
