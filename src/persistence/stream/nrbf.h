/*
 * Describes a save in terms of the binary stream: which byte opens each record, which codes state
 * a member's type, and which members each class has. The reader checks incoming names and types
 * against the member tables, stores each value at its table position, and then fills a Save_Game
 * through the parallel table of member pointers. Table order is therefore the shared contract: the
 * two position constants at the end and the reader's fixed indexes count on it, so a change to one
 * table has to be carried into the others.
 */
#pragma once
// Internal to the save stream: the MS-NRBF codes and the member tables that the
// writer and the reader share.

#include <array>
#include <cstdint>
#include <string_view>

#include "persistence/stream/save_records.h"

namespace save_stream::nrbf {

// The first byte of every record. The enum is unscoped so that a raw byte from the stream can be
// compared with a code or switched on without a cast.
enum Record : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
};

// Says what extra type information follows for a member: a primitive code for Primitive and
// PrimitiveArray, a class name for SystemClass, a class name and a library id for Class.
// PrimitiveArray has the highest value, which the reader uses as its upper bound.
enum Binary_type : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum Primitive_type : std::uint8_t {
    Int32 = 8,
    Single = 11,
};

enum Array_type : std::uint8_t {
    Single_array = 0,
};

// What a member holds, for both directions.
enum class Member_kind : std::uint8_t {
    int32,
    single,
    text,             // Barrier_lmit
    ball_list,        // List`1 of Ball_info
    ball_lock_list,   // List`1 of Ball_Locks_check
    level_lock_list,  // List`1 of Level_Locks_check
    items,            // a list's _items array
};

struct Member {
    std::string_view name;
    Member_kind kind;
};

// The position here is the index under which the reader stores a value, whatever order the stream
// uses. The text has to stay at 7 and the three lists at 26 to 28.
inline constexpr std::array<Member, 29> save_game_members{{
    {"ballList_count", Member_kind::int32},
    {"ballLockList_count", Member_kind::int32},
    {"levelLockList_count", Member_kind::int32},
    {"level", Member_kind::int32},
    {"score", Member_kind::int32},
    {"high_score", Member_kind::int32},
    {"slidervalue", Member_kind::single},
    {"Barrier_lmit", Member_kind::text},
    {"Barrier_Product", Member_kind::int32},
    {"Barrier_Ans", Member_kind::int32},
    {"Barrier_Series", Member_kind::int32},
    {"Frame_1_Pos_Y", Member_kind::single},
    {"Frame_2_Pos_Y", Member_kind::single},
    {"Cam_Pos_Y", Member_kind::single},
    {"Cam_Pos_Z", Member_kind::single},
    {"Ball_skinID", Member_kind::int32},
    {"Level_skinID", Member_kind::int32},
    {"goldcoins", Member_kind::int32},
    {"SV0", Member_kind::int32},
    {"SV1", Member_kind::int32},
    {"SV2", Member_kind::int32},
    {"SV3", Member_kind::int32},
    {"SS", Member_kind::int32},
    {"PUP_2x_Count", Member_kind::int32},
    {"PUP_Lighting_Count", Member_kind::int32},
    {"FW_SpinRemaing", Member_kind::int32},
    {"Ball_infolist", Member_kind::ball_list},
    {"Ball_Lockslist", Member_kind::ball_lock_list},
    {"Level_Lockslist", Member_kind::level_lock_list},
}};

// The reader builds a Ball_info from positions 0 to 3, so this order has to match the order of
// that struct's fields.
inline constexpr std::array<Member, 4> ball_info_members{{
    {"x_pos", Member_kind::single},
    {"y_pos", Member_kind::single},
    {"ball_id", Member_kind::int32},
    {"ball_series", Member_kind::int32},
}};

inline constexpr std::array<Member, 1> ball_locks_members{{{"Ball_Lock_value", Member_kind::int32}}};
inline constexpr std::array<Member, 1> level_locks_members{{{"level_Lock_value", Member_kind::int32}}};

// Positions 0 and 1 are read by number when a list is followed. The version at position 2 has to
// be present but has no effect on the result.
inline constexpr std::array<Member, 3> list_members{{
    {"_items", Member_kind::items},
    {"_size", Member_kind::int32},
    {"_version", Member_kind::int32},
}};

inline constexpr std::string_view list_class_prefix = "System.Collections.Generic.List`1[[";

// Save_Game's 26 numbers, in stream order (the 8th is the text, left empty here).
struct Scalar_field {
    // At most one of the two pointers is set, and that one tells the reader whether to take the
    // four bytes as an integer or as a float.
    std::int32_t Save_Game::*int32 = nullptr;
    float Save_Game::*single = nullptr;
};

// Runs parallel to the first 26 entries of save_game_members: entry 6 is slidervalue in both. The
// entry with two null pointers keeps the later ones aligned.
inline constexpr std::array<Scalar_field, 26> save_game_scalars{{
    {&Save_Game::ballList_count, nullptr},
    {&Save_Game::ballLockList_count, nullptr},
    {&Save_Game::levelLockList_count, nullptr},
    {&Save_Game::level, nullptr},
    {&Save_Game::score, nullptr},
    {&Save_Game::high_score, nullptr},
    {nullptr, &Save_Game::slidervalue},
    {nullptr, nullptr},
    {&Save_Game::Barrier_Product, nullptr},
    {&Save_Game::Barrier_Ans, nullptr},
    {&Save_Game::Barrier_Series, nullptr},
    {nullptr, &Save_Game::Frame_1_Pos_Y},
    {nullptr, &Save_Game::Frame_2_Pos_Y},
    {nullptr, &Save_Game::Cam_Pos_Y},
    {nullptr, &Save_Game::Cam_Pos_Z},
    {&Save_Game::Ball_skinID, nullptr},
    {&Save_Game::Level_skinID, nullptr},
    {&Save_Game::goldcoins, nullptr},
    {&Save_Game::SV0, nullptr},
    {&Save_Game::SV1, nullptr},
    {&Save_Game::SV2, nullptr},
    {&Save_Game::SV3, nullptr},
    {&Save_Game::SS, nullptr},
    {&Save_Game::PUP_2x_Count, nullptr},
    {&Save_Game::PUP_Lighting_Count, nullptr},
    {&Save_Game::FW_SpinRemaing, nullptr},
}};

inline constexpr std::size_t text_member = 7;
inline constexpr std::size_t first_list_member = 26;

}  // namespace save_stream::nrbf
