/*
 * Checks the stock of the two power-ups and the buttons that show it, then the barrier ball.
 * Arming through Controler takes one from the stock, replaces the waiting ball with the power-up
 * and puts the cancel button in place of the one pressed. Cancelling reads the waiting ball's tag
 * to see what to give back, removes that ball and asks for a new one through SPAWAN_STATUS. The
 * tests run a frame before checking that a ball is gone.
 */
#include <gtest/gtest.h>

#include <string>

#include "../meter_fixture/Meter_Scene.h"
#include "core/Controler.h"
#include "core/Global_Vars.h"
#include "platform/ui.h"
#include "play/Ball_Label.h"
#include "play/Spawn_Fn.h"

using meter_test::Meter_Scene;
using meter_test::Text_Of;

namespace {

// Index 0 is the 2X power-up, 1 the lighting one and 2 the cancel button that both share.
tx::ObjectRef Button(int i) { return Global_Vars::PowerUP_Buttons[static_cast<std::size_t>(i)]; }
// Ad buttons use the same index as the power-up they refill; cancel has none.
tx::ObjectRef Ad_Button(int i) { return Global_Vars::PowerUP_AD_Buttons[static_cast<std::size_t>(i)]; }
bool Interactable(int i) { return Button(i).get<tx::Button>()->interactable; }

// A new game with an ordinary "64" waiting at the drop point.
struct Armed_Fixture : ::testing::Test {
  Meter_Scene scene;
  tx::ObjectRef ordinary;
  void SetUp() override {
    scene.Start();
    Spawn_Fn::Ball_Spwan(5, 0, Global_Vars::Spwan_Point.position(), 1);
    ordinary = Spawn_Fn::Touch_Spwaned_Ball;
    ASSERT_TRUE(tx::alive(ordinary));
    // Cleared so that a later true can only come from the call under test.
    Global_Vars::SPAWAN_STATUS = false;
  }
};

}  // namespace

TEST_F(Armed_Fixture, NewGameHoldsThreeOfEachAndShowsThem) {
  EXPECT_EQ(Global_Vars::PowerUP_2X_Count, 3);
  EXPECT_EQ(Global_Vars::PowerUP_Lighting_Count, 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Text_Of(Global_Vars::PowerUP_CountDisplays[static_cast<std::size_t>(i)]), "3");
    EXPECT_TRUE(Button(i).active_self());
    EXPECT_TRUE(Interactable(i));
    EXPECT_FALSE(Ad_Button(i).active_self());
  }
  // With no power-up armed there is nothing to cancel.
  EXPECT_FALSE(Button(2).active_self());
}

TEST_F(Armed_Fixture, ArmingTheLastOneAndCancellingGivesItBack) {
  // A stock of one makes a single call cover both changes: the power-up is armed and its stock
  // runs out.
  Global_Vars::PowerUP_2X_Count = 1;
  Controler::PowerUP_2XBall();

  // The stock drops when the power-up is armed, not when the ball is used, which is why cancelling
  // has to return one.
  EXPECT_EQ(Global_Vars::PowerUP_2X_Count, 0);
  EXPECT_FALSE(Button(0).active_self());
  EXPECT_FALSE(Interactable(0));
  EXPECT_TRUE(Ad_Button(0).active_self());
  EXPECT_TRUE(Button(2).active_self());
  // The cancel button moves to the place of the button it hides, so its position depends on which
  // power-up is armed.
  EXPECT_EQ(Button(2).position(), Button(0).position());
  EXPECT_TRUE(Button(1).active_self());  // the other power-up stays on offer
  EXPECT_EQ(Text_Of(Global_Vars::PowerUP_CountDisplays[0]), "0");

  // Kept in a local variable so the same ball can be checked again after the cancel.
  const tx::ObjectRef armed = Spawn_Fn::Touch_Spwaned_Ball;
  ASSERT_TRUE(tx::alive(armed));
  EXPECT_EQ(armed.tag(), "PowerUp_2x");
  EXPECT_EQ(armed.position(), Global_Vars::Spwan_Point.position());
  scene.Frame();
  EXPECT_FALSE(tx::alive(ordinary)) << "the ordinary waiting ball makes way";

  Controler::PowerUp_Cancle();
  EXPECT_EQ(Global_Vars::PowerUP_2X_Count, 1);
  EXPECT_TRUE(Button(0).active_self());
  EXPECT_TRUE(Interactable(0));
  EXPECT_FALSE(Ad_Button(0).active_self());
  EXPECT_FALSE(Button(2).active_self());
  EXPECT_TRUE(Global_Vars::SPAWAN_STATUS);
  scene.Frame();
  EXPECT_FALSE(tx::alive(armed));
}

TEST_F(Armed_Fixture, LightingArmsAndCancelsTheSameWayOnItsOwnButton) {
  Controler::PowerUP_LightingBall();
  // Three minus one leaves two, and the other stock is not touched.
  EXPECT_EQ(Global_Vars::PowerUP_Lighting_Count, 2);
  EXPECT_EQ(Global_Vars::PowerUP_2X_Count, 3);
  EXPECT_FALSE(Button(1).active_self());
  EXPECT_EQ(Button(2).position(), Button(1).position());
  EXPECT_EQ(Spawn_Fn::Touch_Spwaned_Ball.tag(), "PowerUp_Lighting");

  Controler::PowerUp_Cancle();
  EXPECT_EQ(Global_Vars::PowerUP_Lighting_Count, 3);
  EXPECT_TRUE(Button(1).active_self());
  EXPECT_FALSE(Button(2).active_self());
}

TEST_F(Armed_Fixture, AnEmptyStockChangesNothingAtAll) {
  Global_Vars::PowerUP_Lighting_Count = 0;
  // A marker text: a refresh would replace it with "0", so it shows that the call returned before
  // touching the displays.
  Global_Vars::PowerUP_CountDisplays[1]->text = "untouched";
  Controler::PowerUP_LightingBall();
  EXPECT_EQ(Global_Vars::PowerUP_Lighting_Count, 0);
  EXPECT_EQ(Spawn_Fn::Touch_Spwaned_Ball, ordinary);
  EXPECT_TRUE(Button(1).active_self());
  EXPECT_FALSE(Button(2).active_self());
  EXPECT_EQ(Text_Of(Global_Vars::PowerUP_CountDisplays[1]), "untouched");
  // Gives a pending destruction time to take effect; without it the ordinary ball could look alive
  // and be gone one frame later.
  scene.Frame();
  EXPECT_TRUE(tx::alive(ordinary));
}

TEST_F(Armed_Fixture, CancellingWithoutAPowerUpGivesNothingButAsksForANewBall) {
  // The ball is removed whatever it is, but with no power-up tag on it neither stock goes up.
  Controler::PowerUp_Cancle();  // an ordinary ball waits
  EXPECT_EQ(Global_Vars::PowerUP_2X_Count, 3);
  EXPECT_EQ(Global_Vars::PowerUP_Lighting_Count, 3);
  EXPECT_TRUE(Global_Vars::SPAWAN_STATUS);
  scene.Frame();
  EXPECT_FALSE(tx::alive(ordinary));

  Global_Vars::SPAWAN_STATUS = false;
  // An empty stock makes the refresh visible: only then does the ad button have to appear.
  Global_Vars::PowerUP_2X_Count = 0;
  Controler::PowerUp_Cancle();  // no waiting ball at all
  EXPECT_EQ(Global_Vars::PowerUP_2X_Count, 0);
  EXPECT_TRUE(Global_Vars::SPAWAN_STATUS);
  EXPECT_TRUE(Ad_Button(0).active_self()) << "the controls are refreshed";
}

TEST_F(Armed_Fixture, CountDisplaysFollowTheStockAndOfferAnAdWhenEmpty) {
  struct Case {
    int count_2x, count_lighting;
  };
  // The -1 case counts as empty: the display reads "-1", the button cannot be pressed and the ad
  // is offered. Both stocks change together, so a mix-up between the two indexes would show.
  for (const Case c : {Case{3, 0}, Case{0, 2}, Case{-1, 1}, Case{0, 0}}) {
    Global_Vars::PowerUP_2X_Count = c.count_2x;
    Global_Vars::PowerUP_Lighting_Count = c.count_lighting;
    Controler::PUP_Count_Displays();
    const int counts[2] = {c.count_2x, c.count_lighting};
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE("power-up " + std::to_string(i) + " with " + std::to_string(counts[i]));
      EXPECT_EQ(Text_Of(Global_Vars::PowerUP_CountDisplays[static_cast<std::size_t>(i)]), std::to_string(counts[i]));
      EXPECT_EQ(Interactable(i), counts[i] > 0);
      EXPECT_EQ(Ad_Button(i).active_self(), counts[i] <= 0);
      // An empty button stays visible but disabled; hiding it is left to arming.
      EXPECT_TRUE(Button(i).active_self()) << "the refresh never hides a power-up button";
    }
  }
}

TEST_F(Armed_Fixture, BarrierBallShowsTheBarrierTextOnItsBaseValue) {
  struct Case {
    int ans;
    const char* barrier;
    const char* tag;  // of the template used; empty: no ball
  };
  // ANS picks the template and Barrier_Limit gives the text, so 2048 with "2048K" uses the "2048"
  // template and reads "2048K". The values 2 and 3000 match no barrier template, so no ball
  // appears.
  for (const Case c : {Case{256, "256", "256"}, Case{2048, "2048K", "2048"}, Case{4, "4QD", "4"},
                       Case{2, "2", ""}, Case{3000, "3000", ""}}) {
    SCOPED_TRACE(c.barrier);
    // When no ball is made, the reference keeps its old value. The ball of the previous case
    // therefore has to be gone first, or the cases without a ball would find it alive.
    if (tx::alive(Spawn_Fn::SPWANED_Lock_Ball)) tx::destroy(Spawn_Fn::SPWANED_Lock_Ball);
    scene.Frame();
    Controler::ANS = c.ans;
    Controler::Barrier_Limit = c.barrier;
    Controler::lock_Ball_Spwan();
    const tx::ObjectRef ball = Spawn_Fn::SPWANED_Lock_Ball;
    if (std::string(c.tag).empty()) {
      EXPECT_FALSE(tx::alive(ball));
      continue;
    }
    ASSERT_TRUE(tx::alive(ball));
    EXPECT_EQ(ball.tag(), c.tag);
    EXPECT_EQ(Ball_Label_Text(ball), c.barrier);
    EXPECT_EQ(ball.position(), Global_Vars::Lock_Ball.position());
  }
}
