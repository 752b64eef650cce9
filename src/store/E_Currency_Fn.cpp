#include "store/E_Currency_Fn.h"

namespace {
// No bounds: sums wrap the way 32-bit gold always has, without the undefined
// behaviour of signed overflow.
std::int32_t wrapped_sum(std::int32_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(a) + b));
}
}  // namespace

std::int32_t E_Currency_Fn::save_gold(std::int32_t gold) {
  _Gold_coins = gold;
  return _Gold_coins;
}

std::int32_t E_Currency_Fn::Add_Gold(std::int32_t gold) {
  _Gold_coins = wrapped_sum(_Gold_coins, gold);
  return _Gold_coins;
}

std::int32_t E_Currency_Fn::Use_Gold(std::int32_t gold_usage) {
  _Gold_coins = wrapped_sum(_Gold_coins, -static_cast<std::int64_t>(gold_usage));
  return _Gold_coins;
}
