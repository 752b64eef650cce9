// The 1080x1920 reference canvas fitted into a window of any size.
#pragma once

namespace tx::desktop {

inline constexpr float canvas_width = 1080.0f;
inline constexpr float canvas_height = 1920.0f;

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

// Where the canvas lands in the drawable, in drawable pixels. The canvas keeps its
// 9:16 shape; the rest of the drawable is letterbox.
struct Viewport {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    float scale = 0.0f;  // drawable pixels per canvas pixel
};

Viewport fit_canvas(int drawable_w, int drawable_h);

// Canvas pixels (origin top-left, y down) to drawable pixels and back.
Point canvas_to_drawable(const Viewport& vp, Point canvas);
Point drawable_to_canvas(const Viewport& vp, Point drawable);

// Window coordinates (points) to drawable pixels: on a high-density display the
// drawable has more pixels than the window has points.
Point window_to_drawable(Point window, int window_w, int window_h, int drawable_w, int drawable_h);

}  // namespace tx::desktop
