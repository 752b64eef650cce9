// Reads a save stream. The file lives on the player's device, so every byte is
// untrusted: each length, count and id is checked against what is really
// there, nothing is sized by a count before the bytes behind it are seen, and
// nothing recurses. Records are first collected into a flat table, then the
// root is followed down its three fixed levels (list, item array, element).

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "persistence/stream/nrbf.h"
#include "persistence/stream/save_stream.h"

namespace save_stream {

namespace {

using nrbf::Member;
using nrbf::Member_kind;

// Thrown by refuse() and turned into an error message by read_save(). The type is local to this
// source file, so callers deal with a Read_Result and not with this exception.
struct Refusal {
    std::string message;
};

[[noreturn]] void refuse(std::string message) { throw Refusal{std::move(message)}; }

// A name from the file, fit for a one-line message.
std::string shown(std::string_view s) {
    // Counts input bytes, not output characters. An escaped byte grows to four characters, so the
    // result can reach 320 characters plus the quotes and the dots.
    constexpr std::size_t most = 80;
    std::string out = "'";
    for (std::size_t i = 0; i < s.size() && i < most; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Backslash and quote are escaped along with control and non-ASCII bytes, so a name cannot
        // break the line or seem to end early. A newline byte comes out as \x0a.
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '\'') {
            out += static_cast<char>(c);
        } else {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (s.size() > most) out += "...";
    return out + "'";
}

// Takes the sequence length from the lead byte, then gathers six bits from each continuation byte.
// E2 82 AC starts with 2, becomes 0x82 and then 0x20AC. Bytes 0x80 to 0xC1 are refused as lead
// bytes: they are continuations or could only start an overlong pair.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
            cp = c & 0x1fu;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            cp = c & 0x0fu;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // The remaining size includes the lead byte, hence <= and not <. With extra = 2 and only
        // two bytes left, the sequence is cut off and the loop below would read past the end.
        if (s.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || (cp >= 0xd800 && cp <= 0xdfff) ||
            cp > 0x10ffff)
            return false;
        i += extra + 1;
    }
    return true;
}

// A forward-only cursor over the input. Each read compares its size with left() before it moves
// pos_, so pos_ never passes the end and the subtraction in left() cannot wrap.
class In {
public:
    explicit In(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t offset() const { return pos_; }
    std::size_t left() const { return bytes_.size() - pos_; }

    [[noreturn]] void fail(const std::string& what) const { refuse("at byte " + std::to_string(pos_) + ": " + what); }

    std::uint8_t u8(const char* what) {
        if (left() < 1) [[unlikely]]
            ends_inside(what);
        return bytes_[pos_++];
    }

    // Numbers are little-endian in the stream and may start at any offset, so the bytes are copied
    // out rather than read through a cast pointer. Big-endian machines swap them afterwards.
    std::uint32_t u32(const char* what) {
        if (left() < 4) [[unlikely]]
            ends_inside(what);
        std::uint32_t u;
        std::memcpy(&u, bytes_.data() + pos_, 4);
        pos_ += 4;
        if constexpr (std::endian::native == std::endian::big)
            u = (u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24);
        return u;
    }

    std::int32_t i32(const char* what) { return static_cast<std::int32_t>(u32(what)); }

    // Zero has to be refused here because Value and Slot use a reference of 0 for null, and
    // last_meta_ uses 0 for "nothing cached yet".
    std::int32_t id(const char* what) {
        const std::int32_t v = i32(what);
        if (v <= 0) fail(std::string(what) + " " + std::to_string(v) + " is not a positive id");
        return v;
    }

    // LengthPrefixedString: a 7-bit-encoded byte length of at most five groups, then the bytes.
    std::string_view text(const char* what) {
        std::uint32_t length = 0;
        for (int group = 0;; ++group) {
            const std::uint8_t b = u8(what);
            // The fifth group is shifted by 28, which leaves room for three bits below bit 31. The
            // test also refuses a set continuation bit, so the loop ends here at the latest. For a
            // short case, AC 02 gives 44 + (2 << 7) = 300.
            if (group == 4 && b > 0x07) fail(std::string("the length of ") + what + " does not fit in 31 bits");
            length |= static_cast<std::uint32_t>(b & 0x7f) << (7 * group);
            if ((b & 0x80) == 0) break;
        }
        // Checked before the position moves, so a length that is too large neither advances the
        // cursor nor yields a view.
        if (length > left())
            fail(std::string(what) + " claims " + std::to_string(length) + " bytes but only " +
                 std::to_string(left()) + " remain");
        const auto* start = reinterpret_cast<const char*>(bytes_.data() + pos_);
        pos_ += length;
        // The view points into the input and copies nothing, so it is valid only as long as the
        // caller's bytes are.
        return {start, length};
    }

private:
    [[noreturn]] void ends_inside(const char* what) const { fail(std::string("the stream ends inside ") + what); }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// The list kinds follow in the same order as their element kinds. type_fits() subtracts ball_list
// from a list's kind to index element_infos: ball_lock_list gives 1, the ball_locks entry.
enum class Class_kind : std::uint8_t {
    save_game,
    ball_info,
    ball_locks,
    level_locks,
    ball_list,
    ball_lock_list,
    level_lock_list,
};

struct Class_info {
    Class_kind kind;
    std::string_view name;  // for messages; a list's own name carries the library
    std::span<const Member> members;
};

constexpr Class_info save_game_info{Class_kind::save_game, save_game_class, nrbf::save_game_members};
// The index is shared with list_infos and with the `which` argument of entries(): 0 for balls, 1
// for ball locks, 2 for level locks. Reordering one table alone would pair a list with the wrong
// element class.
constexpr Class_info element_infos[3] = {
    {Class_kind::ball_info, ball_info_class, nrbf::ball_info_members},
    {Class_kind::ball_locks, ball_locks_class, nrbf::ball_locks_members},
    {Class_kind::level_locks, level_locks_class, nrbf::level_locks_members},
};
constexpr Class_info list_infos[3] = {
    {Class_kind::ball_list, "the list of Save_Fn+Ball_info", nrbf::list_members},
    {Class_kind::ball_lock_list, "the list of Save_Fn+Ball_Locks_check", nrbf::list_members},
    {Class_kind::level_lock_list, "the list of Save_Fn+Level_Locks_check", nrbf::list_members},
};

// Called only for the three list kinds, since type_fits() handles every other kind first. That is
// why the default can stand for level_lock_list.
std::size_t list_index(Member_kind kind) {
    switch (kind) {
        case Member_kind::ball_list: return 0;
        case Member_kind::ball_lock_list: return 1;
        default: return 2;
    }
}

// "System.Collections.Generic.List`1[[<element>, <any library>]]". The library
// part is not compared: the record classes are known by their names.
bool names_list_of(std::string_view name, std::string_view element) {
    if (!name.starts_with(nrbf::list_class_prefix)) return false;
    name.remove_prefix(nrbf::list_class_prefix.size());
    if (!name.starts_with(element)) return false;
    name.remove_prefix(element.size());
    // The comma right after the element name makes the match exact: a class whose name merely
    // begins with the wanted one is refused.
    return name.starts_with(", ") && name.ends_with("]]");
}

// Returns a pointer into the constant tables or null for an unknown name. The tables live as long
// as the program, so a Layout can keep the pointer.
const Class_info* class_by_name(std::string_view name) {
    if (name == save_game_info.name) return &save_game_info;
    for (const auto& info : element_infos)
        if (name == info.name) return &info;
    for (std::size_t i = 0; i < 3; ++i)
        if (names_list_of(name, element_infos[i].name)) return &list_infos[i];
    return nullptr;
}

// Leaves out the save game and the lists, so an array can be declared only with one of the three
// element classes.
const Class_info* element_by_name(std::string_view name) {
    for (const auto& info : element_infos)
        if (name == info.name) return &info;
    return nullptr;
}

// What a member holds once read: a number, or a reference (0 for null).
struct Value {
    // Kept as raw bits because the member table, not the stream position, decides between number()
    // and single().
    std::uint32_t raw = 0;  // the four bytes of a number member
    std::int32_t ref = 0;

    std::int32_t number() const { return static_cast<std::int32_t>(raw); }
    float single() const { return std::bit_cast<float>(raw); }
};

// An item array slot: a reference, or a run of nulls.
struct Slot {
    // Either ref is positive and nulls is 0, or ref is 0 and nulls is at least 1. A whole run of
    // nulls takes one Slot.
    std::int32_t ref = 0;
    std::int32_t nulls = 0;
};

// One entry of the flat table. It refers to its contents by index rather than by pointer, because
// the vectors it points into are still growing while records are collected.
struct Object {
    enum class Type : std::uint8_t { record, text, array } type;
    // A text has no class and carries save_game as a filler, which follow() does not compare.
    Class_kind kind;             // record: its class; array: its element class
    std::int32_t id;
    std::uint32_t first = 0;   // into values, slots or texts
    // Set for arrays only. It can be smaller than length: three references and a run of five nulls
    // give count 4 and length 8.
    std::uint32_t count = 0;   // slots held
    std::int32_t length = 0;   // array length
    std::uint32_t offset = 0;  // where its record starts, for messages
};

// A class record's member order, mapped onto the known members.
struct Layout {
    const Class_info* info;
    // Sized for Save_Game's 29 members, the largest table. If a stream names y_pos before x_pos,
    // member_at[0] is 1 and member_at[1] is 0.
    std::array<std::uint8_t, 29> member_at;  // stream position -> known member index
    bool numbers_only;                       // every member an Int32 or Single
};

// Works in two phases: read() first collects all records without following a reference, as a
// reference may point forward, then resolve() follows them. Pointers into the vectors are taken
// only in the second phase, when nothing is appended any more. An instance reads one stream once.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : in_(bytes) {
        // A ball takes about 30 bytes: one object, one slot, four values.
        const std::size_t balls = std::min<std::size_t>(bytes.size() / 30, 1u << 16);
        // Only a starting capacity, drawn from the real input size and capped at 65536 balls. An
        // input of 3000 bytes gives 100 balls, hence room for 116 objects, 116 slots and 464
        // values.
        objects_.reserve(balls + 16);
        slots_.reserve(balls + 16);
        values_.reserve(4 * balls + 64);
    }

    Save_Game read() {
        header();
        // All the work is in the condition: records() consumes one record per call. Each call
        // either moves forward or throws, so the loop ends.
        while (records()) {
        }
        return resolve();
    }

private:
    void header() {
        if (in_.left() == 0) in_.fail("the file is empty");
        if (in_.u8("the header") != nrbf::SerializedStreamHeader)
            in_.fail("not a save stream: it does not start with a serialization header");
        // Only noted here. The object it names comes later in the stream and is looked up in
        // resolve().
        root_id_ = in_.id("the root id");
        in_.i32("the header");  // HeaderId: not used by a single-record stream
        const std::int32_t major = in_.i32("the header");
        const std::int32_t minor = in_.i32("the header");
        if (major != 1 || minor != 0)
            in_.fail("stream version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    }

    // One top-level record; false after MessageEnd.
    bool records() {
        const std::size_t at = in_.offset();
        // The argument completes the message of ends_inside(), so a file cut off between records
        // is reported as lacking its end record.
        const std::uint8_t type = in_.u8("the message: there is no end record");
        switch (type) {
            case nrbf::BinaryLibrary: {
                // Only the id is kept. The library's name is read to step over it and is not
                // compared with anything.
                const std::int32_t id = in_.id("a library id");
                in_.text("a library name");
                if (!libraries_.insert(id).second) fail_at(at, "library id " + std::to_string(id) + " appears twice");
                return true;
            }
            case nrbf::ClassWithMembersAndTypes:
            case nrbf::SystemClassWithMembersAndTypes: class_record(at, type); return true;
            case nrbf::ClassWithId: {
                const std::int32_t id = in_.id("an object id");
                const std::int32_t meta = in_.id("a metadata id");
                // The class has to be defined by an earlier record, since its layout is needed at
                // once to know how many values follow and of what kind.
                const Layout* layout = layout_of(meta);
                if (!layout)
                    fail_at(at, "object " + std::to_string(id) + " takes its class from object " +
                                    std::to_string(meta) + ", which has not defined one");
                member_values(at, id, *layout);
                return true;
            }
            case nrbf::BinaryObjectString: text_record(at); return true;
            case nrbf::BinaryArray: array_record(at); return true;
            case nrbf::MessageEnd:
                // The end record has to be the last byte of the file, so data appended to a stream
                // makes the whole save unreadable.
                if (in_.left() != 0)
                    in_.fail(std::to_string(in_.left()) + " bytes follow the end of the message");
                return false;
            default:
                fail_at(at, "record type " + std::to_string(type) + " does not belong in a save stream");
        }
    }

    [[noreturn]] void fail_at(std::size_t at, const std::string& what) const {
        refuse("at byte " + std::to_string(at) + ": " + what);
    }

    void library(std::size_t at, std::int32_t id) const {
        // Callers pass an unchecked number. Zero or a negative id needs no test of its own,
        // because only positive ids are ever put into the set.
        if (!libraries_.contains(id)) fail_at(at, "library " + std::to_string(id) + " is not declared before use");
    }

    // Remembers the last hit, so a run of objects of one class skips the hash lookup. A miss is
    // not remembered. The cached pointer stays valid as layouts_ grows, because unordered_map does
    // not move its elements.
    const Layout* layout_of(std::int32_t meta) {
        if (meta == last_meta_) return last_layout_;
        const auto it = layouts_.find(meta);
        if (it == layouts_.end()) return nullptr;
        last_meta_ = meta;
        last_layout_ = &it->second;
        return last_layout_;
    }

    // Reads a class definition together with its first object. The stream gives all member names,
    // then all type codes, then the extra type information, then a library id for one of the two
    // record types, and last the values. The loops have to keep this order.
    void class_record(std::size_t at, std::uint8_t type) {
        const std::int32_t id = in_.id("an object id");
        const std::string_view name = in_.text("a class name");
        const Class_info* info = class_by_name(name);
        if (!info) fail_at(at, "unknown class " + shown(name));
        const std::string_view cname = info->name;
        const std::int32_t count = in_.i32("a member count");
        // The sign is tested before the cast, which would turn a negative count into a huge one.
        // Once the count matches, the loops below run at most 29 times.
        if (count < 0 || static_cast<std::size_t>(count) != info->members.size())
            fail_at(at, std::string(cname) + " has " + std::to_string(count) + " members instead of " +
                            std::to_string(info->members.size()));

        Layout layout{info, {}, true};
        for (const Member& m : info->members)
            layout.numbers_only =
                layout.numbers_only && (m.kind == Member_kind::int32 || m.kind == Member_kind::single);
        // With the count already equal to the table's size, refusing unknown and repeated names
        // means that every known member occurs exactly once. member_at is then a permutation and
        // no value is left unfilled.
        std::array<bool, 29> seen{};
        const std::size_t n = info->members.size();
        for (std::size_t k = 0; k < n; ++k) {
            const std::string_view member = in_.text("a member name");
            // Usually in the known order; any other order is matched by name.
            std::size_t j = k;
            // Trying the same position first costs one comparison per member for a stream in table
            // order. The search from 0 runs only when that fails.
            if (info->members[j].name != member) {
                j = 0;
                while (j < n && info->members[j].name != member) ++j;
            }
            if (j == n) fail_at(at, std::string(cname) + " has no member " + shown(member));
            if (seen[j]) fail_at(at, std::string(cname) + " names member " + shown(member) + " twice");
            seen[j] = true;
            layout.member_at[k] = static_cast<std::uint8_t>(j);
        }

        std::array<std::uint8_t, 29> binary_types{};
        for (std::size_t k = 0; k < n; ++k) {
            binary_types[k] = in_.u8("the member types");
            if (binary_types[k] > nrbf::PrimitiveArray)
                in_.fail("member type " + std::to_string(binary_types[k]) + " is unknown");
        }
        for (std::size_t k = 0; k < n; ++k) {
            // Type codes come in stream order, so the table entry has to be found through
            // member_at before the two can be compared.
            const Member& member = info->members[layout.member_at[k]];
            std::uint8_t primitive = 0;
            std::string_view class_name;
            const std::uint8_t bt = binary_types[k];
            if (bt == nrbf::Primitive || bt == nrbf::PrimitiveArray) {
                primitive = in_.u8("the member type information");
            } else if (bt == nrbf::SystemClass) {
                class_name = in_.text("a member's class name");
            } else if (bt == nrbf::Class) {
                class_name = in_.text("a member's class name");
                library(at, in_.i32("a library id"));
            }
            // Checked once per definition. Later objects that reuse the layout through ClassWithId
            // need no type check of their own.
            if (!type_fits(*info, member.kind, bt, primitive, class_name))
                fail_at(at, "member " + std::string(member.name) + " of " + std::string(cname) +
                                " is not of the type a save holds");
        }
        // Only this record type carries a library id, placed between the type information and the
        // values. Skipping it, or reading it for a system class, would shift all values by four
        // bytes.
        if (type == nrbf::ClassWithMembersAndTypes) library(at, in_.i32("a library id"));

        // try_emplace leaves an existing entry alone and reports it, which reveals a second
        // definition under the same id. Ids shared with other kinds of objects are found later by
        // index_objects().
        const auto [it, fresh] = layouts_.try_emplace(id, layout);
        if (!fresh) fail_at(at, "object id " + std::to_string(id) + " appears twice");
        member_values(at, id, it->second);
    }

    static bool type_fits(const Class_info& owner, Member_kind kind, std::uint8_t bt, std::uint8_t primitive,
                          std::string_view class_name) {
        switch (kind) {
            case Member_kind::int32: return bt == nrbf::Primitive && primitive == nrbf::Int32;
            case Member_kind::single: return bt == nrbf::Primitive && primitive == nrbf::Single;
            case Member_kind::text: return bt == nrbf::String;
            case Member_kind::items: {
                // An array of the list's own element class.
                const auto& element = element_infos[static_cast<std::size_t>(owner.kind) -
                                                    static_cast<std::size_t>(Class_kind::ball_list)];
                // The exact length closes the gap between the prefix and suffix tests: nothing may
                // stand between the element name and the brackets.
                return bt == nrbf::Class && class_name.size() == element.name.size() + 2 &&
                       class_name.starts_with(element.name) && class_name.ends_with("[]");
            }
            default:
                // The member may be declared with either class code. The name decides, and it has
                // to be a list of the element class that belongs to this member.
                return (bt == nrbf::SystemClass || bt == nrbf::Class) &&
                       names_list_of(class_name, element_infos[list_index(kind)].name);
        }
    }

    // Stores the values under their table positions rather than in stream order, so that resolve()
    // can use fixed indexes. It serves both a class's first object and later ones that borrow its
    // layout.
    void member_values(std::size_t at, std::int32_t id, const Layout& layout) {
        const std::size_t n = layout.info->members.size();
        const std::size_t first = values_.size();
        // Grows by at most 29 values per record, and by the size of a known table, not by a number
        // from the stream.
        values_.resize(values_.size() + n);
        add(Object{Object::Type::record, layout.info->kind, id, narrow(first), 0, 0, narrow(at)});
        if (layout.numbers_only) {
            // The elements: a run of four-byte numbers, checked once.
            for (std::size_t k = 0; k < n; ++k) values_[first + layout.member_at[k]].raw = in_.u32("the member values");
            return;
        }
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t j = layout.member_at[k];
            const Member& member = layout.info->members[j];
            // Remains valid across the text_record() call below, which appends to objects_ and
            // texts_ but not to values_.
            Value& v = values_[first + j];
            switch (member.kind) {
                case Member_kind::int32:
                case Member_kind::single: v.raw = in_.u32("the member values"); break;
                default: {
                    const std::size_t value_at = in_.offset();
                    const std::uint8_t type = in_.u8("the member values");
                    if (type == nrbf::MemberReference) {
                        // The target may not have been read yet, so it is neither looked up nor
                        // type-checked before resolve().
                        v.ref = in_.id("a reference");
                    } else if (type == nrbf::ObjectNull) {
                        // Accepted for all reference members at this point. Later a null text
                        // leaves Barrier_lmit unset, while a null list is refused by follow().
                        v.ref = 0;
                    } else if (type == nrbf::BinaryObjectString && member.kind == Member_kind::text) {
                        // Only the text may stand inline. Its id is stored like any reference, so
                        // resolve() need not know where the text stood.
                        v.ref = text_record(value_at);
                    } else {
                        fail_at(value_at, "record type " + std::to_string(type) + " cannot be the value of " +
                                              std::string(member.name));
                    }
                    break;
                }
            }
        }
    }

    std::int32_t text_record(std::size_t at) {
        const std::int32_t id = in_.id("an object id");
        const std::string_view text = in_.text("a text");
        if (!valid_utf8(text)) fail_at(at, "text " + std::to_string(id) + " is not valid UTF-8");
        // Takes the index before the push below, so first names the text that is about to be
        // added.
        add(Object{Object::Type::text, Class_kind::save_game, id, narrow(texts_.size()), 0, 0, narrow(at)});
        texts_.push_back(text);
        return id;
    }

    void array_record(std::size_t at) {
        const std::int32_t id = in_.id("an object id");
        const std::uint8_t shape = in_.u8("an array header");
        if (shape != nrbf::Single_array) fail_at(at, "array " + std::to_string(id) + " is not single-dimensional");
        const std::int32_t rank = in_.i32("an array header");
        if (rank != 1) fail_at(at, "array " + std::to_string(id) + " has rank " + std::to_string(rank));
        const std::int32_t length = in_.i32("an array length");
        if (length < 0) fail_at(at, "array " + std::to_string(id) + " has length " + std::to_string(length));
        if (in_.u8("an array header") != nrbf::Class)
            fail_at(at, "array " + std::to_string(id) + " does not hold record objects");
        const std::string_view element = in_.text("an array's class name");
        // Read before the class name is judged, because the library id directly follows the name
        // in the stream.
        library(at, in_.i32("a library id"));
        const Class_info* info = element_by_name(element);
        if (!info) fail_at(at, "array " + std::to_string(id) + " holds unknown class " + shown(element));

        const std::size_t first = slots_.size();
        std::int32_t filled = 0;
        // Counts logical entries, not slots. For length 4, a reference and a run of three nulls
        // move filled from 0 to 1 to 4 and add two slots. A huge length therefore allocates
        // nothing by itself.
        while (filled < length) {
            const std::size_t slot_at = in_.offset();
            const std::uint8_t type = in_.u8("an array's entries");
            std::int32_t run = 0;
            if (type == nrbf::MemberReference) {
                slots_.push_back(Slot{in_.id("a reference"), 0});
                ++filled;
                continue;
            } else if (type == nrbf::ObjectNull) {
                run = 1;
            } else if (type == nrbf::ObjectNullMultiple256) {
                run = in_.u8("a null run");
            } else if (type == nrbf::ObjectNullMultiple) {
                run = in_.i32("a null run");
            } else {
                fail_at(slot_at, "record type " + std::to_string(type) + " cannot be an entry of array " +
                                     std::to_string(id));
            }
            // A run of zero or less would make no progress or go backwards. Comparing with the
            // remaining room, instead of adding first, avoids overflow because filled never
            // exceeds length.
            if (run <= 0 || run > length - filled)
                fail_at(slot_at, "a run of " + std::to_string(run) + " nulls does not fit array " +
                                     std::to_string(id) + " (" + std::to_string(length - filled) +
                                     " slots left)");
            slots_.push_back(Slot{0, run});
            filled += run;
        }
        add(Object{Object::Type::array, info->kind, id, narrow(first), narrow(slots_.size() - first), length, narrow(at)});
    }

    void add(const Object& object) { objects_.push_back(object); }

    // Every count here is below the input's size, which read_save keeps under 2^31.
    static std::uint32_t narrow(std::size_t n) { return static_cast<std::uint32_t>(n); }

    // --- Following the root down ---

    // Who holds a reference, put into words only when something is wrong.
    struct Holder {
        std::string_view member;
        const char* part = "";
        // The part extends the member name, as in "Ball_infolist._items". An entry of -1 means
        // that no single entry is concerned; entry 3 reads "Ball_infolist entry 3".
        std::int32_t entry = -1;

        std::string words() const {
            std::string s(member);
            s += part;
            if (entry >= 0) s += " entry " + std::to_string(entry);
            return s;
        }
    };

    // Ids are looked up through a table when they are dense (as every writer
    // makes them), else by binary search over the sorted objects.
    void index_objects() {
        std::int64_t max_id = 0;
        for (const Object& o : objects_) max_id = std::max<std::int64_t>(max_id, o.id);
        // Keeps the table in proportion to the objects really present: with 100 objects the
        // largest id may be 264. A single object with an id near two billion takes the sorting
        // path instead of forcing a huge allocation.
        if (max_id <= 2 * static_cast<std::int64_t>(objects_.size()) + 64) {
            by_id_.assign(static_cast<std::size_t>(max_id) + 1, 0);
            for (std::size_t i = 0; i < objects_.size(); ++i) {
                std::uint32_t& slot = by_id_[static_cast<std::size_t>(objects_[i].id)];
                // Zero marks a free place, which is why positions are stored plus one. For a
                // duplicate, the larger offset is reported: the place where the id came up again.
                if (slot != 0)
                    fail_at(std::max(objects_[i].offset, objects_[slot - 1].offset),
                            "object id " + std::to_string(objects_[i].id) + " appears twice");
                slot = static_cast<std::uint32_t>(i + 1);
            }
            return;
        }
        // Reordering is harmless to the contents, as each object carries its own indexes into the
        // other vectors. Duplicates end up side by side, and by_id_ stays empty, which tells
        // find() to search.
        std::sort(objects_.begin(), objects_.end(), [](const Object& a, const Object& b) { return a.id < b.id; });
        for (std::size_t i = 1; i < objects_.size(); ++i)
            if (objects_[i].id == objects_[i - 1].id)
                fail_at(std::max(objects_[i].offset, objects_[i - 1].offset),
                        "object id " + std::to_string(objects_[i].id) + " appears twice");
    }

    // Valid only after index_objects() has run, since both paths depend on its result. Returns
    // null for an id that is not in the stream.
    const Object* find(std::int32_t id) const {
        if (!by_id_.empty()) {
            // The order matters: the sign test comes before the cast and the size test before the
            // access.
            if (id <= 0 || static_cast<std::size_t>(id) >= by_id_.size() || by_id_[static_cast<std::size_t>(id)] == 0)
                return nullptr;
            return &objects_[by_id_[static_cast<std::size_t>(id)] - 1];
        }
        const auto it = std::lower_bound(objects_.begin(), objects_.end(), id,
                                         [](const Object& o, std::int32_t key) { return o.id < key; });
        return it == objects_.end() || it->id != id ? nullptr : &*it;
    }

    [[noreturn]] static void missing(const std::string& who, std::int32_t id) {
        refuse(who + " refers to object " + std::to_string(id) + ", which is not in the stream");
    }

    // Turns a reference into an object of the expected type and class, or refuses. Callers can
    // then use first without further checks, because the type says which vector it indexes and the
    // class says how many values are there.
    const Object& follow(std::int32_t id, Object::Type type, Class_kind kind, const char* what,
                         std::string_view what_name, const Holder& who) const {
        if (id == 0) refuse(who.words() + " is null");
        const Object* o = find(id);
        if (!o) missing(who.words(), id);
        if (o->type != type || (type != Object::Type::text && o->kind != kind))
            refuse(who.words() + " refers to object " + std::to_string(id) + ", which is not " + what +
                   std::string(what_name));
        return *o;
    }

    Save_Game resolve() {
        // Has to come first, as each lookup below goes through find(). It also settles that ids
        // are unique, so a reference has one possible target.
        index_objects();
        // Every reference must land, followed or not.
        for (const Value& v : values_)
            if (v.ref != 0 && !find(v.ref)) missing("a member", v.ref);
        for (const Slot& slot : slots_)
            if (slot.ref != 0 && !find(slot.ref)) missing("an array entry", slot.ref);

        const Object* root = find(root_id_);
        if (!root) missing("the header", root_id_);
        if (root->type != Object::Type::record || root->kind != Class_kind::save_game)
            fail_at(root->offset, "the root object is not a " + std::string(save_game_class) + " record");

        Save_Game save;
        // Points at 29 consecutive values in table order, so v[i] and save_game_scalars[i] speak
        // of the same member.
        const Value* v = &values_[root->first];
        for (std::size_t i = 0; i < nrbf::save_game_scalars.size(); ++i) {
            const auto& field = nrbf::save_game_scalars[i];
            // At position 7 both pointers are null, so neither assignment runs and the text is
            // left to the step below.
            if (field.int32) save.*field.int32 = v[i].number();
            if (field.single) save.*field.single = v[i].single();
        }
        // A null reference leaves the optional without a value, which stays distinct from a text
        // of length zero.
        if (const std::int32_t ref = v[nrbf::text_member].ref; ref != 0) {
            const Object& text =
                follow(ref, Object::Type::text, Class_kind::save_game, "a text", "", Holder{"Barrier_lmit"});
            // The stored text is a view into the input, so it has to be copied for the record to
            // outlive those bytes.
            save.Barrier_lmit = std::string(texts_[text.first]);
        }

        const std::size_t lists = nrbf::first_list_member;
        // The order of e follows ball_info_members: two floats, then two integers. It does not
        // depend on the order in the file, which member_values() has already undone.
        entries(v[lists].ref, 0, save.Ball_infolist, [](const Value* e) {
            return Ball_info{e[0].single(), e[1].single(), e[2].number(), e[3].number()};
        });
        entries(v[lists + 1].ref, 1, save.Ball_Lockslist, [](const Value* e) { return Ball_Locks_check{e[0].number()}; });
        entries(v[lists + 2].ref, 2, save.Level_Lockslist,
                [](const Value* e) { return Level_Locks_check{e[0].number()}; });
        return save;
    }

    // Walks one list from its record to its array to its elements, checking type and class at each
    // step. The depth is fixed, so references that form a circle cannot keep it running.
    template <class T, class Make>
    void entries(std::int32_t list_ref, std::size_t which, std::vector<T>& out, Make make) const {
        const std::string_view member = nrbf::save_game_members[nrbf::first_list_member + which].name;
        const Class_info& element = element_infos[which];
        const Object& list =
            follow(list_ref, Object::Type::record, list_infos[which].kind, "", list_infos[which].name, {member});
        const Value* fields = &values_[list.first];
        const Object& items =
            follow(fields[0].ref, Object::Type::array, element.kind, "an array of ", element.name, {member, "._items"});
        const std::int32_t size = fields[1].number();
        // This bounds _size by the array's logical length only. Null runs can make that length
        // large without any entries behind it, so the steps below need their own limit.
        if (size < 0 || size > items.length)
            refuse(std::string(member) + " has _size " + std::to_string(size) + " but its array has " +
                   std::to_string(items.length) + " slots");

        // The slot count is backed by bytes in the file, unlike _size. An array of a million nulls
        // in one run has one slot, so only one entry is reserved.
        out.reserve(std::min<std::size_t>(static_cast<std::size_t>(size), items.count));
        const Slot* slots = slots_.data() + items.first;
        // Indexing slots by entry number works as long as each slot stands for one entry. If _size
        // exceeds the slot count, a null run must come earlier, and follow() refuses it before the
        // index leaves the array. With two references and a run of two nulls, _size 2 succeeds and
        // _size 3 stops at slots[2].
        for (std::int32_t index = 0; index < size; ++index) {
            // Null runs only come after the entries; the first one inside _size is refused.
            const Slot& slot = slots[index];
            const Object& e =
                follow(slot.ref, Object::Type::record, element.kind, "", element.name, {member, "", index});
            out.push_back(make(&values_[e.first]));
        }
    }

    In in_;
    std::int32_t root_id_ = 0;
    std::vector<Object> objects_;
    // Each record's values lie next to each other in table order, starting at its first index.
    std::vector<Value> values_;
    std::vector<Slot> slots_;
    std::vector<std::string_view> texts_;  // views into the input
    std::vector<std::uint32_t> by_id_;  // id -> index + 1, when ids are dense
    // Keyed by the id of the object that defined the class, which is what ClassWithId names as its
    // metadata id.
    std::unordered_map<std::int32_t, Layout> layouts_;
    std::unordered_set<std::int32_t> libraries_;
    // Starts at 0, which id() never returns, so the null layout beside it cannot be handed out as
    // a hit.
    std::int32_t last_meta_ = 0;
    const Layout* last_layout_ = nullptr;
};

}  // namespace

// Returns either a complete save or a message, never a half-filled record, because refusals unwind
// the Reader and everything it had collected.
Read_Result read_save(std::span<const std::uint8_t> bytes) {
    // Offsets and indexes are stored in 32 bits, and narrow() casts without a check, so the size
    // has to be limited before a Reader is made.
    if (bytes.size() > 0x7fffffffu)
        return Read_Result{std::nullopt, "the file is " + std::to_string(bytes.size()) + " bytes, far too large for a save"};
    try {
        Reader reader(bytes);
        return Read_Result{reader.read(), {}};
    } catch (const Refusal& r) {
        return Read_Result{std::nullopt, r.message};
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported like any other unreadable save, so the caller has one
        // failure path to handle.
        return Read_Result{std::nullopt, "not enough memory to read the save"};
    }
}

}  // namespace save_stream
