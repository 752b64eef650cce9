/*
 * Stands between the host's loop and the running game: it feeds touches in, advances the engine
 * and turns the live scene into a Frame to draw. Each round input() stores the touches, advance()
 * resolves buttons, runs the engine and records body poses, and collect() reads the scene using
 * those poses. Sounds and rumbles are drained separately from the engine's queues. Pose history,
 * step accumulator and held button belong to one world and are dropped when the engine's world
 * changes. Canvas positions flip vertically on the way in and out, since the host counts y
 * downwards and the runtime upwards.
 */
#include "hosts/desktop/runtime_stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "hosts/desktop/preload.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/time.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/media.h"
#include "runtime/services/services.h"
#include "runtime/world.h"

namespace tx::desktop {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// The generation is part of the key, so a new object that reuses an old index does not inherit the
// old one's motion.
std::uint64_t handle_key(Handle h) { return (static_cast<std::uint64_t>(h.generation) << 32) | h.index; }

Rgba rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// Rotation the short way round, in degrees.
float lerp_angle(float a, float b, float t) {
    // From 350 to 10 the raw difference is -340, which becomes +20; halfway is 360. The result may
    // leave 0..360.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return a + d * t;
}

template <class T>
T* as(const ComponentRef& c) {
    // Checked before the dereference, since a component may have been destroyed while a reference
    // to it remains.
    if (!alive(c)) return nullptr;
    return dynamic_cast<T*>(&*c);
}

template <class T>
T* first(ObjectRef o) {
    // Disabled components are found too; callers that care test enabled() themselves.
    for (const ComponentRef& c : o.components()) {
        if (T* t = as<T>(c)) return t;
    }
    return nullptr;
}

// Which ball skin a sprite name shows, if it is a ball ("balls/<skin>/<id>").
int ball_skin_of(const std::string& sprite) {
    if (!sprite.starts_with("balls/")) return -1;
    const std::size_t slash = sprite.find('/', 6);
    if (slash == std::string::npos) return -1;
    int skin = 0;
    // "balls/11/8" reads the digits between the slashes and gives 11. A non-digit, or a number
    // past the last skin, means it is not a ball, which keeps the result usable as an index into
    // the art's skins.
    for (std::size_t i = 6; i < slash; ++i) {
        if (sprite[i] < '0' || sprite[i] > '9') return -1;
        skin = skin * 10 + (sprite[i] - '0');
    }
    return skin < ball_skin_count ? skin : -1;
}

float hash(int a, int b) {
    // Unsigned mixing of both numbers, so the same spark gets the same value in every frame. The
    // result covers 0..1, both ends included.
    auto h = static_cast<std::uint32_t>(a) * 2654435761u ^ (static_cast<std::uint32_t>(b) + 0x9e3779b9u) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

}  // namespace

// The flip is its own inverse, so the function below has the same formula.
Vec2 host_to_runtime_canvas(Point p) { return {p.x, canvas_height - p.y}; }
Point runtime_to_host_canvas(Vec2 p) { return {p.x, canvas_height - p.y}; }

// In host canvas coordinates. Both the touch test in input() and the drawn button in collect_ads()
// use this rectangle, so they cannot drift apart.
CanvasRect ad_close_rect() { return {850, 250, 120, 120}; }

RuntimeStage::RuntimeStage(const ArtData& art) : art_(art) {}

RuntimeStage::~RuntimeStage() {
    // The hook holds references to the cache and viewport passed to use_art(), so it must not stay
    // on the engine after the stage is gone.
    if (load_hook_set_) rt::engine().set_load_hook({});
}

void RuntimeStage::use_art(SpriteCache& sprites, const Viewport& shown) {
    // Captured by reference: a load that starts later sees the viewport as it is then. Both
    // objects must live as long as the hook.
    rt::engine().set_load_hook([&sprites, &shown](const rt::LoadPlan& plan) { return art_load_items(plan, sprites, shown); });
    load_hook_set_ = true;
}

void RuntimeStage::input(std::span<const TouchSample> touches, Point pointer, bool has_pointer) {
    // The list is replaced on each call, so a touch is seen by the game once per report.
    touches_.clear();
    pointer_ = pointer;
    has_pointer_ = has_pointer;
    const bool overlay = services::ads().overlay().has_value();
    for (const TouchSample& t : touches) {
        tx::Touch out;
        out.id = t.id;
        out.position = host_to_runtime_canvas(t.position);
        // A movement has no origin to flip about, so its y is just negated.
        out.delta = {t.delta.x, -t.delta.y};
        switch (t.phase) {
            case TouchPhase::began: out.phase = tx::TouchPhase::began; break;
            case TouchPhase::moved: out.phase = tx::TouchPhase::moved; break;
            case TouchPhase::stationary: out.phase = tx::TouchPhase::stationary; break;
            case TouchPhase::ended:
            // Canceled arrives as ended, so press_buttons() lets go of a held button instead of
            // keeping it.
            case TouchPhase::canceled: out.phase = tx::TouchPhase::ended; break;
        }
        if (overlay) {
            // An advertisement covers the game: touches reach only its close control.
            if (out.phase == tx::TouchPhase::began && ad_close_rect().contains(t.position)) close_ad_ = true;
            continue;
        }
        touches_.push_back(out);
    }
}

void RuntimeStage::press_buttons() {
    rt::Engine& e = rt::engine();
    if (!e.has_world()) return;
    // Controls under the pointer take the press: the topmost control's button (or
    // the button it belongs to) is held while the touch stays down, and pressed
    // when the touch ends over it.
    const auto button_at = [](Vec2 p) -> Ref<Button> {
        const std::vector<Ref<UiElement>> hits = controls_at(p);
        if (hits.empty()) return {};
        // Just the front control is considered, then its ancestors: a label on a button finds the
        // button, while a plain picture lying over a button blocks it.
        for (ObjectRef o = hits.front().object(); alive(o); o = o.parent()) {
            const Ref<Button> b = o.get<Button>();
            if (alive(b)) return b;
        }
        return {};
    };
    for (const tx::Touch& t : touches_) {
        // One touch holds at a time; other touches that begin meanwhile are left out of button
        // handling.
        if (t.phase == tx::TouchPhase::began && held_touch_ < 0) {
            const Ref<Button> b = button_at(t.position);
            if (alive(b) && b->interactable && b->active_and_enabled()) {
                held_ = b;
                held_touch_ = t.id;
                held_over_ = true;
            }
        } else if (t.id == held_touch_) {
            const Ref<Button> b = button_at(t.position);
            // Tracked on each report, so sliding off the button releases its pressed look and
            // sliding back restores it.
            held_over_ = alive(held_) && alive(b) && b == held_;
            if (t.phase == tx::TouchPhase::ended) {
                // Queued rather than pressed here; advance() presses once the engine has this
                // frame's input.
                if (held_over_) to_press_.push_back(held_);
                held_ = {};
                held_touch_ = -1;
                held_over_ = false;
            }
        }
    }
    // The held button may have been destroyed during play. Freeing the touch id lets the next
    // touch take a button.
    if (!alive(held_)) {
        held_touch_ = -1;
        held_over_ = false;
    }
}

// A new scene: nothing of the old one's motion or held button carries over.
void RuntimeStage::forget_scene(const rt::World& now) {
    world_seen_ = &now;
    motion_.clear();
    accumulator_ = 0.0;
    held_ = {};
    held_touch_ = -1;
}

void RuntimeStage::advance(double dt) {
    rt::Engine& e = rt::engine();
    if (!e.has_world()) return;
    // Catches a world that was replaced outside this function, before old poses or a held button
    // are used with it.
    if (world_seen_ != &e.world()) forget_scene(e.world());
    if (close_ad_) {
        close_ad_ = false;
        // Just the timed presenter has a close control to press; with another presenter the
        // request is simply dropped.
        if (auto* timed = dynamic_cast<services::TimedAdPresenter*>(&services::ads().presenter())) timed->press_close();
    }
    press_buttons();
    // Touches and pointer go in before the presses, so code run by a button already sees this
    // frame's input.
    e.input().set_touches(touches_);
    if (has_pointer_) e.input().set_pointer(host_to_runtime_canvas(pointer_));
    for (const Ref<Button>& b : to_press_) {
        // An earlier press in the queue may have destroyed this button.
        if (alive(b)) b->press();
    }
    to_press_.clear();

    // Kept as a bare address for comparison and never read through, since the frame may destroy
    // the world it points to.
    const void* before = &e.world();
    e.frame(dt);
    services::update(dt);
    if (&e.world() != before) {
        // With the history emptied, the new scene's first picture uses the objects' own positions.
        forget_scene(e.world());
        return;
    }
    // Mirror the engine's step accumulator to know how far into the next step we are.
    const int steps = e.physics_steps_last_frame();
    // The floor keeps the division below defined if the step length is zero.
    const double fixed = std::max(1e-6, static_cast<double>(fixed_delta_time()));
    accumulator_ += dt;
    // With a step of 0.02, a frame of 0.05 that ran 2 steps leaves 0.01, so alpha_ is 0.5. A frame
    // that hit the step limit, or a negative remainder, starts again from 0 so the error does not
    // carry on.
    accumulator_ -= steps * fixed;
    if (steps >= e.project().max_physics_steps || accumulator_ < 0.0) accumulator_ = 0.0;
    alpha_ = static_cast<float>(std::clamp(accumulator_ / fixed, 0.0, 1.0));
    remember_motion(steps);
}

void RuntimeStage::remember_motion(int steps) {
    rt::World& w = rt::engine().world();
    for (Handle h : w.objects_in_order()) {
        const ObjectRef o(h);
        if (!alive(o) || !o.active_in_hierarchy()) continue;
        const Ref<Rigidbody2D> body = o.get<Rigidbody2D>();
        // Static bodies are not moved by the simulation, so they need no easing.
        if (!alive(body) || body->body_type() == BodyType::static_body) continue;
        const std::uint64_t k = handle_key(h);
        const Vec3 p = o.position();
        const float r = o.rotation();
        auto it = motion_.find(k);
        if (it == motion_.end()) {
            // A body met for the first time gets two equal poses, so it appears in place instead
            // of sliding in.
            motion_[k] = Motion{p, p, r, r, true};
            continue;
        }
        Motion& m = it->second;
        m.seen = true;
        if (steps > 0) {
            // The former pose becomes the start of the easing and the present one its end. After
            // several steps in one frame the pair spans all of them.
            m.prev = m.step;
            m.prev_rot = m.step_rot;
            m.step = p;
            m.step_rot = r;
        } else if (!(p == m.step)) {
            // Moved by the game between steps (dragged, placed): no easing into it.
            m = Motion{p, p, r, r, true};
        }
    }
    // Bodies not met this frame are gone; the others start the next frame unmet.
    for (auto it = motion_.begin(); it != motion_.end();) {
        // A body that was hidden is dropped too, so when it returns it starts from its new place.
        if (!it->second.seen) {
            it = motion_.erase(it);
            continue;
        }
        it->second.seen = false;
        ++it;
    }
}

bool RuntimeStage::drawn_transform(Handle h, Vec3& pos, float& rot) const {
    const auto it = motion_.find(handle_key(h));
    if (it == motion_.end()) return false;
    const Motion& m = it->second;
    const ObjectRef o(h);
    // If the object has moved since its pose was recorded, the history no longer describes it and
    // it is drawn where it is. The caller must pass a live object.
    if (!(o.position() == m.step)) return false;
    // Drawing trails the simulation by up to one step in return for even motion: from 1.0 to 1.2
    // at alpha_ 0.5 the body is drawn at 1.1.
    pos = lerp(m.prev, m.step, alpha_);
    rot = lerp_angle(m.prev_rot, m.step_rot, alpha_);
    return true;
}

void RuntimeStage::focus(bool focused) {
    if (rt::engine().has_world()) rt::engine().focus(focused);
}

void RuntimeStage::pause(bool paused) {
    if (rt::engine().has_world()) rt::engine().pause(paused);
}

bool RuntimeStage::quit_requested() const { return rt::engine().quit_requested(); }

int RuntimeStage::target_frame_rate() const {
    const int fps = tx::target_frame_rate();
    // Zero or a negative rate means the game has set none, and 60 is used.
    return fps > 0 ? fps : 60;
}

void RuntimeStage::drain_sounds(std::vector<SoundRequest>& out) {
    for (const rt::SoundEvent& s : rt::media().sounds) {
        // Stop events are not passed on, but they are cleared with the rest so the queue cannot
        // grow.
        if (!s.stop) out.push_back({s.clip, s.volume});
    }
    rt::media().sounds.clear();
}

void RuntimeStage::drain_rumbles(std::vector<Rumble>& out) {
    for (const rt::HapticEvent& h : rt::media().haptics) {
        // Requests are appended to out in the order they were raised. A pattern with no case here
        // adds nothing.
        switch (h.pattern) {
            case haptics::Pattern::soft_impact: out.push_back({0.15f, 0.25f, 0.04f}); break;
            case haptics::Pattern::rigid_impact: out.push_back({0.45f, 0.3f, 0.05f}); break;
            case haptics::Pattern::medium_impact: out.push_back({0.3f, 0.3f, 0.06f}); break;
            case haptics::Pattern::warning: out.push_back({0.6f, 0.2f, 0.25f}); break;
            case haptics::Pattern::success: out.push_back({0.25f, 0.6f, 0.15f}); break;
        }
    }
    rt::media().haptics.clear();
}

void RuntimeStage::collect(Frame& out) {
    rt::Engine& e = rt::engine();
    if (!e.has_world()) return;
    const Ref<Camera> cam = main_camera();
    // With no live camera the frame keeps the view it came with.
    if (alive(cam)) {
        const Vec3 p = cam.object().position();
        out.camera.center = {p.x, p.y};
        out.camera.half_height = cam->size > 0.0f ? cam->size : 5.0f;
    }
    // The parts append to the frame's lists without clearing them. Advertisements come last so
    // that they lie over the game's interface.
    collect_world(out);
    collect_ui(out);
    collect_ads(out);
}

void RuntimeStage::collect_world(Frame& out) {
    rt::World& w = rt::engine().world();
    const double now = time_since_start();
    // Offsets of interpolated bodies, inherited by their children (labels, trails).
    std::unordered_map<std::uint64_t, std::pair<Vec3, float>> shift;
    const auto offset_of = [&](ObjectRef o, Vec3& dp, float& dr) {
        dp = {};
        dr = 0.0f;
        // The nearest ancestor with an offset wins and the search stops there. Offsets are not
        // summed, because each is already the full difference between a body's drawn and actual
        // pose in the world.
        for (ObjectRef a = o; alive(a); a = a.parent()) {
            const auto it = shift.find(handle_key(a.handle()));
            if (it != shift.end()) {
                dp = it->second.first;
                dr = it->second.second;
                return;
            }
        }
    };
    bool level_found = false;
    // A pass of its own, so that all offsets are known before any child looks for one, whatever
    // the order of the objects.
    for (Handle h : w.objects_in_order()) {
        const ObjectRef o(h);
        if (!alive(o) || !o.active_in_hierarchy()) continue;
        Vec3 ip;
        float ir = 0.0f;
        if (drawn_transform(h, ip, ir)) shift[handle_key(h)] = {ip - o.position(), ir - o.rotation()};
    }
    for (Handle h : w.objects_in_order()) {
        const ObjectRef o(h);
        if (!alive(o) || !o.active_in_hierarchy()) continue;
        // Canvases and everything below them belong to collect_ui(); without these checks they
        // would be drawn twice.
        if (first<Canvas>(o)) continue;
        bool under_canvas = false;
        for (ObjectRef a = o.parent(); alive(a); a = a.parent()) {
            if (first<Canvas>(a)) {
                under_canvas = true;
                break;
            }
        }
        if (under_canvas) continue;
        Vec3 dp;
        float dr = 0.0f;
        offset_of(o, dp, dr);
        const Vec3 pos = o.position() + dp;
        const float rot = o.rotation() + dr;
        const Vec3 scale = o.world_scale();
        for (const ComponentRef& c : o.components()) {
            if (!alive(c) || !c->enabled()) continue;
            if (auto* sr = as<SpriteRenderer>(c)) {
                WorldItem it;
                it.kind = WorldKind::sprite;
                it.sprite = sr->sprite;
                it.order = sr->order;
                it.pos = {pos.x, pos.y};
                it.scale = {scale.x, scale.y};
                it.rotation = rot;
                it.tint = rgba(sr->color);
                // Left at its default, a sprite takes its art's own size.
                if (!(sr->size == Vec2{1.0f, 1.0f})) it.size = {sr->size.x, sr->size.y};
                // The first visible level sprite decides the frame's skin: "levels/3/glass" gives
                // 3. The length test guarantees that index 7 exists, and the clamp keeps an odd
                // character within the known skins.
                if (!level_found && sr->sprite.starts_with("levels/") && sr->sprite.size() > 8) {
                    out.level_skin = std::clamp(sr->sprite[7] - '0', 0, level_skin_count - 1);
                    level_found = true;
                }
                out.world.push_back(std::move(it));
            } else if (auto* wt = as<WorldText>(c)) {
                WorldItem it;
                it.kind = WorldKind::label;
                it.text = wt->text;
                it.order = wt->order;
                it.pos = {pos.x, pos.y};
                it.text_height = wt->size * std::fabs(scale.y);
                it.tint = rgba(wt->color);
                // On a ball, the label fits inside the ball's shape.
                const ObjectRef parent = o.parent();
                // Without a parent sprite there is nothing to fit into, and the label's width
                // stays unlimited by this step.
                const SpriteRenderer* ps = alive(parent) ? first<SpriteRenderer>(parent) : nullptr;
                if (ps) {
                    const int skin = ball_skin_of(ps->sprite);
                    const float inner = skin >= 0 ? art_.skins[static_cast<std::size_t>(skin)].inner_radius() : 0.9f;
                    const float across = (ps->size == Vec2{1.0f, 1.0f}) ? 2.0f : ps->size.x;
                    // A parent of default size counts as 2 units across. At scale 1 and an inner
                    // radius of 0.9 that leaves 2 * 0.9 * 0.86 = 1.55 units for the text.
                    it.max_width = across * std::fabs(parent.world_scale().x) * inner * 0.86f;
                    if (skin >= 0) it.outline = art_.skins[static_cast<std::size_t>(skin)].label_outline;
                }
                out.world.push_back(std::move(it));
            } else if (auto* lr = as<LineRenderer>(c)) {
                WorldItem it;
                it.kind = WorldKind::line;
                // Raised by 10, so a line of order 0 sorts with sprites of order 10.
                it.order = lr->order + 10;
                it.width = lr->width;
                it.tint = rgba(lr->color);
                it.texture_offset = lr->texture_offset.x;
                for (const Vec3& p : lr->points) {
                    if (lr->world_space) {
                        it.points.push_back({p.x, p.y});
                    } else {
                        // Local points are scaled, then turned, then moved. With scale 2, rotation
                        // 90 and the object at (3, 4), the point (1, 0) lands at (3, 6). Points in
                        // world space skip all of this, including the easing offset.
                        const float a = rot * pi / 180.0f;
                        const float x = p.x * scale.x;
                        const float y = p.y * scale.y;
                        it.points.push_back({pos.x + x * std::cos(a) - y * std::sin(a), pos.y + x * std::sin(a) + y * std::cos(a)});
                    }
                }
                // Two points in the same place give a line without direction, so it is left out.
                if (it.points.size() == 2 && std::hypot(it.points[0].x - it.points[1].x, it.points[0].y - it.points[1].y) < 1e-4f) continue;
                out.world.push_back(std::move(it));
            } else if (auto* tr = as<TrailRenderer>(c)) {
                const auto& pts = tr->points();
                if (pts.empty() || tr->time <= 0.0f) continue;
                WorldItem it;
                it.kind = WorldKind::trail;
                it.order = 0;
                it.width = tr->width * std::fabs(scale.x);
                it.end_width = 0.0f;
                // Half the object's own colour and half the theme's trail colour; the tail fades
                // to the same colour at zero alpha, so only its opacity changes along the way.
                const Rgba base = mix(rgba(tr->color), art_.effects.trail, 0.5f);
                it.tint = with_alpha(base, base.a * 0.55f);
                it.end_tint = with_alpha(base, 0.0f);
                // Newest first: the object itself, then the points it laid.
                it.points.push_back({pos.x, pos.y});
                // Pointers into the renderer's own list, good as long as that list is not changed;
                // here it is only read.
                std::vector<const TrailRenderer::Point*> order;
                for (const auto& p : pts) {
                    if (now - p.time <= tr->time) order.push_back(&p);
                }
                std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->time > b->time; });
                for (const auto* p : order) it.points.push_back({p->position.x, p->position.y});
                // At least one laid point must still be young enough, as the head alone makes no
                // strip.
                if (it.points.size() >= 2) out.world.push_back(std::move(it));
            } else if (auto* pe = as<ParticleEffect>(c)) {
                // Particles are not stored: each frame works them out again from the age, the play
                // count and the spark's number. An effect that was never played, or has no
                // lifetime, shows nothing.
                if (pe->times_played() == 0 || pe->lifetime <= 0.0f) continue;
                double age = now - pe->started_at();
                // A looping effect wraps its age: at 2.5 seconds with a lifetime of 1 it is drawn
                // at 0.5. One that does not loop ends at the age test below.
                if (pe->loop && pe->playing()) age = std::fmod(age, static_cast<double>(pe->lifetime));
                if (age < 0.0 || age >= pe->lifetime) continue;
                const float life = pe->lifetime;
                const float t = static_cast<float>(age) / life;
                // The play count serves as the seed, so one burst keeps its shape from frame to
                // frame and the next play looks different.
                const int seed = pe->times_played();
                // A soft flash, then sparks thrown out and slowing down.
                WorldItem flash;
                flash.kind = WorldKind::particle;
                flash.order = 50;
                flash.pos = {pos.x, pos.y};
                flash.size = {1.0f, 1.0f};
                // Grows from 3.6 to 21.6 times the particle size over the lifetime, while its
                // alpha falls from 0.5 through 0.125 halfway to zero.
                const float fs = (0.6f + 3.0f * t) * pe->particle_size * 6.0f;
                flash.scale = {fs, fs};
                flash.tint = with_alpha(rgba(pe->color), 0.5f * (1.0f - t) * (1.0f - t));
                out.world.push_back(flash);
                // The cap bounds the work and the list size for one effect, however large the
                // count set by the scene.
                const int n = std::clamp(pe->count, 0, 400);
                const auto& colors = art_.effects.burst_colors;
                for (int i = 0; i < n; ++i) {
                    // Each spark has its own slice of the circle and a random place within it.
                    // With 8 sparks the slices are 45 degrees, so the burst is uneven but leaves
                    // no large gap.
                    const float ang = 2.0f * pi * (static_cast<float>(i) + hash(i, seed)) / static_cast<float>(std::max(n, 1));
                    const float sp = pe->speed * (0.45f + 0.55f * hash(i + 101, seed));
                    const float a = static_cast<float>(age);
                    // Speed falls evenly to zero at the end of the lifetime. With speed 4 and a
                    // lifetime of 1, a spark is 1.5 units out at half time and 2 at the end.
                    const float dist = sp * (a - a * a / (2.0f * life));
                    WorldItem p;
                    p.kind = WorldKind::particle;
                    p.order = 51;
                    // The last term pulls sparks down ever faster, by 1.5 units after one second.
                    p.pos = {pos.x + std::cos(ang) * dist, pos.y + std::sin(ang) * dist - 1.5f * a * a};
                    p.size = {1.0f, 1.0f};
                    // The root keeps a spark near full size for long and shrinks it quickly at the
                    // end. The age test above keeps 1 - t from going negative.
                    const float sz = pe->particle_size * 2.2f * (0.6f + 0.8f * hash(i + 7, seed)) * std::sqrt(1.0f - t);
                    p.scale = {sz, sz};
                    // The palette must hold at least one colour, since its size is the divisor.
                    const Rgba tint = mix(rgba(pe->color), colors[static_cast<std::size_t>(i) % colors.size()], 0.6f);
                    p.tint = with_alpha(tint, tint.a * (1.0f - t * t));
                    out.world.push_back(p);
                }
            }
        }
    }
}

void RuntimeStage::collect_ui(Frame& out) {
    rt::World& w = rt::engine().world();
    struct Entry {
        int sort;
        std::size_t order;
        UiItem item;
    };
    std::vector<Entry> entries;
    std::size_t order = 0;
    const UiLook& look = art_.ui;
    for (Handle h : w.objects_in_order()) {
        const ObjectRef o(h);
        if (!alive(o) || !o.active_in_hierarchy()) continue;
        const Canvas* canvas = nullptr;
        // The search begins at the object itself, so controls placed on the canvas object are
        // included. The nearest canvas sets the sort order.
        for (ObjectRef a = o; alive(a); a = a.parent()) {
            if ((canvas = first<Canvas>(a))) break;
        }
        if (!canvas) continue;
        const Vec3 ws = o.world_scale();
        const float s = std::fabs(ws.x);
        // A button beside an image with a sprite on its object shows that image
        // as its face, in the button's state, instead of the standard button.
        int face_state = -1;
        if (const Button* b = first<Button>(o); b && b->enabled()) {
            if (const tx::Image* img = first<tx::Image>(o); img && img->enabled() && !img->sprite.empty() && img->sprite != "panel") {
                // Compared by object, because the image and the button are separate components of
                // it.
                const bool pressed = alive(held_) && held_over_ && held_.object() == o;
                face_state = !b->interactable ? 2 : (pressed ? 1 : 0);
            }
        }
        for (const ComponentRef& c : o.components()) {
            if (!alive(c) || !c->enabled()) continue;
            auto* el = as<UiElement>(c);
            if (!el) continue;
            UiItem it;
            // The bounds supply just the centre; width and height come from the control's own
            // size, so that scale can be applied about the centre when drawing.
            const Bounds r = el->rect();
            const Point centre = runtime_to_host_canvas({(r.min.x + r.max.x) / 2.0f, (r.min.y + r.max.y) / 2.0f});
            it.w = std::fabs(el->size.x * (s > 0.0f ? ws.x / s : 1.0f));
            // The common scale is the horizontal one and the height takes up the difference. A 100
            // x 50 control at scale (2, 3) becomes 100 x 75 at scale 2, shown as 200 x 150.
            it.h = std::fabs(el->size.y * (s > 0.0f ? ws.y / s : 1.0f));
            it.x = centre.x - it.w / 2.0f;
            it.y = centre.y - it.h / 2.0f;
            it.scale = s;
            it.pivot_x = centre.x;
            it.pivot_y = centre.y;
            // Controls shrunk to almost nothing, as at the start of a pop-in, are left out.
            if (s <= 0.001f) continue;
            if (auto* img = dynamic_cast<tx::Image*>(el)) {
                // "panel" is a reserved name: it selects the drawn panel, not a picture, so the
                // sprite field is emptied.
                it.kind = img->sprite == "panel" ? UiKind::panel : UiKind::image;
                it.sprite = img->sprite == "panel" ? "" : img->sprite;
                it.color = rgba(img->color);
                it.fill = img->fill;
                if (face_state >= 0) it.state = face_state;
            } else if (auto* tx = dynamic_cast<Text*>(el)) {
                it.kind = UiKind::text;
                it.text = tx->text;
                it.font_px = tx->font_size;
                // Black is the field's default: text not coloured by the scene takes the theme's.
                it.color = tx->color == Color{0.0f, 0.0f, 0.0f, 1.0f} ? look.text : rgba(tx->color);
                it.align = tx->align == Text::Align::left ? TextAlign::left : (tx->align == Text::Align::right ? TextAlign::right : TextAlign::center);
            } else if (auto* b = dynamic_cast<Button*>(el)) {
                // The image on the same object already stands for this button, and adding it would
                // cover that face.
                if (face_state >= 0) continue;
                it.kind = UiKind::button;
                const bool pressed = alive(held_) && held_.handle() == c.handle() && held_over_;
                it.state = !b->interactable ? 2 : (pressed ? 1 : 0);
            } else if (auto* sl = dynamic_cast<Slider*>(el)) {
                it.kind = UiKind::slider;
                const float span = sl->max_value() - sl->min_value();
                // Reduced to a share of the range: 2.5 between 0 and 10 gives 0.25. An empty range
                // shows as 0.
                it.value = span > 0.0f ? (sl->value() - sl->min_value()) / span : 0.0f;
            } else {
                continue;
            }
            entries.push_back({canvas->sort_order, order++, std::move(it)});
        }
    }
    // Stable, so controls of canvases with equal sort order keep the order of the objects, and
    // later ones lie on top.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.sort < b.sort; });
    for (Entry& e : entries) out.ui.push_back(std::move(e.item));
}

void RuntimeStage::collect_ads(Frame& out) {
    services::AdService& ads = services::ads();
    const UiLook& look = art_.ui;
    if (ads.banner_on_screen()) {
        const bool top = ads.banner() == ads::BannerPosition::top;
        UiItem strip;
        strip.kind = UiKind::image;
        strip.x = 0;
        // In host coordinates, so 0 is the top edge and the strip is 110 high at either end. The
        // badge and texts are placed relative to it and follow it.
        strip.y = top ? 0.0f : canvas_height - 110.0f;
        strip.w = canvas_width;
        strip.h = 110;
        strip.color = {0.08f, 0.1f, 0.2f, 0.92f};
        out.ui.push_back(strip);
        UiItem badge;
        badge.kind = UiKind::image;
        badge.x = 30;
        badge.y = strip.y + 25;
        badge.w = 90;
        badge.h = 60;
        badge.color = {1.0f, 0.8f, 0.25f, 1};
        out.ui.push_back(badge);
        UiItem ad;
        ad.kind = UiKind::text;
        ad.text = "AD";
        ad.x = badge.x;
        ad.y = badge.y;
        ad.w = badge.w;
        ad.h = badge.h;
        ad.font_px = 34;
        ad.color = {0.15f, 0.1f, 0.0f, 1};
        out.ui.push_back(ad);
        UiItem line;
        line.kind = UiKind::text;
        line.text = "New ball skins are waiting in the store!";
        line.x = 150;
        line.y = strip.y + 10;
        line.w = 900;
        line.h = 90;
        line.font_px = 36;
        line.align = TextAlign::left;
        line.color = look.text;
        out.ui.push_back(line);
    }
    const auto& overlay = ads.overlay();
    if (!overlay) return;
    // Null when another presenter is in use; the countdown and close checks below allow for that.
    auto* timed = dynamic_cast<services::TimedAdPresenter*>(&ads.presenter());
    UiItem dim;
    dim.kind = UiKind::image;
    dim.w = canvas_width;
    dim.h = canvas_height;
    dim.color = {0.02f, 0.03f, 0.08f, 0.78f};
    out.ui.push_back(dim);
    // The card pops in during its first quarter second.
    const float pop = std::clamp(static_cast<float>(overlay->seconds) / 0.25f, 0.0f, 1.0f);
    const float eased = 1.0f + 1.70158f * std::pow(pop - 1.0f, 3.0f) + 1.70158f * 0.0f + (2.70158f - 1.70158f) * 0.0f;
    UiItem card;
    card.kind = UiKind::panel;
    card.x = 90;
    card.y = 230;
    card.w = 900;
    card.h = 1400;
    card.pivot_x = 540;
    card.pivot_y = 930;
    card.scale = std::clamp(eased, 0.05f, 1.1f);
    out.ui.push_back(card);
    const bool rewarded = overlay->kind == services::AdKind::rewarded;
    // The text box spans 190 to 890, centred on the card's pivot at 540. Taking the card's pivot
    // and scale makes the words grow with it as one piece.
    const auto text = [&](std::string s, float y, float px, Rgba color) {
        UiItem t;
        t.kind = UiKind::text;
        t.text = std::move(s);
        t.x = 190;
        t.y = y;
        t.w = 700;
        t.h = px * 1.6f;
        t.font_px = px;
        t.color = color;
        t.pivot_x = card.pivot_x;
        t.pivot_y = card.pivot_y;
        t.scale = card.scale;
        out.ui.push_back(t);
    };
    const Rgba ink{0.2f, 0.25f, 0.45f, 1};
    text(rewarded ? "Watch to earn your reward" : "A word from Tumbrelix", 400, 56, ink);
    // A row of the game's balls as the "advertisement".
    float row_x = 145.0f;  // five balls of 110 .. 174 pixels, 20 apart: 790 across, centred
    for (int i = 0; i < 5; ++i) {
        UiItem b;
        b.kind = UiKind::image;
        b.sprite = "balls/" + std::to_string((i * 3 + 1) % ball_skin_count) + "/" + std::to_string(2 + 2 * i);
        b.w = b.h = 110.0f + 16.0f * static_cast<float>(i);
        b.x = row_x;
        row_x += b.w + 20.0f;
        // The balls differ in size, so each is raised by half its height to share the centre line
        // at 760.
        b.y = 760.0f - b.h / 2.0f;
        b.pivot_x = card.pivot_x;
        b.pivot_y = card.pivot_y;
        b.scale = card.scale;
        out.ui.push_back(b);
    }
    text("Twelve skins. Seven worlds. One ball at a time.", 960, 38, ink);
    if (rewarded) {
        const double left = timed ? timed->seconds_left(*overlay) : 0.0;
        // Rounded up, so 2.1 seconds left reads 3 and the reward text appears once nothing is
        // left.
        const int secs = static_cast<int>(std::ceil(std::max(0.0, left)));
        text(secs > 0 ? "Reward in " + std::to_string(secs) : "Reward earned!", 1120, 64, Rgba{0.95f, 0.45f, 0.2f, 1});
        UiItem bar;
        bar.kind = UiKind::slider;
        bar.x = 190;
        bar.y = 1290;
        bar.w = 700;
        bar.h = 44;
        // The full length is rebuilt from time shown plus time left: 2 and 3 seconds fill the bar
        // to 0.4. The small floor avoids dividing zero by zero.
        const double total = timed ? std::max(1e-3, overlay->seconds + left) : 1.0;
        bar.value = timed ? static_cast<float>(overlay->seconds / total) : 0.0f;
        bar.pivot_x = card.pivot_x;
        bar.pivot_y = card.pivot_y;
        bar.scale = card.scale;
        out.ui.push_back(bar);
    }
    // This button is a picture: while an overlay is up, input() keeps touches from the game and
    // tests them against the close control alone.
    if (!rewarded) {
        UiItem play;
        play.kind = UiKind::button;
        play.x = 240;
        play.y = 1200;
        play.w = 600;
        play.h = 150;
        play.text = "PLAY MORE";
        play.font_px = 60;
        play.pivot_x = card.pivot_x;
        play.pivot_y = card.pivot_y;
        play.scale = card.scale;
        out.ui.push_back(play);
    }
    if (!timed || timed->can_close(*overlay)) {
        // Unlike the rest of the card it takes no pivot or scale from it, so it stays exactly over
        // the rectangle that input() tests, even while the card is growing.
        const CanvasRect r = ad_close_rect();
        UiItem close;
        close.kind = UiKind::button;
        close.x = r.x;
        close.y = r.y;
        close.w = r.w;
        close.h = r.h;
        close.text = "X";
        close.font_px = 60;
        out.ui.push_back(close);
    }
}

}  // namespace tx::desktop
