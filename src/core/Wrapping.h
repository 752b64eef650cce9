// Sums of the game's 32-bit counters (score, level, gold, stock, barrier).
//
// The counters have no bounds and a hand-edited save may hold any value, so
// a sum wraps the way a 32-bit count always has, without the undefined
// behaviour of signed overflow.
#pragma once

#include <cstdint>

inline std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
