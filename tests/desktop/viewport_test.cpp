/*
 * Checks the geometry between window, drawable and canvas: how the canvas is fitted and centred
 * with bars, and how points map from one space to another. A window point is first scaled to
 * drawable pixels, then turned into canvas pixels through the viewport that fit_canvas() returns.
 * The size flag's parser is tested here as well.
 */
#include <gtest/gtest.h>

#include "hosts/desktop/desktop.h"
#include "hosts/desktop/viewport.h"

using namespace tx::desktop;

struct FitCase {
    int w, h;
    Viewport expect;
};

TEST(Viewport, FitsTheCanvasCentredWithLetterbox) {
    // The free side is rounded to whole pixels and the spare is halved downwards. For 1000x1000
    // the width is 562.5, taken as 563, and the 437 spare columns give x = 218. For 543x960 the 3
    // spare columns give x = 1.
    const FitCase cases[] = {
        {540, 960, {0, 0, 540, 960, 0.5f}},       // exact 9:16
        {1080, 1920, {0, 0, 1080, 1920, 1.0f}},   // reference size, high density
        {541, 960, {0, 0, 540, 960, 0.5f}},       // one spare column: right bar only
        {543, 960, {1, 0, 540, 960, 0.5f}},       // odd spare: the extra pixel on the right
        {540, 1001, {0, 20, 540, 960, 0.5f}},     // taller: bars top and bottom
        {1000, 1000, {218, 0, 563, 1000, 1000.0f / 1920.0f}},  // square: bars at the sides
        {1920, 1080, {656, 0, 608, 1080, 1080.0f / 1920.0f}},  // landscape
    };
    for (const FitCase& c : cases) {
        const Viewport v = fit_canvas(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(v.x, c.expect.x);
        EXPECT_EQ(v.y, c.expect.y);
        EXPECT_EQ(v.w, c.expect.w);
        EXPECT_EQ(v.h, c.expect.h);
        EXPECT_NEAR(v.scale, c.expect.scale, 1e-4f);
        // Rounding a side up must not push the viewport past the drawable.
        EXPECT_LE(v.x + v.w, c.w);
        EXPECT_LE(v.y + v.h, c.h);
    }
}

TEST(Viewport, EmptyDrawableGivesEmptyViewport) {
    const Viewport v = fit_canvas(0, 700);
    EXPECT_EQ(v.w, 0);
    // With no width there is no scale to divide by, so the mapping has to give zero rather than
    // infinity.
    EXPECT_EQ(drawable_to_canvas(v, {10, 10}).x, 0.0f);
}

TEST(Viewport, CanvasAndDrawableMapBothWays) {
    const Viewport v = fit_canvas(1000, 1000);
    // Canvas corners land on the viewport's corners.
    const Point tl = canvas_to_drawable(v, {0, 0});
    const Point br = canvas_to_drawable(v, {canvas_width, canvas_height});
    EXPECT_FLOAT_EQ(tl.x, 218.0f);
    EXPECT_FLOAT_EQ(tl.y, 0.0f);
    // The right edge is the rounded width's, 781. Using the bare scale would give 218 + 562.5 =
    // 780.5 and miss the viewport's corner.
    EXPECT_FLOAT_EQ(br.x, 218.0f + 563.0f);
    EXPECT_FLOAT_EQ(br.y, 1000.0f);
    for (const Point p : {Point{0, 0}, Point{540, 960}, Point{1079, 3}, Point{12.5f, 1919}}) {
        const Point back = drawable_to_canvas(v, canvas_to_drawable(v, p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    // A point in the letterbox lies outside the canvas.
    EXPECT_LT(drawable_to_canvas(v, {100, 500}).x, 0.0f);
}

TEST(Viewport, HighDensityWindowPointsScaleToDrawablePixels) {
    // A 540x960 window on a 2x display has a 1080x1920 drawable.
    const Point d = window_to_drawable({270, 480}, 540, 960, 1080, 1920);
    // Points double on this display: 270 * 1080 / 540 = 540. The viewport there has scale 1, so
    // the canvas point is the same.
    EXPECT_FLOAT_EQ(d.x, 540.0f);
    EXPECT_FLOAT_EQ(d.y, 960.0f);
    const Point c = drawable_to_canvas(fit_canvas(1080, 1920), d);
    EXPECT_FLOAT_EQ(c.x, 540.0f);
    EXPECT_FLOAT_EQ(c.y, 960.0f);
}

TEST(Viewport, WindowSizeFlagTakesTwoSaneSizesOnly) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    // 12x5 and 99999x960 are well formed but out of range; the other refused texts are malformed.
    const Case cases[] = {{"540x960", true, 540, 960}, {"1080x1920", true, 1080, 1920}, {"12x5", false, 0, 0}, {"540x", false, 0, 0},
                          {"x960", false, 0, 0},       {"540*960", false, 0, 0},       {"540x960x2", false, 0, 0}, {"99999x960", false, 0, 0}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(parse_window_size(c.text, w, h), c.ok) << c.text;
        // The sizes are compared only after success, so nothing is promised about them when the
        // text is refused.
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}
