// Writes a Save_Game the way BinaryFormatter does: the root first, then every
// object it refers to in the order they were first met (lists, their item
// arrays, the elements), each id handed out at first meeting.

#include <cstring>
#include <limits>
#include <stdexcept>

#include "persistence/stream/nrbf.h"
#include "persistence/stream/save_stream.h"

namespace save_stream {

namespace {

// Objects and the library share one id space: the root is 1, this is 2, and next_id in write_save
// starts at 3. Changing it means moving those too.
constexpr std::int32_t library_id = 2;

// Append-only byte buffer that encodes the primitive values and small records from which
// write_save builds the stream.
class Out {
public:
    explicit Out(std::size_t expected) { bytes_.reserve(expected); }

    void u8(std::uint8_t v) { bytes_.push_back(v); }

    // Shifting out the bytes gives little-endian order whatever the host's own order; -1 becomes
    // FF FF FF FF.
    void i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        const std::uint8_t le[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                    static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
        bytes_.insert(bytes_.end(), le, le + 4);
    }

    // Copies the bit pattern rather than converting the number, so 1.0f (0x3F800000) is stored as
    // 00 00 80 3F.
    void f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        i32(static_cast<std::int32_t>(bits));
    }

    // LengthPrefixedString: byte length in 7-bit groups, lowest first.
    void text(std::string_view s) {
        if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::length_error("text too long for the save stream");
        auto n = static_cast<std::uint32_t>(s.size());
        // The high bit marks that another group follows. A length of 300 is written as AC 02: the
        // low seven bits with the flag set, then 300 >> 7 = 2.
        while (n >= 0x80) {
            u8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        u8(static_cast<std::uint8_t>(n));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }

    void reference(std::int32_t id) {
        u8(nrbf::MemberReference);
        i32(id);
    }

    // Picks the shortest record for a run of empty array slots. The one-byte count holds at most
    // 255, so a run of 256 already takes the 32-bit form.
    void nulls(std::int32_t run) {
        if (run <= 0) return;
        if (run == 1) {
            u8(nrbf::ObjectNull);
        } else if (run < 256) {
            u8(nrbf::ObjectNullMultiple256);
            u8(static_cast<std::uint8_t>(run));
        } else {
            u8(nrbf::ObjectNullMultiple);
            i32(run);
        }
    }

    // Moves the buffer out, so this must be the last call on the object.
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

std::int32_t checked_count(std::size_t n) {
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("list too long for the save stream");
    return static_cast<std::int32_t>(n);
}

template <std::size_t N>
void member_names(Out& out, const std::array<nrbf::Member, N>& members) {
    out.i32(static_cast<std::int32_t>(N));
    for (const auto& m : members) out.text(m.name);
}

// The first element of a class carries its layout; later ones point to it.
template <std::size_t N>
void element_header(Out& out, std::int32_t id, std::int32_t& first_id, std::string_view class_name,
                    const std::array<nrbf::Member, N>& members) {
    // Zero means that no element of this class has been written yet; it can't clash with a real id
    // because ids start at 1.
    if (first_id != 0) {
        out.u8(nrbf::ClassWithId);
        out.i32(id);
        out.i32(first_id);
        return;
    }
    first_id = id;
    out.u8(nrbf::ClassWithMembersAndTypes);
    out.i32(id);
    out.text(class_name);
    member_names(out, members);
    // The format wants the kinds of all members first and then their details, hence two passes.
    // Elements hold only int32 and single members, so each one is Primitive.
    for (std::size_t i = 0; i < N; ++i) out.u8(nrbf::Primitive);
    for (const auto& m : members) out.u8(m.kind == nrbf::Member_kind::single ? nrbf::Single : nrbf::Int32);
    out.i32(library_id);
}

struct List_view {
    std::string_view element_class;
    std::size_t size;
};

}  // namespace

std::string list_class_name(std::string_view element_class) {
    std::string name(nrbf::list_class_prefix);
    name.append(element_class).append(", ").append(library_name).append("]]");
    return name;
}

// The writer pads item arrays to this length: 5 entries give 4, then 8, which leaves three null
// slots.
std::int32_t list_capacity(std::size_t size) {
    if (size == 0) return 0;
    std::size_t capacity = 4;
    while (capacity < size) capacity *= 2;
    return checked_count(capacity);
}

// Emits the root, the three lists, their item arrays and then the elements. References are written
// before the objects they name, so ids are handed out in one pass and must be matched by the later
// loops in the same order.
std::vector<std::uint8_t> write_save(const Save_Game& save) {
    const List_view lists[3] = {
        {ball_info_class, save.Ball_infolist.size()},
        {ball_locks_class, save.Ball_Lockslist.size()},
        {level_locks_class, save.Level_Lockslist.size()},
    };
    // Built once and kept between calls, which works because the names depend only on constant
    // class names and not on the save being written.
    static const std::string list_names[3] = {list_class_name(lists[0].element_class),
                                              list_class_name(lists[1].element_class),
                                              list_class_name(lists[2].element_class)};
    static const std::string array_classes[3] = {std::string(ball_info_class) + "[]",
                                                 std::string(ball_locks_class) + "[]",
                                                 std::string(level_locks_class) + "[]"};

    // Every object needs an id: nine fixed ones and one per element.
    checked_count(9 + lists[0].size + lists[1].size + lists[2].size);

    // Only a size estimate to avoid regrowth. A later ball takes 30 bytes: a 5-byte reference, a
    // 9-byte header and 16 bytes of values.
    Out out(2048 + 32 * save.Ball_infolist.size() + 16 * (lists[1].size + lists[2].size));

    out.u8(nrbf::SerializedStreamHeader);
    out.i32(1);   // root id
    out.i32(-1);  // header id
    out.i32(1);   // major version
    out.i32(0);   // minor version

    out.u8(nrbf::BinaryLibrary);
    out.i32(library_id);
    out.text(library_name);

    out.u8(nrbf::ClassWithMembersAndTypes);
    out.i32(1);
    out.text(save_game_class);
    member_names(out, nrbf::save_game_members);
    for (const auto& m : nrbf::save_game_members) {
        switch (m.kind) {
            case nrbf::Member_kind::int32:
            case nrbf::Member_kind::single: out.u8(nrbf::Primitive); break;
            case nrbf::Member_kind::text: out.u8(nrbf::String); break;
            default: out.u8(nrbf::SystemClass); break;
        }
    }
    // Second pass, for the type details; a text member has none. List names are taken by position,
    // so the list members in the table must come in the order of the lists array.
    std::size_t list_index = 0;
    for (const auto& m : nrbf::save_game_members) {
        switch (m.kind) {
            case nrbf::Member_kind::int32: out.u8(nrbf::Int32); break;
            case nrbf::Member_kind::single: out.u8(nrbf::Single); break;
            case nrbf::Member_kind::text: break;
            default: out.text(list_names[list_index++]); break;
        }
    }
    out.i32(library_id);

    // Ids in order of first meeting: root 1, library 2, then the text, the
    // lists, their item arrays, and the elements.
    std::int32_t next_id = 3;
    // Member values must follow the order of the names above. An entry with neither member pointer
    // stands for the text. Null text uses no id, so the lists start at 4 with text and at 3
    // without.
    for (std::size_t i = 0; i < nrbf::save_game_scalars.size(); ++i) {
        const auto& field = nrbf::save_game_scalars[i];
        if (field.int32) {
            out.i32(save.*field.int32);
        } else if (field.single) {
            out.f32(save.*field.single);
        } else if (save.Barrier_lmit) {
            out.u8(nrbf::BinaryObjectString);
            out.i32(next_id++);
            out.text(*save.Barrier_lmit);
        } else {
            out.u8(nrbf::ObjectNull);
        }
    }
    const std::int32_t first_list_id = next_id;
    for (int i = 0; i < 3; ++i) out.reference(next_id++);

    // With text present the lists are 4 to 6, the arrays 7 to 9, and the elements begin at 10.
    const std::int32_t first_array_id = next_id;
    for (int i = 0; i < 3; ++i) {
        out.u8(nrbf::SystemClassWithMembersAndTypes);
        out.i32(first_list_id + i);
        out.text(list_names[i]);
        member_names(out, nrbf::list_members);
        out.u8(nrbf::Class);
        out.u8(nrbf::Primitive);
        out.u8(nrbf::Primitive);
        out.text(array_classes[i]);
        out.i32(library_id);
        out.u8(nrbf::Int32);
        out.u8(nrbf::Int32);
        // Hands out the array ids in list order, which is why the array loop can recompute them as
        // first_array_id + i.
        out.reference(next_id++);
        const std::int32_t size = checked_count(lists[i].size);
        out.i32(size);  // _size
        out.i32(size);  // _version: one step per append to a new list
    }

    for (int i = 0; i < 3; ++i) {
        const std::int32_t size = checked_count(lists[i].size);
        const std::int32_t capacity = list_capacity(lists[i].size);
        out.u8(nrbf::BinaryArray);
        out.i32(first_array_id + i);
        out.u8(nrbf::Single_array);
        out.i32(1);  // rank
        out.i32(capacity);
        out.u8(nrbf::Class);
        out.text(lists[i].element_class);
        out.i32(library_id);
        // Element ids run on from one list to the next: with two balls and one ball lock, the
        // balls take the first two ids and the lock the third.
        for (std::int32_t k = 0; k < size; ++k) out.reference(next_id++);
        out.nulls(capacity - size);
    }

    // Retraces the ids the arrays have just referenced, starting after the three arrays. The loops
    // below must visit the lists in that same order, or references would point to the wrong
    // elements.
    std::int32_t id = first_array_id + 3;
    std::int32_t first = 0;
    for (const auto& ball : save.Ball_infolist) {
        element_header(out, id++, first, ball_info_class, nrbf::ball_info_members);
        out.f32(ball.x_pos);
        out.f32(ball.y_pos);
        out.i32(ball.ball_id);
        out.i32(ball.ball_series);
    }
    // Each class needs its own full layout on its first element, so the remembered id is cleared
    // between lists while id keeps counting.
    first = 0;
    for (const auto& lock : save.Ball_Lockslist) {
        element_header(out, id++, first, ball_locks_class, nrbf::ball_locks_members);
        out.i32(lock.Ball_Lock_value);
    }
    first = 0;
    for (const auto& lock : save.Level_Lockslist) {
        element_header(out, id++, first, level_locks_class, nrbf::level_locks_members);
        out.i32(lock.level_Lock_value);
    }

    out.u8(nrbf::MessageEnd);
    return out.take();
}

}  // namespace save_stream
