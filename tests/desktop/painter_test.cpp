// Draws small known frames onto a surface with SDL's software renderer and
// checks the picture: where the label's pixels fall, where the aiming line runs,
// where the letterbox is.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <memory>

#include "hosts/desktop/art_data.h"
#include "hosts/desktop/desktop.h"
#include "hosts/desktop/painter.h"
#include "hosts/desktop/sprites.h"
#include "hosts/desktop/text.h"

using namespace tx::desktop;

namespace {

// Colour channels as read from the surface, each from 0 to 255.
struct Pixel {
    int r, g, b, a;
};

// An off-screen picture with the whole drawing chain behind it: draw() paints a frame and at()
// reads the result back. It owns the surface and renderer as raw pointers, and the caches and
// painter are built on top of them.
class Canvas {
public:
    Canvas(int w, int h) {
        // SDL_ttf has to be running before the text cache opens its fonts.
        TTF_Init();
        art_ = load_art_from(TUMBRELIX_SOURCE_DATA);
        // This format stores the bytes as red, green, blue, alpha on any machine, which is the
        // order at() relies on.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        // The software renderer draws straight into the surface's memory, so no window or display
        // is needed.
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        text_ = std::make_unique<TextCache>();
        text_->open(find_font(TUMBRELIX_SOURCE_DATA, art_->font_file), find_font(TUMBRELIX_SOURCE_DATA, art_->font_file_plain));
        sprites_ = std::make_unique<SpriteCache>(renderer_, *art_, *text_);
        painter_ = std::make_unique<Painter>(renderer_, *sprites_, *text_);
    }
    ~Canvas() {
        // Takes things down in the reverse of the order they were built. The textures have to go
        // before their renderer, and the fonts before TTF_Quit.
        painter_.reset();
        sprites_.reset();
        text_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
        TTF_Quit();
    }
    // A copy would destroy the same surface and renderer a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Viewport draw(const Frame& f) {
        const Viewport vp = fit_canvas(surface_->w, surface_->h);
        // The density depends on both the viewport and the camera, so it is set again for each
        // frame, before anything is painted.
        sprites_->set_density(pixels_per_unit(vp, f.camera));
        painter_->paint(f, vp);
        // SDL may hold drawing commands back in a batch. Presenting carries them out, so at() sees
        // the finished picture.
        SDL_RenderPresent(renderer_);
        return vp;
    }

    // The pitch is the length of a row in bytes and may include padding, so it is used instead of
    // 4 * w. With a pitch of 2160, pixel (2, 1) starts at byte 2160 + 8 = 2168. The point has to
    // lie inside the surface, as there is no range check.
    Pixel at(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }
    int w() const { return surface_->w; }
    int h() const { return surface_->h; }
    const ArtData& art() const { return *art_; }

private:
    std::shared_ptr<const ArtData> art_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<SpriteCache> sprites_;
    std::unique_ptr<Painter> painter_;
};

Frame dark_frame() {
    Frame f;
    f.draw_background = false;  // the letterbox colour everywhere: dark and plain
    // The camera size is half the visible height, so 10 shows 20 units.
    f.camera = {{0, 0}, 10.0f};
    return f;
}

// As a ball object has it: the unit shape scaled by the ball's radius.
WorldItem ball(Vec at, int skin, int id, float radius) {
    WorldItem it;
    it.kind = WorldKind::sprite;
    it.sprite = "balls/" + std::to_string(skin) + "/" + std::to_string(id);
    it.pos = at;
    it.scale = {radius, radius};
    return it;
}

// The outline is black, so green() picks out the fill of a green label and leaves its outline out.
WorldItem label(Vec at, const char* text, Rgba color, float height, float max_width) {
    WorldItem it;
    it.kind = WorldKind::label;
    it.text = text;
    it.pos = at;
    it.order = 1;
    it.tint = color;
    it.outline = {0, 0, 0, 1};
    it.text_height = height;
    it.max_width = max_width;
    return it;
}

// The offset is counted in whole repeats of the dash texture. At 48 pixels per unit the width of
// 0.15 comes to about 7 pixels.
WorldItem line(Vec a, Vec b, float offset) {
    WorldItem it;
    it.kind = WorldKind::line;
    it.points = {a, b};
    it.width = 0.15f;
    it.texture_offset = offset;
    it.tint = {1, 1, 1, 1};
    return it;
}

// The limits are strict enough to drop most softened edge pixels, so counts and averages rest on
// the solid part of the letters.
bool green(Pixel p) { return p.g > 180 && p.r < 90 && p.b < 90; }
int brightness(Pixel p) { return (p.r + p.g + p.b) / 3; }

}  // namespace

TEST(Painter, BallLabelsStayInsideTheirBallFromShortestToLongest) {
    // 540x960 and a camera 20 units high: 48 pixels per world unit.
    Canvas c(540, 960);
    for (const char* text : {"2", "64", "2048QDI"}) {
        for (int skin : {0, 6}) {  // a circle and the narrowest polygon
            SCOPED_TRACE(std::string(text) + " on skin " + std::to_string(skin));
            Frame f = dark_frame();
            // "2048QDI" is put on the ball of id 5, which is smaller than the one for 2048, so the
            // longest text gets a harder fit than in play.
            const int id = std::string(text) == "2" ? 0 : 5;
            const float r = c.art().radius[static_cast<std::size_t>(id)];
            const float inner = c.art().skins[static_cast<std::size_t>(skin)].inner_radius();
            f.world.push_back(ball({1.0f, 2.0f}, skin, id, r));
            // The inner circle is 2 * r * inner wide and the text may fill 85 percent of it. With
            // r = 1 and inner = 0.8 that is 1.36 of 1.6 units.
            f.world.push_back(label({1.0f, 2.0f}, text, {0, 1, 0, 1}, r * 0.8f, 1.7f * r * inner));
            c.draw(f);
            // The ball's centre in pixels: (270 + 48, 480 - 96).
            const float cx = 318.0f, cy = 384.0f, rpx = r * 48.0f;
            int count = 0;
            double sx = 0, sy = 0;
            for (int y = 0; y < c.h(); ++y) {
                for (int x = 0; x < c.w(); ++x) {
                    if (!green(c.at(x, y))) continue;
                    ++count;
                    sx += x;
                    sy += y;
                    // Adding 0.5 measures from the middle of the pixel, not its corner.
                    EXPECT_LT(std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy), rpx) << "label pixel outside the ball at " << x << "," << y;
                }
            }
            // This has to stop the test when nothing was drawn, because the averages below divide
            // by count.
            ASSERT_GT(count, 12) << "label not drawn";
            EXPECT_NEAR(sx / count, cx, 3.0);
            EXPECT_NEAR(sy / count, cy, 4.0);
        }
    }
}

TEST(Painter, AimingLineRunsFromTheBallToTheHitPointOnly) {
    Canvas c(540, 960);
    Frame f = dark_frame();
    f.world.push_back(line({-2.0f, 6.0f}, {-2.0f, -4.0f}, 0.0f));
    c.draw(f);
    // World x = -2 is pixel column 270 - 96 = 174; y from 6 to -4 is rows 192 .. 672.
    int lit = 0, samples = 0;
    // Keeps 4 rows away from both ends. That makes 236 samples, so the limits below are more than
    // 94 and fewer than 188 lit rows.
    for (int y = 196; y < 668; y += 2) {
        ++samples;
        if (brightness(c.at(174, y)) > 150) ++lit;
        // Twelve pixels to the side is well clear of the line, which reaches less than 4 pixels
        // from its centre.
        EXPECT_LT(brightness(c.at(174 + 12, y)), 60) << "line too wide at row " << y;
    }
    // Dashes cover a little over half of the line.
    EXPECT_GT(lit, samples * 4 / 10);
    EXPECT_LT(lit, samples * 8 / 10);
    // The gaps of 8 rows here and 6 rows below leave room for soft ends.
    for (int y = 680; y < 760; ++y) EXPECT_LT(brightness(c.at(174, y)), 60) << "line past its end at row " << y;
    for (int y = 100; y < 186; ++y) EXPECT_LT(brightness(c.at(174, y)), 60) << "line before its start at row " << y;
}

TEST(Painter, LineTextureScrollsWithItsOffset) {
    // Each call builds its own canvas, so no pixels or cached textures from one offset can affect
    // the next.
    const auto profile = [](float offset) {
        Canvas c(540, 960);
        Frame f = dark_frame();
        f.world.push_back(line({0.0f, 5.0f}, {0.0f, -5.0f}, offset));
        c.draw(f);
        std::vector<bool> lit;
        // The line covers rows 240 to 720, so this range of 440 rows stays clear of both ends.
        for (int y = 260; y < 700; ++y) lit.push_back(brightness(c.at(270, y)) > 150);
        return lit;
    };
    const auto at0 = profile(0.0f);
    EXPECT_EQ(at0, profile(1.0f)) << "one whole repeat looks the same";
    EXPECT_EQ(at0, profile(7.0f));
    EXPECT_NE(at0, profile(0.5f)) << "half a repeat moves the dashes";
    // A quarter repeat later the dashes stand a quarter repeat (0.55 / 4 units = 6.6 px)
    // nearer the line's start.
    const auto quarter = profile(0.25f);
    int agree = 0;
    // A shift of 6.6 pixels falls between two rows, so a match at either 6 or 7 counts. Ending at
    // i + 7 keeps both reads in range: 433 rows are compared and more than 411 have to agree.
    for (std::size_t i = 0; i + 7 < at0.size(); ++i) agree += at0[i + 6] == quarter[i] || at0[i + 7] == quarter[i];
    EXPECT_GT(agree, static_cast<int>(at0.size() - 7) * 95 / 100);
}

TEST(Painter, OddWindowSizesLetterboxTheCanvas) {
    struct Case {
        int w, h;
    };
    // The first and last sizes are wider than 9:16 and get bars at the sides; 540x1003 is taller
    // and gets them above and below.
    for (const Case k : {Case{601, 900}, Case{540, 1003}, Case{777, 777}}) {
        SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h));
        Canvas c(k.w, k.h);
        // The background is left on here, unlike in dark_frame(), because the sky has to differ
        // from the bars.
        Frame f;
        f.camera = {{0, 0}, 10.0f};
        const Viewport vp = c.draw(f);
        const Rgba lb = c.art().ui.letterbox;
        const auto is_letterbox = [&](Pixel p) {
            // One step of tolerance per channel allows for rounding when the colour becomes bytes.
            return std::abs(p.r - static_cast<int>(std::lround(lb.r * 255))) <= 1 && std::abs(p.g - static_cast<int>(std::lround(lb.g * 255))) <= 1 &&
                   std::abs(p.b - static_cast<int>(std::lround(lb.b * 255))) <= 1;
        };
        // Bars outside the viewport, sky inside it, right up to its edges.
        for (int y = 0; y < k.h; y += 7) {
            if (vp.x > 0) {
                EXPECT_TRUE(is_letterbox(c.at(vp.x - 1, y)));
                EXPECT_TRUE(is_letterbox(c.at(0, y)));
            }
            // The column at vp.x + vp.w is the first one past the viewport. Without this guard it
            // could lie outside the surface.
            if (vp.x + vp.w < k.w) {
                EXPECT_TRUE(is_letterbox(c.at(vp.x + vp.w, y)));
            }
        }
        for (int x = 0; x < k.w; x += 7) {
            if (vp.y > 0) {
                EXPECT_TRUE(is_letterbox(c.at(x, vp.y - 1)));
            }
            if (vp.y + vp.h < k.h) {
                EXPECT_TRUE(is_letterbox(c.at(x, vp.y + vp.h)));
            }
        }
        for (const Point p : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}}) {
            // Uses w - 1 so that the fraction 1 lands on the last column inside the viewport, not
            // on the first one after it.
            const int x = vp.x + static_cast<int>(p.x * static_cast<float>(vp.w - 1));
            const int y = vp.y + static_cast<int>(p.y * static_cast<float>(vp.h - 1));
            EXPECT_FALSE(is_letterbox(c.at(x, y))) << "viewport corner " << x << "," << y;
        }
        // The viewport is measured in whole pixels, so its ratio can only come close to 9:16.
        EXPECT_NEAR(static_cast<double>(vp.w) / vp.h, 9.0 / 16.0, 0.01);
    }
}

TEST(Painter, ButtonsShowTheirThreeLooks) {
    Canvas c(540, 960);
    Frame f = dark_frame();
    for (int state = 0; state < 3; ++state) {
        UiItem b;
        b.kind = UiKind::button;
        b.x = 100;
        // The three buttons start at canvas rows 200, 500 and 800, which puts the sampled points
        // at pixel rows 125, 275 and 425.
        b.y = 200.0f + 300.0f * static_cast<float>(state);
        b.w = 600;
        b.h = 160;
        b.state = state;
        f.ui.push_back(b);
    }
    c.draw(f);
    // Canvas (400, y + 50) is pixel (200, (y + 50) / 2): the upper face of each button.
    const Pixel normal = c.at(200, 125), pressed = c.at(200, 275), disabled = c.at(200, 425);
    EXPECT_GT(normal.g, normal.r + 40) << "normal is green";
    EXPECT_LT(brightness(pressed), brightness(normal)) << "pressed is darker";
    // In a grey the three channels are nearly equal, so their differences add up to little.
    EXPECT_LT(std::abs(disabled.r - disabled.g) + std::abs(disabled.g - disabled.b), 40) << "disabled is grey";
}

TEST(Painter, UnknownSpriteDrawsAPlainBlockInsteadOfNothing) {
    Canvas c(540, 960);
    Frame f = dark_frame();
    WorldItem it;
    it.sprite = "no/such/sprite";
    it.size = {2, 2};
    it.tint = {1, 0, 0, 1};
    f.world.push_back(it);
    c.draw(f);
    // The middle of the surface shows the world's origin, and the block of 2 by 2 units covers 96
    // pixels each way around it.
    const Pixel p = c.at(270, 480);
    EXPECT_GT(p.r, 200);
    EXPECT_LT(p.g, 40);
}
