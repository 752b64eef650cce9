/*
 * Turns a save record into JSON text and back, choosing the text of each finite float so that it
 * reads back to the same bits. Both directions walk the tables save_game_scalars and
 * save_game_members with one index, so entry i of each must describe the same member; the three
 * lists follow separately. While reading, a value that does not fit throws Bad with a finished
 * message, and from_json turns this and the parser's own exceptions into a Parsed without a save.
 */
#include "save_json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "persistence/stream/nrbf.h"

namespace save_json {

namespace {

using nlohmann::json;
using save_stream::Save_Game;

// double -> float without leaving the float range: values that round to
// FLT_MAX are kept, anything past the last rounding point is refused.
bool to_single(double d, float& out) {
    constexpr double overflow = 0x1.ffffffp127;  // halfway between FLT_MAX and 2^128
    const double magnitude = std::fabs(d);
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too.
    if (!(magnitude < overflow)) return false;
    // Converting a double beyond the float range is undefined in C++, so this narrow band gets
    // FLT_MAX with the sign of d instead of a cast. The short text for FLT_MAX, 3.4028235e+38,
    // lies slightly above it and lands here.
    if (magnitude > static_cast<double>(std::numeric_limits<float>::max()))
        out = std::copysign(std::numeric_limits<float>::max(), static_cast<float>(std::copysign(1.0, d)));
    else
        out = static_cast<float>(d);
    return true;
}

// Unlike ==, this tells -0.0 from 0.0.
bool same_bits(float a, float b) {
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// Leaves non-ASCII text as it is. Bytes that are not valid UTF-8 become the replacement character,
// where the default handler would throw.
std::string quoted(const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace); }

// Thrown by bad() and caught in from_json. It does not derive from std::exception, so main's
// handler would not catch one that got past from_json.
struct Bad {
    std::string message;
};

[[noreturn]] void bad(std::string message) { throw Bad{std::move(message)}; }

// The reference points into object, which must outlive its use.
const json& member(const json& object, const char* name, const std::string& where) {
    const auto it = object.find(name);
    if (it == object.end()) bad(where + " has no member \"" + name + "\"");
    return *it;
}

std::int32_t int32_of(const json& v, const std::string& what) {
    // The library stores non-negative integers as unsigned, and is_number_integer is true for
    // those as well, so this test must come first: read as signed, 18446744073709551615 would
    // become -1 and pass the range check.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            bad(what + " is out of the range of a 32-bit integer");
        return static_cast<std::int32_t>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
            bad(what + " is out of the range of a 32-bit integer");
        return static_cast<std::int32_t>(n);
    }
    // Numbers written with a fraction or exponent end here, even 1.0, so nothing is rounded
    // silently.
    bad(what + " must be an integer");
}

// Accepts the three strings that format_float writes for values JSON cannot express, in exactly
// that spelling; "inf" is refused. A whole number such as 3 is fine.
float single_of(const json& v, const std::string& what) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
        bad(what + " must be a number, \"NaN\", \"Infinity\" or \"-Infinity\"");
    }
    if (!v.is_number()) bad(what + " must be a number");
    float f = 0;
    if (!to_single(v.get<double>(), f)) bad(what + " is out of the range of a single-precision float");
    return f;
}

void only_members(const json& object, std::initializer_list<std::string_view> names, const std::string& where) {
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const auto name : names) known = known || key == name;
        // The key comes from the input, so it is quoted as JSON: a line break in it is escaped and
        // the message stays on one line.
        if (!known) bad(where + " has an unknown member " + quoted(key));
    }
}

// Checks the shape of the array and its entries, then leaves the values to make, which gets the
// entry and a label such as "Ball_infolist[1]" for its messages. Extra members are caught here;
// missing ones are found when make looks them up.
template <class T, class Make>
std::vector<T> list_of(const json& v, const std::string& what, std::initializer_list<std::string_view> names,
                       Make make) {
    if (!v.is_array()) bad(what + " must be an array");
    std::vector<T> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::string where = what + "[" + std::to_string(i) + "]";
        if (!v[i].is_object()) bad(where + " must be an object");
        only_members(v[i], names, where);
        out.push_back(make(v[i], where));
    }
    return out;
}

Save_Game record_of(const json& j) {
    if (!j.is_object()) bad("the record must be a JSON object");
    const std::string root = "the record";
    // Unknown names are checked before any value is read, so a misspelt member is reported under
    // the name the user typed and not as a missing one.
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (const auto& m : save_stream::nrbf::save_game_members) known = known || key == m.name;
        if (!known) bad(root + " has an unknown member " + quoted(key));
    }

    Save_Game save;
    for (std::size_t i = 0; i < save_stream::nrbf::save_game_scalars.size(); ++i) {
        const auto& field = save_stream::nrbf::save_game_scalars[i];
        const std::string name(save_stream::nrbf::save_game_members[i].name);
        const json& v = member(j, name.c_str(), root);
        // Whichever member pointer is set gives the type. An entry with neither stands for
        // Barrier_lmit, the one text member, and a null there leaves it as the new record had it.
        if (field.int32) {
            save.*field.int32 = int32_of(v, name);
        } else if (field.single) {
            save.*field.single = single_of(v, name);
        } else if (v.is_string()) {
            save.Barrier_lmit = v.get<std::string>();
        } else if (!v.is_null()) {
            bad(name + " must be a string or null");
        }
    }
    save.Ball_infolist = list_of<save_stream::Ball_info>(
        member(j, "Ball_infolist", root), "Ball_infolist", {"x_pos", "y_pos", "ball_id", "ball_series"},
        [](const json& e, const std::string& where) {
            // Braced values are evaluated in order, so with several bad members the first of them
            // in this order is the one reported.
            return save_stream::Ball_info{single_of(member(e, "x_pos", where), where + ".x_pos"),
                                          single_of(member(e, "y_pos", where), where + ".y_pos"),
                                          int32_of(member(e, "ball_id", where), where + ".ball_id"),
                                          int32_of(member(e, "ball_series", where), where + ".ball_series")};
        });
    save.Ball_Lockslist = list_of<save_stream::Ball_Locks_check>(
        member(j, "Ball_Lockslist", root), "Ball_Lockslist", {"Ball_Lock_value"},
        [](const json& e, const std::string& where) {
            return save_stream::Ball_Locks_check{
                int32_of(member(e, "Ball_Lock_value", where), where + ".Ball_Lock_value")};
        });
    save.Level_Lockslist = list_of<save_stream::Level_Locks_check>(
        member(j, "Level_Lockslist", root), "Level_Lockslist", {"level_Lock_value"},
        [](const json& e, const std::string& where) {
            return save_stream::Level_Locks_check{
                int32_of(member(e, "level_Lock_value", where), where + ".level_Lock_value")};
        });
    return save;
}

}  // namespace

std::string format_float(float value) {
    if (std::isnan(value)) return "\"NaN\"";
    if (std::isinf(value)) return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    // JSON readers take "-0" for the integer 0.
    if (value == 0 && std::signbit(value)) return "-0.0";

    char buffer[64];
    // to_chars writes no terminator, so the last byte is held back for the one that strtod needs.
    char* end = std::to_chars(buffer, buffer + sizeof buffer - 1, value).ptr;
    *end = '\0';
    // The shortest float text is read through a double by JSON readers; in the
    // rare case that lands on the other float, give the exact decimal instead.
    float back = 0;
    // Repeats what single_of will do with this text, a double first and then to_single, so the
    // check and the reader must keep to the same steps.
    if (!to_single(std::strtod(buffer, nullptr), back) || !same_bits(back, value)) {
        // Every float is exact as a double, so this text reads back to that very double, and
        // narrowing it gives value again.
        end = std::to_chars(buffer, buffer + sizeof buffer - 1, static_cast<double>(value)).ptr;
        *end = '\0';
    }
    return buffer;
}

std::string to_json(const Save_Game& save) {
    std::string out = "{\n";
    for (std::size_t i = 0; i < save_stream::nrbf::save_game_scalars.size(); ++i) {
        const auto& field = save_stream::nrbf::save_game_scalars[i];
        out += "  \"";
        out += save_stream::nrbf::save_game_members[i].name;
        out += "\": ";
        if (field.int32)
            out += std::to_string(save.*field.int32);
        else if (field.single)
            out += format_float(save.*field.single);
        else
            out += save.Barrier_lmit ? quoted(*save.Barrier_lmit) : "null";
        // The comma can be unconditional, since the lists always follow the scalars.
        out += ",\n";
    }
    // Writes one named array; entry supplies only what goes between the braces. An empty list
    // becomes [] on one line, and last drops the comma that JSON does not allow before the closing
    // brace.
    auto list = [&out](const char* name, const auto& entries, auto entry, bool last) {
        out += "  \"";
        out += name;
        out += "\": [";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            out += i == 0 ? "\n    {" : ",\n    {";
            entry(entries[i]);
            out += "}";
        }
        out += entries.empty() ? "]" : "\n  ]";
        out += last ? "\n" : ",\n";
    };
    list("Ball_infolist", save.Ball_infolist, [&out](const save_stream::Ball_info& b) {
        out += "\"x_pos\": " + format_float(b.x_pos) + ", \"y_pos\": " + format_float(b.y_pos) +
               ", \"ball_id\": " + std::to_string(b.ball_id) + ", \"ball_series\": " + std::to_string(b.ball_series);
    }, false);
    list("Ball_Lockslist", save.Ball_Lockslist, [&out](const save_stream::Ball_Locks_check& l) {
        out += "\"Ball_Lock_value\": " + std::to_string(l.Ball_Lock_value);
    }, false);
    list("Level_Lockslist", save.Level_Lockslist, [&out](const save_stream::Level_Locks_check& l) {
        out += "\"level_Lock_value\": " + std::to_string(l.level_Lock_value);
    }, true);
    out += "}\n";
    return out;
}

// Bad input comes back as a message with no save, never as an exception; running out of memory
// still throws and is left to the caller.
Parsed from_json(std::string_view text) {
    try {
        return Parsed{record_of(json::parse(text)), {}};
    } catch (const Bad& b) {
        return Parsed{std::nullopt, b.message};
    } catch (const json::exception& e) {
        return Parsed{std::nullopt, e.what()};
    }
}

}  // namespace save_json
