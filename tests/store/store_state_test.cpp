/*
 * Starts a Meter_Scene in each test, then drives the store through static state: the purse, the
 * unlock lists, the coin displays and the level skin id. Setting the purse or the id is only half
 * a change; the tests then call Update_Curency or Set_LevelSKIN before they look at what is shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../meter_fixture/Meter_Scene.h"
#include "core/Global_Vars.h"
#include "store/Store_Fn.h"

using meter_test::Meter_Scene;

namespace {

// Looks only at the first object of each of the seven groups, so no group may be empty.
std::vector<bool> Shown_Groups() {
  std::vector<bool> shown;
  for (int k = 0; k < 7; ++k) shown.push_back(Global_Vars::port_Type(k)->front().active_self());
  return shown;
}

}  // namespace

TEST(StoreState, ANewGameHasAnEmptyPurseAndNothingUnlocked) {
  Meter_Scene scene;
  scene.Start();
  EXPECT_EQ(Store_Fn::E_Currency_int.Gold(), 0);
  EXPECT_TRUE(Store_Fn::opened_locks_values_balls.empty());
  EXPECT_TRUE(Store_Fn::opened_locks_values_levels.empty());
  EXPECT_EQ(Global_Vars::Coins_Displays[0]->text, "0");
  EXPECT_EQ(tx::find("Game").get<Store_Fn>()->_Unlock_Lmit_Gold, 300);
}

TEST(StoreState, GoldCounterShowsThePurseInPlainDigits) {
  Meter_Scene scene;
  scene.Start();
  for (const auto& [gold, text] : std::vector<std::pair<int, std::string>>{
           {25, "25"}, {1234567, "1234567"}, {-5, "-5"}, {0, "0"}}) {
    Store_Fn::E_Currency_int.save_gold(gold);
    Store_Fn::Update_Curency();
    EXPECT_EQ(Global_Vars::Coins_Displays[0]->text, text);
  }
}

TEST(StoreState, LevelSkinShowsItsOwnGroupOnly) {
  Meter_Scene scene;
  scene.Start();
  for (int k = 0; k < 7; ++k) {
    Global_Vars::LEVEL_SKIN_ID = k;
    Store_Fn::Set_LevelSKIN();
    std::vector<bool> expected(7, false);
    expected[static_cast<std::size_t>(k)] = true;
    EXPECT_EQ(Shown_Groups(), expected) << "level skin " << k;
  }
  // Off the range nothing changes: the last skin stays shown.
  for (int k : {7, -1}) {
    // 7 and -1 lie just outside 0 to 6, and the loop above ended on 6.
    Global_Vars::LEVEL_SKIN_ID = k;
    Store_Fn::Set_LevelSKIN();
    EXPECT_TRUE(Shown_Groups()[6]) << "level skin " << k;
  }
}
