/*
 * Keeps the gold count as a 32-bit number that wraps on overflow. Nothing stops it at zero: using
 * 300 of 200 leaves -100.
 */
#include "store/E_Currency_Fn.h"

#include "core/Wrapping.h"

std::int32_t E_Currency_Fn::save_gold(std::int32_t gold) {
  _Gold_coins = gold;
  return _Gold_coins;
}

std::int32_t E_Currency_Fn::Add_Gold(std::int32_t gold) {
  _Gold_coins = wrapping_add(_Gold_coins, gold);
  return _Gold_coins;
}

std::int32_t E_Currency_Fn::Use_Gold(std::int32_t gold_usage) {
  _Gold_coins = wrapping_sub(_Gold_coins, gold_usage);
  return _Gold_coins;
}
