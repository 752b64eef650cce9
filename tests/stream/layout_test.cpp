// What the writer puts where. The complete bytes are checked against .NET's own
// BinaryFormatter by the interop test; these pin the parts a reader relies on.

#include <cstring>

#include "stream_bytes.h"

namespace {

using namespace stream_test;
using save_stream::write_save;

const std::string ball_class(save_stream::ball_info_class);
const std::string ball_locks_class(save_stream::ball_locks_class);
const std::string level_locks_class(save_stream::level_locks_class);

// The bytes of a one-dimensional array up to its first slot. The two literal numbers differ in
// meaning: 1 is the rank, while the closing 2 is the id of the library that holds the element
// class.
Bytes array_header(std::int32_t id, std::int32_t length, const std::string& element) {
    return b({0x07}) + le32(id) + b({0x00}) + le32(1) + le32(length) + b({0x04}) + lps(element) + le32(2);
}

// A list is a record of three members: a reference to its array, then _size and _version. The
// writer puts the size in both numbers, which is why size appears twice at the end. The element[]
// name and library id 2 describe _items; the two 0x08 bytes type the other members.
Bytes list_record(std::int32_t id, const std::string& element, std::int32_t items, std::int32_t size) {
    return b({0x04}) + le32(id) + lps(save_stream::list_class_name(element)) + le32(3) + lps("_items") +
           lps("_size") + lps("_version") + b({0x04, 0x00, 0x00}) + lps(element + "[]") + le32(2) + b({0x08, 0x08}) +
           b({0x09}) + le32(items) + le32(size) + le32(size);
}

// Copies the floats as raw bits, so the expected bytes equal the stream's only on a little-endian
// host. The buffer has 16 bytes but only the first 8 are kept; the two integers are appended
// through le32.
Bytes ball_values(const save_stream::Ball_info& ball) {
    Bytes out(16);
    std::memcpy(out.data(), &ball.x_pos, 4);
    std::memcpy(out.data() + 4, &ball.y_pos, 4);
    return Bytes(out.begin(), out.begin() + 8) + le32(ball.ball_id) + le32(ball.ball_series);
}

// Where Save_Game's member values begin: right after its class record, which
// ends with the last list's class name and the library id.
std::size_t root_values(const Bytes& bytes) {
    // The class name alone is not enough to find the place, since the list's own record carries it
    // too. There it is followed by member count 3, here by library id 2.
    const Bytes end = lps(save_stream::list_class_name(level_locks_class)) + le32(2);
    const std::size_t at = find(bytes, end);
    EXPECT_NE(at, std::string_view::npos);
    return at + end.size();
}

// Does no range check: offset + n must not pass the end of bytes.
Bytes at(const Bytes& bytes, std::size_t offset, std::size_t n) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
}

TEST(StreamLayout, NamesTheLibraryAndListsAsDotNetDoes) {
    EXPECT_EQ(save_stream::library_name, "Tumbrelix, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(save_stream::list_class_name(ball_class),
              "System.Collections.Generic.List`1[[Save_Fn+Ball_info, Tumbrelix, Version=1.0.0.0, Culture=neutral, "
              "PublicKeyToken=null]]");
    EXPECT_EQ(save_stream::list_class_name(level_locks_class),
              "System.Collections.Generic.List`1[[Save_Fn+Level_Locks_check, Tumbrelix, Version=1.0.0.0, "
              "Culture=neutral, PublicKeyToken=null]]");
}

TEST(StreamLayout, OpensWithHeaderLibraryAndRootAndClosesWithMessageEnd) {
    const Bytes bytes = write_save(sample(2));
    // In order: the header with root id 1, header id -1 and version 1.0, the library under id 2,
    // then the root's class record under id 1 with its 29 members, of which ballList_count is the
    // first.
    const Bytes opening = b({0x00}) + le32(1) + le32(-1) + le32(1) + le32(0) + b({0x0c}) + le32(2) +
                          lps(save_stream::library_name) + b({0x05}) + le32(1) + lps("Save_Fn+Save_Game") + le32(29) +
                          lps("ballList_count");
    EXPECT_EQ(at(bytes, 0, opening.size()), opening);
    EXPECT_EQ(bytes.back(), 0x0b);
}

TEST(StreamLayout, FiveBallsFillFiveOfEightSlotsAndShareOneClassRecord) {
    const save_stream::Save_Game save = sample(5);
    const Bytes bytes = write_save(save);

    EXPECT_EQ(at(bytes, root_values(bytes), 4), le32(5));  // ballList_count
    // Ids: root 1, library 2, text 3, lists 4-6, arrays 7-9, balls 10-14.
    EXPECT_TRUE(contains(bytes, list_record(4, ball_class, 7, 5)));
    // The arrays stand back to back, holding only references; the balls come after them. Five
    // references and a run of three nulls fill the 8 slots.
    EXPECT_TRUE(contains(bytes, array_header(7, 8, ball_class) + refs(10, 5) + b({0x0d, 3}) +
                                    array_header(8, 0, ball_locks_class)));

    // Only the first ball spells out the class: four member names, four zeros for plain values,
    // then 11 for each float and 8 for each integer.
    Bytes elements = b({0x05}) + le32(10) + lps(ball_class) + le32(4) + lps("x_pos") + lps("y_pos") +
                     lps("ball_id") + lps("ball_series") + b({0, 0, 0, 0, 11, 11, 8, 8}) + le32(2) +
                     ball_values(save.Ball_infolist[0]);
    // Later balls give their own id and then 10, the ball whose class description they reuse.
    for (std::int32_t i = 1; i < 5; ++i)
        elements = elements + b({0x01}) + le32(10 + i) + le32(10) + ball_values(save.Ball_infolist[i]);
    EXPECT_TRUE(contains(bytes, elements + b({0x0b})));
}

TEST(StreamLayout, EmptyBoardHasAnArrayOfLengthZeroWithNoSlots) {
    const Bytes bytes = write_save(sample(0));
    EXPECT_EQ(at(bytes, root_values(bytes), 4), le32(0));
    EXPECT_TRUE(contains(bytes, list_record(4, ball_class, 7, 0)));
    EXPECT_TRUE(contains(bytes, array_header(7, 0, ball_class) + array_header(8, 0, ball_locks_class) +
                                    array_header(9, 0, level_locks_class) + b({0x0b})));
}

TEST(StreamLayout, NoTextIsObjectNullAndTheListsMoveUpToIdsThreeToFive) {
    save_stream::Save_Game save = sample(1, 1, 1);
    save.Barrier_lmit.reset();
    const Bytes bytes = write_save(save);
    const std::size_t values = root_values(bytes);
    // Six numbers and a float, then the text's place.
    EXPECT_EQ(at(bytes, values + 28, 1), b({0x0a}));
    // The null takes one byte and no id, so the next member starts at 28 + 1.
    EXPECT_EQ(at(bytes, values + 29, 4), le32(save.Barrier_Product));
    // With id 3 free, the lists are 3 to 5, the arrays 6 to 8 and the single ball is 9.
    EXPECT_TRUE(contains(bytes, refs(3, 3) + list_record(3, ball_class, 6, 1)));
    EXPECT_TRUE(contains(bytes, list_record(5, level_locks_class, 8, 1) + array_header(6, 4, ball_class) +
                                    refs(9, 1) + b({0x0d, 3})));
}

TEST(StreamLayout, NullsAfterTheEntriesAreWrittenInRuns) {
    struct Case {
        int size;
        std::int32_t capacity;
        Bytes nulls;
    };
    // Capacity starts at 4 and doubles until the size fits, and an empty list has none. The nulls
    // fill the rest: one null is a single 0x0a, a longer run has a one-byte count, and a run too
    // long for a byte has a four-byte count. So 300 entries leave 512 - 300 = 212 in one byte,
    // while 600 leave 1024 - 600 = 424, which needs four.
    const Case cases[] = {
        {0, 0, {}},
        {1, 4, b({0x0d, 3})},
        {3, 4, b({0x0a})},
        {4, 4, {}},
        {5, 8, b({0x0d, 3})},
        {9, 16, b({0x0d, 7})},
        {129, 256, b({0x0d, 127})},
        {300, 512, b({0x0d, 212})},
        {600, 1024, b({0x0e}) + le32(424)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        EXPECT_EQ(save_stream::list_capacity(static_cast<std::size_t>(c.size)), c.capacity);
        // In the middle list, so that the next array follows the nulls.
        const Bytes bytes = write_save(sample(0, c.size));
        EXPECT_TRUE(contains(bytes, list_record(5, ball_locks_class, 8, c.size)));
        // With no balls, the first lock takes id 10, right after array 9.
        EXPECT_TRUE(contains(bytes, array_header(8, c.capacity, ball_locks_class) + refs(10, c.size) + c.nulls +
                                        array_header(9, 0, level_locks_class)));
    }
}

TEST(StreamLayout, LockElementsTakeIdsAfterTheBallsAndPointToTheFirstOfTheirClass) {
    save_stream::Save_Game save = sample(2, 2, 2);
    // The values differ from the ids around them, except the first level lock's 2, which follows
    // the equal library id.
    save.Ball_Lockslist = {{4}, {9}};
    save.Level_Lockslist = {{2}, {6}};
    const Bytes bytes = write_save(save);
    // Balls 10-11, ball locks 12-13, level locks 14-15.
    const Bytes locks = b({0x05}) + le32(12) + lps(ball_locks_class) + le32(1) + lps("Ball_Lock_value") +
                        b({0x00, 0x08}) + le32(2) + le32(4) + b({0x01}) + le32(13) + le32(12) + le32(9) +
                        b({0x05}) + le32(14) + lps(level_locks_class) + le32(1) + lps("level_Lock_value") +
                        b({0x00, 0x08}) + le32(2) + le32(2) + b({0x01}) + le32(15) + le32(14) + le32(6) + b({0x0b});
    EXPECT_TRUE(contains(bytes, locks));
}

TEST(StreamLayout, TextsCarryASevenBitLengthAndTheirUtf8Bytes) {
    struct Case {
        std::string text;
        Bytes length;
    };
    // Each length byte carries seven bits, lowest group first, and its high bit says that another
    // follows. 300 is 2 * 128 + 44, so it becomes 44 + 0x80 = 0xac and then 0x02. 127 and 128 sit
    // on either side of the step to two bytes, and 16384 is the first length that needs three.
    const Case cases[] = {
        {"", b({0x00})},
        {"2048K", b({0x05})},
        {"\xc3\xa9\xf0\x9f\x8e\xb1", b({0x06})},  // é and a ball: six bytes, three code units
        {std::string(127, 'x'), b({0x7f})},
        {std::string(128, 'x'), b({0x80, 0x01})},
        {std::string(300, 'x'), b({0xac, 0x02})},
        {std::string(16384, 'x'), b({0x80, 0x80, 0x01})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.text.size()));
        save_stream::Save_Game save = sample(0);
        save.Barrier_lmit = c.text;
        const Bytes bytes = write_save(save);
        // The text record stands inline in the root's values: one type byte and a four-byte id
        // make the 5.
        EXPECT_EQ(at(bytes, root_values(bytes) + 28, 5 + c.length.size() + c.text.size()),
                  b({0x06}) + le32(3) + c.length + raw(c.text));
    }
}

TEST(StreamLayout, NumbersAreLittleEndian) {
    save_stream::Save_Game save = sample(0);
    // The list stays empty: the count is written as given, not taken from the list.
    save.ballList_count = 0x01020304;
    save.slidervalue = -2.5f;  // 0xc0200000
    save.FW_SpinRemaing = -2;
    const Bytes bytes = write_save(save);
    const std::size_t values = root_values(bytes);
    EXPECT_EQ(at(bytes, values, 4), b({0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(at(bytes, values + 24, 4), b({0x00, 0x00, 0x20, 0xc0}));
    // The last of the 26 numbers, right before the three list references.
    EXPECT_EQ(at(bytes, values + 28 + 9 + 4 * 17, 4 + 5), le32(-2) + b({0x09}) + le32(4));
}

}  // namespace
