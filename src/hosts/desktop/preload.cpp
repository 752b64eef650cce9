/*
 * Splits the making of a scene's textures into load items, so the sprite cache is filled before
 * drawing asks for them. art_load_items reads the plan to list and price the work; the items
 * themselves run later against the incoming scene and hand each object to make_textures_of, which
 * requests its sprites and controls at the size they will be drawn. Level sprites take a detour:
 * their part and size are collected in one LevelSprites set shared between the items, and the
 * closing items make them for each skin. The template and object items must therefore run before
 * the level items, in list order.
 */
#include "hosts/desktop/preload.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "hosts/desktop/sprites.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "runtime/templates.h"
#include "runtime/world.h"

namespace tx::desktop {

namespace {

// Drawable pixels painted per work unit: about a millisecond and a half of painting.
constexpr float pixels_per_unit_of_work = 20000.0f;

// "levels/<k>/<part>" -> "/<part>"; empty for other names.
std::string level_part(const std::string& name) {
    // The search starts at 7, just past the prefix: in "levels/3/glass" it finds the slash at 8
    // and returns "/glass". Dropping the skin number lets the same part of different skins count
    // as one. "levels/3", with no second slash, gives an empty string.
    if (!name.starts_with("levels/")) return "";
    const std::size_t slash = name.find('/', 7);
    return slash == std::string::npos ? "" : name.substr(slash);
}

// The size a world sprite is made at, as the painter asks for it: a renderer
// left at 1 x 1 takes the art's own size. False for a name the art does not know.
bool world_size(const SpriteCache& sprites, const std::string& name, Vec2 size, float& w, float& h) {
    // A width still at zero after the lookup marks an unknown name; w and h are then left
    // untouched.
    float nw = 0.0f, nh = 0.0f;
    sprites.natural_size(name, nw, nh);
    if (nw <= 0.0f) return false;
    const bool sized = !(size == Vec2{1.0f, 1.0f});
    // Each axis falls back by itself: a size of {3, 0} keeps the width 3 and takes the art's own
    // height.
    w = sized && size.x > 0.0f ? size.x : nw;
    h = sized && size.y > 0.0f ? size.y : nh;
    return true;
}

void make_world_sprite(SpriteCache& sprites, const std::string& name, Vec2 size, LevelSprites* levels) {
    if (const std::string part = level_part(name); !part.empty()) {
        float w = 0.0f, h = 0.0f;
        if (!world_size(sprites, name, size, w, h)) return;
        if (levels) {
            // The set merges repeats of a part at one size, while the same part at two sizes stays
            // as two entries and is made at both.
            levels->insert({part, {w, h}});
            return;
        }
        // With no set to collect into, nobody makes the other skins later, so they are all made
        // here.
        for (int k = 0; k < level_skin_count; ++k) sprites.get("levels/" + std::to_string(k) + part, w, h);
        return;
    }
    float w = 0.0f, h = 0.0f;
    if (world_size(sprites, name, size, w, h)) sprites.get(name, w, h);
}

// As the painter asks for interface pieces: sizes in drawable pixels of the canvas as shown.
void make_ui_piece(SpriteCache& sprites, const Component& c, const Viewport& shown) {
    const auto* el = dynamic_cast<const UiElement*>(&c);
    if (!el || shown.scale <= 0.0f) return;
    const float full_w = std::fabs(el->size.x) * shown.scale;
    const float full_h = std::fabs(el->size.y) * shown.scale;
    // Rounded to whole pixels and held to at least 2, so a very thin or empty control still asks
    // for a valid piece.
    const int iw = std::max(2, static_cast<int>(std::lround(full_w)));
    const int ih = std::max(2, static_cast<int>(std::lround(full_h)));
    if (const auto* img = dynamic_cast<const tx::Image*>(el)) {
        if (img->sprite == "panel") {
            sprites.panel(iw, ih);
            return;
        }
        float nw = 0.0f, nh = 0.0f;
        sprites.natural_size(img->sprite, nw, nh);
        if (nw <= 0.0f) return;
        // The density is the larger stretch of the two axes, rounded up to a multiple of 8 and at
        // least 8. Art 2 units wide shown 300 pixels across needs 150, which becomes 152. The size
        // passed on is then 300 / 152 units, so that size times density is again 300 pixels.
        const float density = std::max(8.0f, std::ceil(std::max(full_w / nw, full_h / nh) / 8.0f) * 8.0f);
        sprites.get(img->sprite, full_w / density, full_h / density, density);
    } else if (dynamic_cast<const Button*>(el)) {
        // The states are 0 for normal, 1 for pressed and 2 for not interactable, as the stage
        // numbers them; all are made because play can switch between them at any time.
        for (int state = 0; state < 3; ++state) sprites.button(state, iw, ih);
    } else if (dynamic_cast<const Slider*>(el)) {
        const int th = std::max(4, ih);
        sprites.slider_track(iw, th);
        sprites.slider_fill(iw, th);
    }
}

Vec2 size_field(const nlohmann::json& fields, Vec2 fallback) {
    const auto it = fields.find("size");
    // Anything but an array of exactly two numbers counts as not given.
    if (it == fields.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// Drawable pixels the plan's own components will paint; -1 if it draws nothing.
float planned_pixels(const rt::ObjectPlan& plan, const SpriteCache& sprites, const Viewport& shown) {
    // An instance of a template has its textures made by the template's item, so it is priced at
    // nothing; 0 rather than -1 still keeps an item for its own overrides.
    if (!plan.template_path.empty()) return 0.0f;
    float px = -1.0f;
    for (const rt::ComponentPlan& c : plan.components) {
        const std::string& t = c.type->name;
        if (t == "SpriteRenderer") {
            const auto it = c.fields.find("sprite");
            float w = 0.0f, h = 0.0f;
            // An absent, non-text or unknown sprite leaves px as it was, so an object with nothing
            // else to draw ends at -1.
            if (it == c.fields.end() || !it->is_string() || !world_size(sprites, it->get<std::string>(), size_field(c.fields, {1.0f, 1.0f}), w, h)) continue;
            // Level sprites are left to the level items.
            px = std::max(px, 0.0f) + (level_part(it->get<std::string>()).empty() ? w * h * sprites.density() * sprites.density() : 0.0f);
        } else if (t == "Image" || t == "Button" || t == "Slider") {
            const Vec2 s = size_field(c.fields, {100.0f, 100.0f});
            // A 400 x 100 image on a canvas shown at 0.5 counts 40000 * 0.25 = 10000 pixels; a
            // button counts three times, once per state.
            px = std::max(px, 0.0f) + std::fabs(s.x * s.y) * shown.scale * shown.scale * (t == "Button" ? 3.0f : 1.0f);
        }
    }
    return px;
}

// Whether any "sprite" in the data names a level skin's sprite.
bool names_level_sprite(const nlohmann::json& j) {
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            if (key == "sprite" && value.is_string() && !level_part(value.get<std::string>()).empty()) return true;
            if (names_level_sprite(value)) return true;
        }
    } else if (j.is_array()) {
        for (const nlohmann::json& v : j)
            if (names_level_sprite(v)) return true;
    }
    return false;
}

int cost_of(float pixels, int budget) {
    // 50000 pixels cost 1 + 2 = 3 units, cut to the budget if that is smaller. The inner max keeps
    // the upper bound from falling below the lower one when the budget is zero.
    return std::clamp(1 + static_cast<int>(pixels / pixels_per_unit_of_work), 1, std::max(1, budget));
}

}  // namespace

void make_textures_of(rt::World& w, Handle object, bool subtree, SpriteCache& sprites, const Viewport& shown, LevelSprites* levels) {
    const rt::ObjectData* o = w.object(object);
    if (!o) return;
    for (Handle h : o->components) {
        const rt::ComponentData* cd = w.component(h);
        if (!cd || !cd->component) continue;
        if (const auto* sr = dynamic_cast<const SpriteRenderer*>(cd->component.get()))
            make_world_sprite(sprites, sr->sprite, sr->size, levels);
        else
            make_ui_piece(sprites, *cd->component, shown);
    }
    if (subtree) {
        // Walks a copy of the child list, so the recursion does not depend on the object's own
        // list staying put.
        const std::vector<Handle> children = o->children;
        for (Handle k : children) make_textures_of(w, k, true, sprites, shown, levels);
    }
}

std::vector<rt::LoadItem> art_load_items(const rt::LoadPlan& plan, SpriteCache& sprites, const Viewport& shown) {
    // Shared ownership, because the items that fill and read the set run after this function has
    // returned.
    auto levels = std::make_shared<LevelSprites>();
    std::vector<rt::LoadItem> items;
    bool has_levels = false;
    // The set is still empty while the list is built, so the need for level items is decided from
    // the raw data.
    for (const rt::ObjectPlan& p : plan.scene.objects)
        for (const rt::ComponentPlan& c : p.components) has_levels = has_levels || names_level_sprite(c.fields);
    for (const std::string& path : plan.templates.paths()) {
        if (const nlohmann::json* j = plan.templates.source(path)) has_levels = has_levels || names_level_sprite(*j);
        items.push_back({"textures of template '" + path + "'", [path, levels, &sprites, &shown](const rt::IncomingScene& in) {
                             // A throwaway instance: the sprites and sizes exactly as the game will make them.
                             rt::World scratch;
                             const TemplateRef t = in.templates.find(path);
                             if (!in.templates.valid(t)) return;
                             make_textures_of(scratch, in.templates.build(scratch, t).handle(), true, sprites, shown, levels.get());
                         }});
    }
    for (std::size_t i = 0; i < plan.scene.objects.size(); ++i) {
        const rt::ObjectPlan& p = plan.scene.objects[i];
        const float px = planned_pixels(p, sprites, shown);
        if (px < 0.0f) continue;
        items.push_back({"textures of object '" + p.label + "'",
                         [i, levels, &sprites, &shown](const rt::IncomingScene& in) {
                             // The index pairs the plan's object with the one built from it.
                             // Children of a template instance have no entry of their own here, so
                             // its whole subtree is walked.
                             const bool instance = !in.scene.objects[i].template_path.empty();
                             make_textures_of(in.world, in.objects[i].handle(), instance, sprites, shown, levels.get());
                         },
                         cost_of(px, plan.budget)});
    }
    // Last, when every level sprite has been seen: a level skin's glass, doors and
    // frame pieces are the largest pictures, so each skin has a frame to itself.
    for (int k = 0; has_levels && k < level_skin_count; ++k) {
        items.push_back({"textures of level skin " + std::to_string(k),
                         [k, levels, &sprites](const rt::IncomingScene&) {
                             for (const auto& [part, size] : *levels) sprites.get("levels/" + std::to_string(k) + part, size.first, size.second);
                         },
                         plan.budget});
    }
    return items;
}

}  // namespace tx::desktop
