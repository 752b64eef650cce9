/*
 * Builds small byte vectors that tests join with operator+, search for with find and contains, or
 * swap inside a finished stream with spliced. The builders return new vectors by value, so pieces
 * nest freely in one expression. The put and bytes_of pair carries vectors to and from disk in
 * binary mode, so no newline is translated on the way.
 */
#pragma once
// Byte-level helpers for the stream tests: build the pieces of a stream by hand,
// find or splice them in what the writer made, and move streams through files.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/stream/save_stream.h"
#include "sample_save.h"

namespace stream_test {

using Bytes = std::vector<std::uint8_t>;

// Takes ints so that computed values need no narrowing cast at the call; each keeps only its low
// eight bits.
inline Bytes b(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// The unsigned copy makes the shifts plain bit moves for negative values too: -2 gives fe ff ff
// ff.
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
        // The high bit says that another group follows. For 300 the first pass emits 0x2c | 0x80 =
        // 0xac and leaves 2, and the second emits 0x02. An empty string still gets its one zero
        // byte, because the test comes after the body.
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

// refs(5, 2) gives 09 05 00 00 00 09 06 00 00 00; a count of zero gives no bytes.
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
    // EXPECT_NE records the failure but does not stop the function, so this return keeps npos out
    // of the iterator arithmetic below.
    if (at == std::string_view::npos) return bytes;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + from.size()));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), to.begin(), to.end());
    return bytes;
}

inline void put(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The temporary stream is closed at the end of the statement, so the bytes are handed to the
// system before put returns.
inline void put(const std::filesystem::path& p, const Bytes& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector rather than an error.
inline Bytes bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace stream_test
