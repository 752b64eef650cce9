// The reader: it takes back what the writer wrote, takes streams laid out in
// the other ways the format allows, and refuses everything else with a reason,
// without reading past the bytes or allocating by a count it has not checked.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

#include "stream_bytes.h"

// Records the largest single allocation, so that a test can show that a count
// read from the stream never sizes one.
namespace {
// Needs no run-time initialisation, which matters because operator new can already run while the
// global strings below are being built.
std::atomic<std::size_t> largest_allocation{0};
}

// Replaces the allocator for the whole test program, so allocations made inside read_save are seen
// as well.
void* operator new(std::size_t n) {
    std::size_t seen = largest_allocation.load();
    // A failed exchange reloads seen, so the loop ends once this size is stored or another thread
    // has recorded one at least as large.
    while (n > seen && !largest_allocation.compare_exchange_weak(seen, n)) {
    }
    // malloc(0) may return null, which would look like exhausted memory here, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
// Goes through the function above so that array allocations are measured too.
void* operator new[](std::size_t n) { return operator new(n); }
// GCC sees free() in a replaced operator delete as a mismatch; here new is malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// The compiler may choose the sized forms, so they are replaced along with the plain ones; free
// needs no size.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace stream_test;
using save_stream::read_save;
using save_stream::Save_Game;
using save_stream::write_save;

const std::string ball_class(save_stream::ball_info_class);

// A refusal is recorded as a failure without stopping the test. The default save returned then
// spares the caller from dereferencing a missing one.
Save_Game read_ok(const Bytes& bytes) {
    const auto result = read_save(bytes);
    EXPECT_TRUE(result) << result.error;
    return result ? *result.save : Save_Game{};
}

TEST(StreamReader, ReadsBackWhatTheWriterWrote) {
    struct Case {
        const char* name;
        Save_Game save;
    };
    std::vector<Case> cases;
    cases.push_back({"new game", Save_Game{}});
    cases.push_back({"typical", sample(12, 3, 2)});
    cases.push_back({"thousand balls", sample(1000, 11, 6)});
    Save_Game extremes = sample(3);
    extremes.score = std::numeric_limits<std::int32_t>::max();
    extremes.goldcoins = std::numeric_limits<std::int32_t>::min();
    extremes.Cam_Pos_Z = std::numeric_limits<float>::max();
    extremes.Frame_1_Pos_Y = std::numeric_limits<float>::denorm_min();
    extremes.Frame_2_Pos_Y = -std::numeric_limits<float>::infinity();
    // As a float, -0.0f compares equal to 0.0f, so it takes the byte comparison below to be sure
    // that the sign survived.
    extremes.Ball_infolist[1].x_pos = -0.0f;
    cases.push_back({"extremes", extremes});
    Save_Game texts = sample(1);
    // An empty text is a value, distinct from no text at all, and must come back as such.
    texts.Barrier_lmit = "";
    cases.push_back({"empty text", texts});
    texts.Barrier_lmit = "2048QDI \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb1";
    cases.push_back({"non-ASCII text", texts});
    texts.Barrier_lmit = std::string(300, '7');
    cases.push_back({"long text", texts});
    // The stored counts are members in their own right. The lists hold 2, 1 and 0 entries, and
    // neither writer nor reader may bring 40, -3 and 5 into line with them.
    Save_Game counts = sample(2, 1, 0);
    counts.ballList_count = 40;
    counts.ballLockList_count = -3;
    counts.levelLockList_count = 5;
    cases.push_back({"counts that disagree with the lists", counts});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = write_save(c.save);
        const Save_Game back = read_ok(bytes);
        EXPECT_EQ(back, c.save);
        EXPECT_EQ(write_save(back), bytes);  // bit for bit, signed zeros included
    }
}

TEST(StreamReader, KeepsNanBitsThrough) {
    Save_Game save = sample(1);
    const std::uint32_t payload = 0x7fc01234;
    // A NaN is not equal even to itself, so the test sets and compares the bits through memcpy
    // instead of comparing floats.
    std::memcpy(&save.slidervalue, &payload, 4);
    const Save_Game back = read_ok(write_save(save));
    std::uint32_t bits;
    std::memcpy(&bits, &back.slidervalue, 4);
    EXPECT_EQ(bits, payload);
}

TEST(StreamReader, MatchesMembersByNameNotByPlace) {
    Save_Game save = sample(3);
    // The sample's first balls have ball_id == ball_series; a swap would go unseen.
    for (auto& ball : save.Ball_infolist) ball.ball_series = ball.ball_id + 5;
    Bytes bytes = write_save(save);
    // Only the names trade places; the values stay where they were. The number written for level
    // now stands under the name score, and the other way round. Both members have the same type,
    // so the type bytes still fit.
    bytes = spliced(bytes, lps("level") + lps("score"), lps("score") + lps("level"));
    // One change reaches all three balls, because the later ones take their member names from the
    // first ball's class record.
    bytes = spliced(bytes, lps("ball_id") + lps("ball_series"), lps("ball_series") + lps("ball_id"));
    const Save_Game back = read_ok(bytes);
    EXPECT_EQ(back.level, save.score);
    EXPECT_EQ(back.score, save.level);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Ball_infolist[i].ball_id, save.Ball_infolist[i].ball_series);
        EXPECT_EQ(back.Ball_infolist[i].ball_series, save.Ball_infolist[i].ball_id);
        EXPECT_EQ(back.Ball_infolist[i].x_pos, save.Ball_infolist[i].x_pos);
    }
}

TEST(StreamReader, FollowsReferencesForwardAndBack) {
    const Save_Game save = sample(4, 1, 1);
    const Bytes written = write_save(save);
    const Bytes inline_text = b({0x06}) + le32(3) + lps("256");
    // Puts a reference to id 3 where the text stood inline. The stream is incomplete until the
    // text record is added somewhere else, which the two cases below do.
    const Bytes by_reference = spliced(written, inline_text, b({0x09}) + le32(3));
    const Bytes library = b({0x0c}) + le32(2) + lps(save_stream::library_name);

    // The text as a record of its own, after everything else, then before the root.
    Bytes later = by_reference;
    // The last byte is the end record, so the text goes in just before it and the root's reference
    // points forward.
    later.insert(later.end() - 1, inline_text.begin(), inline_text.end());
    EXPECT_EQ(read_ok(later), save);
    // Here the text comes ahead of the root, so the reference points back.
    EXPECT_EQ(read_ok(spliced(by_reference, library, library + inline_text)), save);
}

TEST(StreamReader, SizeDecidesTheEntriesAndCountsAreKeptAsStored) {
    Save_Game save = sample(5);
    save.ballList_count = 9;
    // Lowers _size from 5 to 3 and leaves the array's five balls and _version alone. The last two
    // balls are still in the stream but no longer belong to the list.
    const Bytes bytes = spliced(write_save(save), b({0x09}) + le32(7) + le32(5) + le32(5),
                                b({0x09}) + le32(7) + le32(3) + le32(5));
    const Save_Game back = read_ok(bytes);
    ASSERT_EQ(back.Ball_infolist.size(), 3u);
    EXPECT_EQ(back.Ball_infolist[2], save.Ball_infolist[2]);
    EXPECT_EQ(back.ballList_count, 9);
    // The stored count is held between zero and the list's length: 9 gives 3, 2 stays 2 and -1
    // gives 0.
    EXPECT_EQ(save_stream::entries_to_use(back.ballList_count, back.Ball_infolist), 3u);
    EXPECT_EQ(save_stream::entries_to_use(2, back.Ball_infolist), 2u);
    EXPECT_EQ(save_stream::entries_to_use(-1, back.Ball_infolist), 0u);
}

// One way to spoil the base stream: change gets its own copy and returns the spoiled bytes, and
// says is text that the refusal must contain.
struct Damage {
    const char* name;
    std::function<Bytes(Bytes)> change;
    const char* says;  // part of the message
};

// Ids in the base stream: text 3, lists 4-6, arrays 7-9, balls 10-14, ball locks 15-16, level lock 17.
Bytes base() { return write_save(sample(5, 2, 1)); }

// Shortens the table rows: the stream, the bytes to look for, then what takes their place.
Bytes swap(Bytes s, const Bytes& from, const Bytes& to) { return spliced(std::move(s), from, to); }

// These fragments repeat bytes of the base stream, ids and sizes included. A change to base() or
// to the writer's numbering has to be carried over here, and into the messages below that name an
// object.
const Bytes header = b({0x00}) + le32(1) + le32(-1) + le32(1) + le32(0);
const Bytes library = b({0x0c}) + le32(2) + lps(save_stream::library_name);
const Bytes list_refs = b({0x09}) + le32(4) + b({0x09}) + le32(5) + b({0x09}) + le32(6);
// The end of list 4: its array's id, then _size 5 and _version 5. The rows below change the first
// two.
const Bytes ball_list_tail = b({0x09}) + le32(7) + le32(5) + le32(5);
const Bytes text_record = b({0x06}) + le32(3) + lps("256");
// The type byte, the ball's own id and the id it takes its class from. Replacing the second number
// tests ids, replacing the third tests where a class comes from.
const Bytes second_ball = b({0x01}) + le32(11) + le32(10);
const Bytes ball_slots = refs(10, 5) + b({0x0d, 3});
// Stops after the length, so a row can alter the shape, rank or length and leave the element class
// as it is.
const Bytes ball_array = b({0x07}) + le32(7) + b({0x00}) + le32(1) + le32(8);

const std::vector<Damage>& damages() {
    // Rows about slots keep the other numbers consistent, so that the intended fault is the one
    // reported. Five references, one text and two nulls still fill 8 slots, which leaves only the
    // text to object to. _size 6 fits the 8 slots but reaches slot 5, the first null, whereas 9
    // passes the array itself. After five references 3 slots are left, so a run of 4 is too long.
    // For texts, four length bytes of 0xff and a 0x07 give 2^31 - 1, and a sixth byte goes beyond
    // 31 bits.
    static const std::vector<Damage> all = {
        {"empty file", [](Bytes) { return Bytes{}; }, "empty"},
        {"not a stream", [](Bytes) { return raw("{\"score\": 1}"); }, "serialization header"},
        {"version 2.0", [](Bytes s) { return swap(s, header, b({0x00}) + le32(1) + le32(-1) + le32(2) + le32(0)); },
         "version 2.0"},
        {"bytes after the end", [](Bytes s) { return s + b({0x00}); }, "follow the end"},
        {"no end record", [](Bytes s) { return Bytes(s.begin(), s.end() - 1); }, "no end record"},
        {"record type the save has no use for",
         [](Bytes s) {
             // Goes in ahead of the end record, where the reader still expects another record.
             s.insert(s.end() - 1, 0x03);
             return s;
         },
         "record type 3"},
        {"second header", [](Bytes s) { return swap(s, library, library + header); }, "record type 0"},
        {"library declared twice", [](Bytes s) { return swap(s, library, library + library); }, "library id 2"},
        {"library never declared",
         [](Bytes s) {
             // Taking the library id along with the name picks the root's class record, not the
             // list's own, where a member count follows the name.
             const Bytes end = lps(save_stream::list_class_name(save_stream::level_locks_class));
             return swap(s, end + le32(2), end + le32(5));
         },
         "library 5 is not declared"},
        {"unknown class", [](Bytes s) { return swap(s, lps("Save_Fn+Save_Game"), lps("Save_Fn+Save_Gamf")); },
         "unknown class 'Save_Fn+Save_Gamf'"},
        {"root is a list", [](Bytes s) { return swap(s, header, b({0x00}) + le32(4) + le32(-1) + le32(1) + le32(0)); },
         "root object is not a Save_Fn+Save_Game"},
        {"root missing", [](Bytes s) { return swap(s, header, b({0x00}) + le32(99) + le32(-1) + le32(1) + le32(0)); },
         "object 99, which is not in the stream"},
        {"member count too small", [](Bytes s) { return swap(s, le32(29), le32(28)); }, "28 members instead of 29"},
        {"member count huge", [](Bytes s) { return swap(s, le32(29), le32(0x7fffffff)); }, "instead of 29"},
        {"unknown member", [](Bytes s) { return swap(s, lps("x_pos"), lps("x_poz")); }, "no member 'x_poz'"},
        {"member named twice", [](Bytes s) { return swap(s, lps("y_pos"), lps("x_pos")); }, "'x_pos' twice"},
        {"member of the wrong type",
         [](Bytes s) { return swap(s, b({0, 0, 0, 0, 11, 11, 8, 8}), b({0, 0, 0, 0, 11, 8, 8, 8})); },
         "member y_pos of Save_Fn+Ball_info is not of the type"},
        {"unknown member type", [](Bytes s) { return swap(s, b({0, 0, 0, 0, 11, 11, 8, 8}), b({0, 9, 0, 0, 11, 11, 8, 8})); },
         "member type 9"},
        {"text of impossible length",
         [](Bytes s) { return swap(s, text_record, b({0x06}) + le32(3) + b({0xff, 0xff, 0xff, 0xff, 0x07}) + raw("256")); },
         "claims 2147483647 bytes"},
        {"text length in too many groups",
         [](Bytes s) { return swap(s, text_record, b({0x06}) + le32(3) + b({0xff, 0xff, 0xff, 0xff, 0xff, 0x01})); },
         "does not fit in 31 bits"},
        {"text is not a text", [](Bytes s) { return swap(s, text_record, b({0x09}) + le32(4)); },
         "Barrier_lmit refers to object 4, which is not a text"},
        {"id used twice", [](Bytes s) { return swap(s, second_ball, b({0x01}) + le32(10) + le32(10)); },
         "object id 10 appears twice"},
        {"id not positive", [](Bytes s) { return swap(s, second_ball, b({0x01}) + le32(-3) + le32(10)); },
         "-3 is not a positive id"},
        {"class taken from an object without one",
         [](Bytes s) { return swap(s, second_ball, b({0x01}) + le32(11) + le32(13)); },
         "from object 13, which has not defined one"},
        {"reference to nothing", [](Bytes s) { return swap(s, refs(12, 1), refs(99, 1)); },
         "object 99, which is not in the stream"},
        {"list is null", [](Bytes s) { return swap(s, list_refs, b({0x0a}) + refs(5, 2)); }, "Ball_infolist is null"},
        {"list is an array record",
         [](Bytes s) { return swap(s, list_refs, b({0x07}) + le32(4) + refs(5, 2)); },
         "record type 7 cannot be the value of Ball_infolist"},
        {"list is a text", [](Bytes s) { return swap(s, list_refs, b({0x06}) + le32(4) + lps("") + refs(5, 2)); },
         "record type 6 cannot be the value of Ball_infolist"},
        {"list of the wrong class", [](Bytes s) { return swap(s, list_refs, refs(4, 1) + refs(4, 1) + refs(6, 1)); },
         "Ball_Lockslist refers to object 4, which is not the list of Save_Fn+Ball_Locks_check"},
        {"items of the wrong class",
         [](Bytes s) { return swap(s, b({0x09}) + le32(8) + le32(2) + le32(2), b({0x09}) + le32(7) + le32(2) + le32(2)); },
         "Ball_Lockslist._items refers to object 7, which is not an array of Save_Fn+Ball_Locks_check"},
        {"items are the list itself",
         [](Bytes s) { return swap(s, ball_list_tail, b({0x09}) + le32(4) + le32(5) + le32(5)); },
         "Ball_infolist._items refers to object 4"},
        {"entry is the root", [](Bytes s) { return swap(s, ball_slots, refs(1, 1) + refs(11, 4) + b({0x0d, 3})); },
         "Ball_infolist entry 0 refers to object 1, which is not Save_Fn+Ball_info"},
        {"size past the array", [](Bytes s) { return swap(s, ball_list_tail, b({0x09}) + le32(7) + le32(9) + le32(5)); },
         "_size 9 but its array has 8 slots"},
        {"negative size", [](Bytes s) { return swap(s, ball_list_tail, b({0x09}) + le32(7) + le32(-1) + le32(5)); },
         "_size -1"},
        {"size takes in a null", [](Bytes s) { return swap(s, ball_list_tail, b({0x09}) + le32(7) + le32(6) + le32(5)); },
         "Ball_infolist entry 5 is null"},
        {"null run past the array", [](Bytes s) { return swap(s, ball_slots, refs(10, 5) + b({0x0d, 4})); },
         "run of 4 nulls does not fit array 7 (3 slots left)"},
        {"empty null run", [](Bytes s) { return swap(s, ball_slots, refs(10, 5) + b({0x0d, 0})); },
         "run of 0 nulls"},
        {"null run of a negative length",
         [](Bytes s) { return swap(s, ball_slots, refs(10, 5) + b({0x0e}) + le32(-3)); }, "run of -3 nulls"},
        {"array entry that is a text",
         [](Bytes s) { return swap(s, ball_slots, refs(10, 5) + b({0x06}) + le32(50) + lps("x") + b({0x0d, 2})); },
         "record type 6 cannot be an entry of array 7"},
        {"array of several dimensions", [](Bytes s) { return swap(s, ball_array, b({0x07}) + le32(7) + b({0x02}) + le32(1) + le32(8)); },
         "not single-dimensional"},
        {"array of rank 2", [](Bytes s) { return swap(s, ball_array, b({0x07}) + le32(7) + b({0x00}) + le32(2) + le32(8)); },
         "rank 2"},
        {"array of negative length",
         [](Bytes s) { return swap(s, ball_array, b({0x07}) + le32(7) + b({0x00}) + le32(1) + le32(-1)); },
         "length -1"},
        {"array of an unknown class",
         [](Bytes s) { return swap(s, b({0x04}) + lps(ball_class) + le32(2), b({0x04}) + lps("Save_Fn+Ball_infx") + le32(2)); },
         "holds unknown class 'Save_Fn+Ball_infx'"},
        {"array of numbers",
         [](Bytes s) { return swap(s, b({0x04}) + lps(ball_class) + le32(2), b({0x00, 0x08})); },
         "does not hold record objects"},
    };
    return all;
}

TEST(StreamReader, RefusesDamageWithAOneLineReason) {
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.name);
        const auto result = read_save(d.change(base()));
        // Stops the whole test at the first stream that is accepted, since there is then no
        // message to check. A wrong message only fails its own row.
        ASSERT_FALSE(result);
        EXPECT_NE(result.error.find(d.says), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
}

TEST(StreamReader, RefusesTextsThatAreNotUtf8) {
    // The accepted ones are a two-byte character, U+FFFD and U+10FFFF. U+FFFD is there because a
    // reader that takes it as the sign of a failed decoding would wrongly refuse it. The others
    // are a byte that UTF-8 never uses, a stray continuation byte, a sequence cut short, overlong
    // forms of two and three bytes, a surrogate, a value just above U+10FFFF, and a cut after good
    // characters.
    const std::pair<std::string, bool> texts[] = {
        {"\xc3\xa9", true},          {"\xef\xbf\xbd", true},       {"\xf4\x8f\xbf\xbf", true},
        {"\xff", false},             {"\x80", false},              {"\xc3", false},
        {"\xc0\xaf", false},         {"\xe0\x80\xaf", false},      {"\xed\xa0\x80", false},
        {"\xf4\x90\x80\x80", false}, {"ok\xe2\x82", false},
    };
    for (const auto& [text, valid] : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        Save_Game save = sample(0);
        save.Barrier_lmit = text;
        // The writer passes the bytes on without checking them, so the refusal comes from the
        // reader.
        const auto result = read_save(write_save(save));
        EXPECT_EQ(static_cast<bool>(result), valid) << result.error;
        if (!valid) {
            EXPECT_NE(result.error.find("not valid UTF-8"), std::string::npos);
        }
    }
}

TEST(StreamReader, NamesFromTheFileAreShownEscaped) {
    // The name holds a line break, a control byte and a quote. Each must appear as \x and two hex
    // digits, so that the message stays on one line and the quotes around the name still mark its
    // end.
    const auto result = read_save(spliced(base(), lps("Save_Fn+Save_Game"), lps("Save\n\x01+Game'!")));
    ASSERT_FALSE(result);
    EXPECT_NE(result.error.find("unknown class 'Save\\x0a\\x01+Game\\x27!'"), std::string::npos) << result.error;
}

TEST(StreamReader, RefusesEveryTruncation) {
    const Bytes bytes = base();
    // Runs from no bytes to all but the last. The longest prefix lacks nothing but the end record
    // and must still be refused.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const auto result = read_save(std::span(bytes.data(), n));
        ASSERT_FALSE(result) << "accepted the first " << n << " bytes";
        ASSERT_FALSE(result.error.empty());
    }
}

TEST(StreamReader, SurvivesEveryChangeOfOneByte) {
    const Bytes bytes = base();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Clears the byte, sets all its bits, or flips its lowest or highest bit. A value can
        // equal the byte already there, as 0x00 often does, and the stream is then unchanged and
        // accepted.
        for (const int value : {0x00, 0xff, bytes[i] ^ 0x01, bytes[i] ^ 0x80}) {
            Bytes changed = bytes;
            changed[i] = static_cast<std::uint8_t>(value);
            const auto result = read_save(changed);
            // Either outcome is allowed, since a changed coordinate still makes a readable save; a
            // refusal only has to give a reason.
            if (!result) {
                ASSERT_FALSE(result.error.empty());
                continue;
            }
            // Whatever it accepts, it can write and read again unchanged.
            const Bytes again = write_save(*result.save);
            const auto second = read_save(again);
            ASSERT_TRUE(second) << second.error;
            // Compares bytes, not saves, because a changed float may be a NaN and would not equal
            // itself. The comparison is with again and not with changed, as the reader also takes
            // layouts that the writer does not produce.
            ASSERT_EQ(write_save(*second.save), again) << "byte " << i;
        }
    }
}

TEST(StreamReader, HugeDeclaredSizesAllocateNothingBig) {
    const std::int32_t huge = 0x7fffffff;
    // The array is consistent in itself: five references and 2147483642 nulls make 2147483647
    // slots. Since _size is still 5, the stream is valid and has to be read without making room
    // for the slots.
    const Bytes huge_array = spliced(spliced(base(), ball_array, b({0x07}) + le32(7) + b({0x00}) + le32(1) + le32(huge)),
                                     ball_slots, refs(10, 5) + b({0x0e}) + le32(huge - 5));
    struct Case {
        const char* name;
        Bytes bytes;
        bool readable;
    };
    // The second case raises _size to the array's length, so the entries run into the nulls and
    // the stream is refused. The last two claim far more members or text bytes than the stream
    // holds.
    const Case cases[] = {
        {"array of 2^31-1 slots", huge_array, true},
        {"and a size to match", spliced(huge_array, ball_list_tail, b({0x09}) + le32(7) + le32(huge) + le32(5)), false},
        {"member count", spliced(base(), le32(29), le32(huge)), false},
        {"text length", spliced(base(), text_record, b({0x06}) + le32(3) + b({0xff, 0xff, 0xff, 0xff, 0x07})), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset once the streams are built, so that their own allocations do not count, and right
        // before the call to be measured.
        largest_allocation = 0;
        const auto result = read_save(c.bytes);
        EXPECT_EQ(static_cast<bool>(result), c.readable) << result.error;
        // The limit is 1 MiB. Even one byte for each declared slot would take about 2 GiB, so
        // sizing anything by the count would show.
        EXPECT_LT(largest_allocation.load(), std::size_t{1} << 20);
        if (result) {
            EXPECT_EQ(result.save->Ball_infolist.size(), 5u);
        }
    }
}

}  // namespace
