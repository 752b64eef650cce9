// The gold purse: the one plain object of the game. The store makes it at
// scene start and keeps it in Store_Fn::E_Currency_int; every other part
// reaches it there. The purse neither saves nor refreshes the display.
#pragma once

#include <cstdint>

class E_Currency_Fn {
 public:
  std::int32_t Gold() const { return _Gold_coins; }
  // Sets the count outright: the save file's load.
  std::int32_t save_gold(std::int32_t gold);
  std::int32_t Add_Gold(std::int32_t gold);
  // Callers check the balance first; the purse takes what it is told.
  std::int32_t Use_Gold(std::int32_t gold_usage);

 private:
  std::int32_t _Gold_coins = 0;
};
