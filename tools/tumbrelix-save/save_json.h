#pragma once
// The save record as JSON, for tumbrelix-save: members by their own names, in
// stream order, floats written so they read back to the same single-precision
// value.

#include <optional>
#include <string>
#include <string_view>

#include "persistence/stream/save_records.h"

namespace save_json {

std::string to_json(const save_stream::Save_Game& save);

struct Parsed {
    std::optional<save_stream::Save_Game> save;
    std::string error;  // set when save is not
};

// Every member must be present, with the right type; unknown members are refused
// so that a misspelt name cannot pass unnoticed.
Parsed from_json(std::string_view text);

// Shortest text that reads back as the same float; "NaN", "Infinity" and
// "-Infinity" (as JSON strings) for the values JSON has no number for.
std::string format_float(float value);

}  // namespace save_json
