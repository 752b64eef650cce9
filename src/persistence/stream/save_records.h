#pragma once
// The save record: plain data, members in the order they take in the stream.
// The game's Save_Fn names these as its nested classes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace save_stream {

struct Ball_info {
    float x_pos = 0;
    float y_pos = 0;
    std::int32_t ball_id = 0;
    std::int32_t ball_series = 0;

    bool operator==(const Ball_info&) const = default;
};

struct Ball_Locks_check {
    std::int32_t Ball_Lock_value = 0;

    bool operator==(const Ball_Locks_check&) const = default;
};

struct Level_Locks_check {
    std::int32_t level_Lock_value = 0;

    bool operator==(const Level_Locks_check&) const = default;
};

struct Save_Game {
    std::int32_t ballList_count = 0;
    std::int32_t ballLockList_count = 0;
    std::int32_t levelLockList_count = 0;
    std::int32_t level = 0;
    std::int32_t score = 0;
    std::int32_t high_score = 0;
    float slidervalue = 0;
    std::optional<std::string> Barrier_lmit;  // UTF-8; no text is not the same as ""
    std::int32_t Barrier_Product = 0;
    std::int32_t Barrier_Ans = 0;
    std::int32_t Barrier_Series = 0;
    float Frame_1_Pos_Y = 0;
    float Frame_2_Pos_Y = 0;
    float Cam_Pos_Y = 0;
    float Cam_Pos_Z = 0;
    std::int32_t Ball_skinID = 0;
    std::int32_t Level_skinID = 0;
    std::int32_t goldcoins = 0;
    std::int32_t SV0 = 0;
    std::int32_t SV1 = 0;
    std::int32_t SV2 = 0;
    std::int32_t SV3 = 0;
    std::int32_t SS = 0;
    std::int32_t PUP_2x_Count = 0;
    std::int32_t PUP_Lighting_Count = 0;
    std::int32_t FW_SpinRemaing = 0;
    std::vector<Ball_info> Ball_infolist;
    std::vector<Ball_Locks_check> Ball_Lockslist;
    std::vector<Level_Locks_check> Level_Lockslist;

    bool operator==(const Save_Game&) const = default;
};

// How many entries of a list the load may take for a count member: the count,
// but never more than the list holds (a damaged or hand-made file can disagree).
template <class T>
std::size_t entries_to_use(std::int32_t count, const std::vector<T>& list) {
    if (count <= 0) return 0;
    const auto wanted = static_cast<std::size_t>(count);
    return wanted < list.size() ? wanted : list.size();
}

}  // namespace save_stream
