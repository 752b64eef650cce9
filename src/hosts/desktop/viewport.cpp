/*
 * Converts positions between window points, drawable pixels and the reference canvas. fit_canvas
 * picks the canvas rectangle, and the two canvas functions scale and shift by it in opposite
 * directions. Nothing is stored here, so a Viewport must be fitted again when the drawable changes
 * size.
 */
#include "hosts/desktop/viewport.h"

#include <algorithm>
#include <cmath>

namespace tx::desktop {

Viewport fit_canvas(int drawable_w, int drawable_h) {
    Viewport vp;
    if (drawable_w <= 0 || drawable_h <= 0) return vp;
    const float sx = static_cast<float>(drawable_w) / canvas_width;
    const float sy = static_cast<float>(drawable_h) / canvas_height;
    // The smaller scale lets both sides fit: 800x960 gives 0.74 and 0.5, so the canvas is 540x960
    // at x 130, y 0.
    const float s = std::min(sx, sy);
    // Round the size, never past the drawable, and centre it; an odd remainder
    // puts the extra pixel on the right or bottom bar.
    vp.w = std::clamp(static_cast<int>(std::lround(canvas_width * s)), 1, drawable_w);
    vp.h = std::clamp(static_cast<int>(std::lround(canvas_height * s)), 1, drawable_h);
    vp.x = (drawable_w - vp.w) / 2;
    vp.y = (drawable_h - vp.h) / 2;
    vp.scale = static_cast<float>(vp.h) / canvas_height;
    return vp;
}

Point canvas_to_drawable(const Viewport& vp, Point canvas) {
    const float sx = static_cast<float>(vp.w) / canvas_width;
    const float sy = static_cast<float>(vp.h) / canvas_height;
    return {static_cast<float>(vp.x) + canvas.x * sx, static_cast<float>(vp.y) + canvas.y * sy};
}

// Positions on the letterbox are not clamped: in that 800x960 case x 100 becomes -60. An empty
// viewport gives the origin instead of a division by zero.
Point drawable_to_canvas(const Viewport& vp, Point drawable) {
    if (vp.w <= 0 || vp.h <= 0) return {};
    const float sx = canvas_width / static_cast<float>(vp.w);
    const float sy = canvas_height / static_cast<float>(vp.h);
    return {(drawable.x - static_cast<float>(vp.x)) * sx, (drawable.y - static_cast<float>(vp.y)) * sy};
}

Point window_to_drawable(Point window, int window_w, int window_h, int drawable_w, int drawable_h) {
    const float fx = window_w > 0 ? static_cast<float>(drawable_w) / static_cast<float>(window_w) : 1.0f;
    const float fy = window_h > 0 ? static_cast<float>(drawable_h) / static_cast<float>(window_h) : 1.0f;
    return {window.x * fx, window.y * fy};
}

}  // namespace tx::desktop
