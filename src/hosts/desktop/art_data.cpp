/*
 * Turns two JSON files into one ArtData, checking values as they are read. A Reader knows its file
 * and is handed the path of each item, so an error can name both. The first bad value throws,
 * which ends the whole load, and the caller never receives a half-filled result. load_art() reads
 * the skins file first, then the general art file; both readers append to the lists in ArtData and
 * so expect them empty. Apart from loading, the code works out how large a circle fits inside a
 * ball's shape.
 */
#include "hosts/desktop/art_data.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace tx::desktop {

using nlohmann::json;

// Gives the radius of the largest centred circle that fits in the shape, as a fraction of the
// outer circle: the smallest distance from the centre to an edge, at most 1. A square with corners
// (1,0), (0,1), (-1,0), (0,-1) has edges of length 1.414, so the result is 1 / 1.414 = 0.707. The
// distance has no sign, so the centre must lie inside the shape.
float BallSkin::inner_radius() const {
    if (circle) return 1.0f;
    float r = 1.0f;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const Vec a = shape[i];
        // The remainder joins the last point back to the first, closing the outline.
        const Vec b = shape[(i + 1) % shape.size()];
        const Vec e = b - a;
        const float len = length(e);
        // Two equal neighbouring points make an edge without length, which would divide by zero
        // below.
        if (len <= 0.0f) continue;
        // Distance from the centre to the edge's line.
        r = std::min(r, std::fabs(a.x * e.y - a.y * e.x) / len);
    }
    return r;
}

namespace {

// Checked access to one parsed file. It keeps only the path, for its messages; the parsed tree
// belongs to the caller, and the references that member() returns point into that tree and last no
// longer than it does.
class Reader {
public:
    explicit Reader(std::filesystem::path file) : file_(std::move(file)) {}

    // An unopened file and broken JSON both leave through fail(), so callers meet one kind of
    // exception. Since fail() never returns, no value is needed after the catch.
    json parse() const {
        std::ifstream in(file_);
        if (!in) fail("", "cannot be opened");
        try {
            return json::parse(in);
        } catch (const json::parse_error& e) {
            fail("", std::string("is not valid JSON (") + e.what() + ")");
        }
    }

    // For a file art.json, the item "ui.icon" and "is missing" give "art.json: ui.icon is
    // missing". An empty item stands for the file as a whole and leaves out the colon part.
    [[noreturn]] void fail(const std::string& item, const std::string& what) const {
        std::string msg = file_.string();
        if (!item.empty()) msg += ": " + item;
        throw std::runtime_error(msg + " " + what);
    }

    // An empty where means the top level, so that the reported path does not begin with a dot. The
    // object test also covers a parent of the wrong type, which is reported as a missing key.
    const json& member(const json& obj, const std::string& key, const std::string& where) const {
        if (!obj.is_object() || !obj.contains(key)) fail(where.empty() ? key : where + "." + key, "is missing");
        return obj.at(key);
    }

    Rgba color(const json& obj, const std::string& key, const std::string& where) const {
        const json& v = member(obj, key, where);
        Rgba c;
        // The type is tested first because get() on another type would throw the library's own
        // error, without file or item.
        if (!v.is_string() || !parse_hex_color(v.get<std::string>(), c)) {
            fail(where + "." + key, "must be a colour like \"#rrggbb\" or \"#rrggbbaa\"");
        }
        return c;
    }

    float number(const json& obj, const std::string& key, const std::string& where, float lo, float hi) const {
        const json& v = member(obj, key, where);
        if (!v.is_number()) fail(where + "." + key, "must be a number");
        const float f = v.get<float>();
        // Both limits are allowed values. Written as a negated test so that a NaN, which fails
        // every comparison, is turned away too.
        if (!(f >= lo && f <= hi)) fail(where + "." + key, "is out of range");
        return f;
    }

    // The fallback serves only an absent key; a key that is present with a wrong type or range
    // still fails. The fallback itself is not checked against the limits.
    float number_or(const json& obj, const std::string& key, const std::string& where, float lo, float hi, float fallback) const {
        return obj.contains(key) ? number(obj, key, where, lo, hi) : fallback;
    }

    std::string text(const json& obj, const std::string& key, const std::string& where) const {
        const json& v = member(obj, key, where);
        if (!v.is_string()) fail(where + "." + key, "must be a text");
        return v.get<std::string>();
    }

private:
    std::filesystem::path file_;
};

// Looks at each corner in turn and wants a strict left turn. For (0,0), (1,0), (1,1) the cross
// product is 1*1 - 0*0 = 1; the same points in reverse give -1. Points in a straight line or
// repeated give 0 and are refused as well.
bool convex_ccw(const std::vector<Vec>& v) {
    if (v.size() < 3) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec a = v[i];
        const Vec b = v[(i + 1) % v.size()];
        const Vec c = v[(i + 2) % v.size()];
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (cross <= 0.0f) return false;
    }
    return true;
}

// Position is identity here: radius i belongs to ladder id i, and skin i gets id i whatever its
// name, so reordering the file renumbers the skins.
void read_skins(const Reader& r, const json& root, ArtData& art) {
    const json& radius = r.member(root, "radius", "");
    // The number in the message is written out by hand and must be kept in step with ladder_count.
    if (!radius.is_array() || radius.size() != ladder_count) r.fail("radius", "must list 11 radii, one per ladder id");
    for (std::size_t i = 0; i < radius.size(); ++i) {
        if (!radius[i].is_number() || radius[i].get<float>() <= 0.0f) r.fail("radius[" + std::to_string(i) + "]", "must be a positive number");
        art.radius.push_back(radius[i].get<float>());
    }
    const json& skins = r.member(root, "skins", "");
    if (!skins.is_array() || skins.size() != ball_skin_count) r.fail("skins", "must list 12 skins");
    for (std::size_t i = 0; i < skins.size(); ++i) {
        const json& s = skins[i];
        const std::string where = "skins[" + std::to_string(i) + "]";
        BallSkin k;
        k.id = static_cast<int>(i);
        k.name = r.text(s, "name", where);
        const json& shape = r.member(s, "shape", where);
        // Any other string falls through to the last branch and is refused there.
        if (shape.is_string() && shape.get<std::string>() == "circle") {
            k.circle = true;
        } else if (shape.is_array()) {
            k.circle = false;
            for (const json& p : shape) {
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) r.fail(where + ".shape", "must be \"circle\" or a list of [x, y] points");
                k.shape.push_back({p[0].get<float>(), p[1].get<float>()});
            }
            if (k.shape.size() < 3 || k.shape.size() > 8) r.fail(where + ".shape", "must have 3 to 8 points");
            if (!convex_ccw(k.shape)) r.fail(where + ".shape", "must be convex and counter-clockwise");
            for (const Vec& p : k.shape) {
                // The small allowance admits rounded coordinates: (0.708, 0.708) has length 1.0013
                // and passes, (0.71, 0.71) has 1.0041 and does not.
                if (length(p) > 1.002f) r.fail(where + ".shape", "must lie within the unit circle");
            }
        } else {
            r.fail(where + ".shape", "must be \"circle\" or a list of [x, y] points");
        }
        const json& pal = r.member(s, "palette", where);
        if (!pal.is_array() || pal.size() != ladder_count) r.fail(where + ".palette", "must list 11 colours");
        for (std::size_t j = 0; j < pal.size(); ++j) {
            if (!pal[j].is_string() || !parse_hex_color(pal[j].get<std::string>(), k.palette[j])) {
                r.fail(where + ".palette[" + std::to_string(j) + "]", "must be a colour like \"#rrggbb\"");
            }
        }
        // Any text is accepted at this point; the name is not compared with a list of patterns.
        k.pattern = r.text(s, "pattern", where);
        k.pattern_scale = r.number_or(s, "pattern_scale", where, 0.1f, 100.0f, 1.0f);
        k.pattern_strength = r.number_or(s, "pattern_strength", where, 0.0f, 1.0f, 0.0f);
        // An optional colour comes with a flag, so that a skin that leaves it out can be told from
        // one that sets it.
        if (s.contains("body")) {
            k.has_body = true;
            k.body = r.color(s, "body", where);
        }
        k.outline_width = r.number(s, "outline_width", where, 0.0f, 0.5f);
        if (s.contains("outline_color")) {
            k.outline_fixed = true;
            k.outline_color = r.color(s, "outline_color", where);
        }
        k.outline_darken = r.number_or(s, "outline_darken", where, 0.0f, 1.0f, 0.45f);
        // Only the exact text "neon" switches this on; another text or type counts as off and
        // raises no error.
        k.neon = s.contains("outline_mode") && s.at("outline_mode") == "neon";
        k.corner_round = r.number_or(s, "corner_round", where, 0.0f, 0.5f, 0.0f);
        k.gloss = r.number_or(s, "gloss", where, 0.0f, 1.0f, 0.5f);
        k.label_color = r.color(s, "label_color", where);
        k.label_outline = r.color(s, "label_outline", where);
        art.skins.push_back(std::move(k));
    }
}

// The path in where only serves the messages, so it has to spell out the place obj was taken from.
PowerUpLook read_powerup(const Reader& r, const json& obj, const std::string& where) {
    PowerUpLook p;
    p.radius = r.number(obj, "radius", where, 0.1f, 5.0f);
    p.top = r.color(obj, "top", where);
    p.bottom = r.color(obj, "bottom", where);
    p.outline = r.color(obj, "outline", where);
    p.accent = r.color(obj, "accent", where);
    return p;
}

ButtonLook read_button(const Reader& r, const json& ui, const std::string& key) {
    const std::string where = "ui." + key;
    const json& b = r.member(ui, key, "ui");
    // The values are placed by position and all are colours, so a swapped pair would still
    // compile; keep the order in line with ButtonLook.
    return {r.color(b, "top", where), r.color(b, "bottom", where), r.color(b, "border", where), r.color(b, "text", where)};
}

// Nothing read here has a fallback: a key that is absent stops the load, so a new key must be
// added to the JSON file together with the code.
void read_art(const Reader& r, const json& root, ArtData& art) {
    const json& fonts = r.member(root, "fonts", "");
    art.font_file = r.text(fonts, "bold", "fonts");
    art.font_file_plain = r.text(fonts, "plain", "fonts");

    const json& pu = r.member(root, "powerups", "");
    art.power_2x = read_powerup(r, r.member(pu, "2X", "powerups"), "powerups.2X");
    art.power_lighting = read_powerup(r, r.member(pu, "Lighting", "powerups"), "powerups.Lighting");

    const json& fx = r.member(root, "effects", "");
    EffectsLook& e = art.effects;
    e.aim_line = r.color(fx, "aim_line", "effects");
    e.aim_line_width = r.number(fx, "aim_line_width", "effects", 0.01f, 2.0f);
    e.aim_dash = r.number(fx, "aim_dash", "effects", 0.05f, 10.0f);
    e.trail = r.color(fx, "trail", "effects");
    const json& bc = r.member(fx, "burst_colors", "effects");
    if (!bc.is_array() || bc.empty()) r.fail("effects.burst_colors", "must list at least one colour");
    for (std::size_t i = 0; i < bc.size(); ++i) {
        Rgba c;
        // Checked by hand because color() looks up a key, and list entries have none; the index
        // goes into the path instead.
        if (!bc[i].is_string() || !parse_hex_color(bc[i].get<std::string>(), c)) r.fail("effects.burst_colors[" + std::to_string(i) + "]", "must be a colour");
        e.burst_colors.push_back(c);
    }
    e.lock_ring_top = r.color(fx, "lock_ring_top", "effects");
    e.lock_ring_bottom = r.color(fx, "lock_ring_bottom", "effects");
    e.lock_ring_gem = r.color(fx, "lock_ring_gem", "effects");
    e.lock_ring_radius = r.number(fx, "lock_ring_radius", "effects", 0.1f, 10.0f);
    e.lock_ring_width = r.number(fx, "lock_ring_width", "effects", 0.01f, 2.0f);
    e.overflow = r.color(fx, "overflow", "effects");
    e.overflow_glow = r.color(fx, "overflow_glow", "effects");

    const json& levels = r.member(root, "levels", "");
    // As with the ball skins, the place in the list is the level skin's number, and the count in
    // the message is written out by hand.
    if (!levels.is_array() || levels.size() != level_skin_count) r.fail("levels", "must list 7 level skins");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string where = "levels[" + std::to_string(i) + "]";
        const json& l = levels[i];
        LevelLook k;
        k.name = r.text(l, "name", where);
        k.sky_top = r.color(l, "sky_top", where);
        k.sky_bottom = r.color(l, "sky_bottom", where);
        k.glass = r.color(l, "glass", where);
        k.rim = r.color(l, "rim", where);
        k.door = r.color(l, "door", where);
        k.door_accent = r.color(l, "door_accent", where);
        k.pusher = r.color(l, "pusher", where);
        k.door_pattern = r.text(l, "door_pattern", where);
        art.levels.push_back(k);
    }

    const json& ui = r.member(root, "ui", "");
    // A reference into the result, so the values below land directly in art.
    UiLook& u = art.ui;
    u.panel_top = r.color(ui, "panel_top", "ui");
    u.panel_bottom = r.color(ui, "panel_bottom", "ui");
    u.panel_border = r.color(ui, "panel_border", "ui");
    u.panel_shadow = r.color(ui, "panel_shadow", "ui");
    u.panel_radius = r.number(ui, "panel_radius", "ui", 0.0f, 400.0f);
    u.button_radius = r.number(ui, "button_radius", "ui", 0.0f, 400.0f);
    u.normal = read_button(r, ui, "normal");
    u.pressed = read_button(r, ui, "pressed");
    u.disabled = read_button(r, ui, "disabled");
    u.slider_track = r.color(ui, "slider_track", "ui");
    u.slider_fill_start = r.color(ui, "slider_fill_start", "ui");
    u.slider_fill_end = r.color(ui, "slider_fill_end", "ui");
    u.slider_knob = r.color(ui, "slider_knob", "ui");
    u.text = r.color(ui, "text", "ui");
    u.text_shadow = r.color(ui, "text_shadow", "ui");
    u.letterbox = r.color(ui, "letterbox", "ui");
    u.hud_top = r.color(ui, "hud_top", "ui");
    u.hud_bottom = r.color(ui, "hud_bottom", "ui");
    u.hud_border = r.color(ui, "hud_border", "ui");
    u.badge = read_button(r, ui, "badge");
    u.level_badge = read_button(r, ui, "level_badge");
    u.ribbon = read_button(r, ui, "ribbon");
    u.tile = read_button(r, ui, "tile");
    u.icon = r.color(ui, "icon", "ui");
}

}  // namespace

ArtData load_art(const std::filesystem::path& skins_json, const std::filesystem::path& art_json) {
    ArtData art;
    const Reader skins(skins_json);
    // The parsed tree is a temporary that lives until this call returns, so read_skins() must copy
    // what it keeps, and does.
    read_skins(skins, skins.parse(), art);
    const Reader rest(art_json);
    read_art(rest, rest.parse(), art);
    return art;
}

}  // namespace tx::desktop
