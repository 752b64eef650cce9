// The running game as the window's stage: touches go into the runtime's input
// and its user-interface model, frames advance the engine and the services,
// and the scene's render-side components become a Frame.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "hosts/desktop/art_data.h"
#include "hosts/desktop/stage.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tx::rt {
class World;
}

namespace tx::desktop {

// Canvas pixels of the host (origin top-left, y down) and of the runtime
// (origin bottom-left, y up).
Vec2 host_to_runtime_canvas(Point p);
Point runtime_to_host_canvas(Vec2 p);

// Where the close control of an advertisement overlay sits, in host canvas pixels.
struct CanvasRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};
CanvasRect ad_close_rect();

class RuntimeStage final : public Stage {
public:
    explicit RuntimeStage(const ArtData& art);
    ~RuntimeStage() override;
    RuntimeStage(const RuntimeStage&) = delete;
    RuntimeStage& operator=(const RuntimeStage&) = delete;

    // Scene loads make the new scene's textures while the bar fills.
    void use_art(SpriteCache& sprites, const Viewport& shown) override;

    void input(std::span<const TouchSample> touches, Point pointer, bool has_pointer) override;
    void advance(double dt) override;
    void collect(Frame& out) override;
    void focus(bool focused) override;
    void pause(bool paused) override;
    bool quit_requested() const override;
    int target_frame_rate() const override;
    void drain_sounds(std::vector<SoundRequest>& out) override;
    void drain_rumbles(std::vector<Rumble>& out) override;

private:
    struct Motion {
        Vec3 prev;  // after the physics step before the last one
        Vec3 step;  // after the last physics step
        float prev_rot = 0.0f;
        float step_rot = 0.0f;
        bool seen = false;  // met in this frame's pass
    };

    void forget_scene(const rt::World& now);
    void press_buttons();
    void remember_motion(int steps);
    bool drawn_transform(Handle h, Vec3& pos, float& rot) const;
    void collect_world(Frame& out);
    void collect_ui(Frame& out);
    void collect_ads(Frame& out);

    const ArtData& art_;
    std::vector<tx::Touch> touches_;
    Point pointer_;
    bool has_pointer_ = false;
    // The button a touch went down on, and whether that touch is still over it.
    Ref<Button> held_;
    int held_touch_ = -1;
    bool held_over_ = false;
    std::vector<Ref<Button>> to_press_;
    bool close_ad_ = false;
    // Drawing one physics step behind, between the last two steps.
    std::map<std::uint64_t, Motion> motion_;
    double accumulator_ = 0.0;
    float alpha_ = 1.0f;
    const void* world_seen_ = nullptr;
    bool load_hook_set_ = false;
};

}  // namespace tx::desktop
