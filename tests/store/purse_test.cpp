/*
 * Pins the purse's signed 32-bit arithmetic: each change returns the new count, and neither zero
 * nor the type's limits stop it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "store/E_Currency_Fn.h"

TEST(Purse, StartsEmptyAndEachOperationAnswersTheNewCount) {
  E_Currency_Fn purse;
  EXPECT_EQ(purse.Gold(), 0);
  EXPECT_EQ(purse.Add_Gold(300), 300);
  EXPECT_EQ(purse.Use_Gold(120), 180);
  EXPECT_EQ(purse.save_gold(42), 42);
  EXPECT_EQ(purse.Gold(), 42);
}

TEST(Purse, HasNoBoundsAndNeverOverflowsIntoUndefinedBehaviour) {
  E_Currency_Fn purse;
  EXPECT_EQ(purse.Use_Gold(5), -5);  // callers check the balance, not the purse
  EXPECT_EQ(purse.Add_Gold(-10), -15);
  purse.save_gold(std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(purse.Add_Gold(1), std::numeric_limits<std::int32_t>::min());
  // The line above left the lowest value, and taking it from itself gives 0.
  EXPECT_EQ(purse.Use_Gold(std::numeric_limits<std::int32_t>::min()), 0);
}
