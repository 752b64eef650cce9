#pragma once
// Byte-level helpers for the stream tests: build the pieces of a stream by hand
// and find or splice them in what the writer made.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "persistence/stream/save_stream.h"

namespace stream_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes b(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

inline Bytes le32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return b({static_cast<int>(u & 0xff), static_cast<int>((u >> 8) & 0xff), static_cast<int>((u >> 16) & 0xff),
              static_cast<int>(u >> 24)});
}

inline Bytes raw(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A LengthPrefixedString: the byte length in 7-bit groups, lowest first.
inline Bytes lps(std::string_view s) {
    Bytes out;
    std::size_t n = s.size();
    do {
        out.push_back(static_cast<std::uint8_t>((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
        n >>= 7;
    } while (n != 0);
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

inline Bytes operator+(Bytes a, const Bytes& c) {
    a.insert(a.end(), c.begin(), c.end());
    return a;
}

inline Bytes refs(std::int32_t first, std::int32_t count) {
    Bytes out;
    for (std::int32_t id = first; id < first + count; ++id) out = out + b({0x09}) + le32(id);
    return out;
}

inline std::size_t find(const Bytes& hay, const Bytes& needle, std::size_t from = 0) {
    if (needle.size() > hay.size()) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i)
        if (std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<std::ptrdiff_t>(i))) return i;
    return std::string_view::npos;
}

inline bool contains(const Bytes& hay, const Bytes& needle) { return find(hay, needle) != std::string_view::npos; }

// The first occurrence of `from` replaced by `to`; fails the test if absent.
inline Bytes spliced(Bytes bytes, const Bytes& from, const Bytes& to) {
    const std::size_t at = find(bytes, from);
    EXPECT_NE(at, std::string_view::npos) << "pattern not in the stream";
    if (at == std::string_view::npos) return bytes;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + from.size()));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), to.begin(), to.end());
    return bytes;
}

inline save_stream::Save_Game sample(int balls, int ball_locks = 0, int level_locks = 0) {
    save_stream::Save_Game save;
    save.ballList_count = balls;
    save.ballLockList_count = ball_locks;
    save.levelLockList_count = level_locks;
    save.level = 7;
    save.score = 4520;
    save.high_score = 9100;
    save.slidervalue = 0.6f;
    save.Barrier_lmit = "256";
    save.Barrier_Product = 256;
    save.Barrier_Ans = 256;
    save.Barrier_Series = 0;
    save.Frame_1_Pos_Y = -30;
    save.Frame_2_Pos_Y = -60;
    save.Cam_Pos_Y = -30;
    save.Cam_Pos_Z = -10;
    save.Ball_skinID = 3;
    save.Level_skinID = 2;
    save.goldcoins = 900;
    save.SV0 = 1;
    save.SV1 = 2;
    save.SV2 = 3;
    save.SV3 = 4;
    save.SS = 0;
    save.PUP_2x_Count = 2;
    save.PUP_Lighting_Count = 1;
    save.FW_SpinRemaing = 1;
    for (int i = 0; i < balls; ++i)
        save.Ball_infolist.push_back({0.25f * static_cast<float>(i % 37) - 4.5f, -1.5f * static_cast<float>(i),
                                      i % 11, i % 17});
    for (int i = 0; i < ball_locks; ++i) save.Ball_Lockslist.push_back({1 + i % 11});
    for (int i = 0; i < level_locks; ++i) save.Level_Lockslist.push_back({1 + i % 6});
    return save;
}

}  // namespace stream_test
