#pragma once
// The save file's byte layout: one Save_Game record as an MS-NRBF stream, the
// binary format .NET's BinaryFormatter reads and writes.
//
// write_save produces exactly the bytes BinaryFormatter writes for the same
// record held in classes of the assembly named by library_name. read_save is a
// strict parser for such streams, safe on any input: it builds nothing but the
// four record classes, and answers with a message when it cannot.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/stream/save_records.h"

namespace save_stream {

// The assembly the record classes belong to, as the BinaryLibrary record names it.
inline constexpr std::string_view library_name =
    "Tumbrelix, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// The record classes are nested in Save_Fn, hence the '+'.
inline constexpr std::string_view save_game_class = "Save_Fn+Save_Game";
inline constexpr std::string_view ball_info_class = "Save_Fn+Ball_info";
inline constexpr std::string_view ball_locks_class = "Save_Fn+Ball_Locks_check";
inline constexpr std::string_view level_locks_class = "Save_Fn+Level_Locks_check";

// A list's class, as .NET names a generic list of one of the record classes:
// System.Collections.Generic.List`1[[<element class>, <library name>]]
std::string list_class_name(std::string_view element_class);

// Smallest capacity a list reaches by appending `size` entries to an empty
// list: 0, then 4, doubling.
std::int32_t list_capacity(std::size_t size);

// The complete stream for one record. Throws std::length_error only for a list
// too long to count in 32 bits.
std::vector<std::uint8_t> write_save(const Save_Game& save);

struct Read_Result {
    std::optional<Save_Game> save;  // set when the stream was read
    std::string error;              // otherwise, what is wrong with it (one line)

    explicit operator bool() const { return save.has_value(); }
};

Read_Result read_save(std::span<const std::uint8_t> bytes);

}  // namespace save_stream
