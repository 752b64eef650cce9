/*
 * Follows a waiting ball from the first touch to its landing. The Aim tests feed touches to the
 * engine one frame at a time, and Touch_Fn moves the ball and the drop point, draws the line and
 * releases the ball. The Landing tests begin after the release and check Triger_Fn, which decides
 * whether a contact ends the turn and puts the ball on the board. Touch_STATUS tells whether a
 * ball can be aimed, UI_STATUS is the pause, and SPAWAN_STATUS asks for the next ball.
 */
#include <vector>

#include "fixture.h"
#include "platform/input.h"

using play_fixture::Board;

namespace {

// Movement is given as dx, the pixels since the last frame; the position stays the same
// throughout.
tx::Touch Finger(tx::TouchPhase phase, float dx = 0.0f) {
  tx::Touch t;
  t.phase = phase;
  t.position = {540, 1500};
  t.delta = {dx, 0};
  return t;
}

}  // namespace

class Aim : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    Spawn_Fn::Ball_Spwan(2, 0, Global_Vars::Spwan_Point.position(), 1);
    ball = Spawn_Fn::Touch_Spwaned_Ball;
    // Set by hand, since no controller is there to arm the ball.
    Global_Vars::Touch_STATUS = true;
    Frames();  // the ball's start: the speed comes from this frame's length
  }
  // One frame with these touches (none: the finger is off the screen).
  void With(std::vector<tx::Touch> touches) {
    engine().input().set_touches(std::move(touches));
    Frames();
  }
  tx::ObjectRef ball;
};

TEST_F(Aim, SpeedComesFromTheFrameTheBallStartsIn) {
  // One pixel moves the ball 0.7 / 60, about 0.0117 units, so the 60 pixels below move it 0.7.
  EXPECT_NEAR(ball.get<Touch_Fn>()->_TouchSPEED, 0.7f / 60.0f, 1e-6f);
  With({Finger(tx::TouchPhase::began)});
  With({Finger(tx::TouchPhase::moved, 60)});
  EXPECT_NEAR(ball.position().x, 0.7f, 1e-4f);
  EXPECT_NEAR(Global_Vars::Spwan_Point.position().x, 0.7f, 1e-4f);
  EXPECT_FLOAT_EQ(ball.position().y, 8.0f);
}

// The ball's x is brought inside +-4.4 before the movement is added, and the
// result inside +-4.5.
TEST_F(Aim, Clamps) {
  // From 4.4, 20 pixels lead to 4.633, cut to 4.5. From 4.5, the ball is first brought back to
  // 4.4, so 10 pixels to the left end at 4.283 and not at 4.383. Even with no movement, a ball at
  // 4.5 or -6 is pulled in to 4.4 or -4.4.
  struct Case {
    float from, pixels, to;
  } const cases[] = {{4.4f, 20, 4.5f}, {4.5f, 0, 4.4f}, {4.5f, -10, 4.4f - 10 * 0.7f / 60}, {-6, 0, -4.4f},
                     {-4.4f, -20, -4.5f}, {1, 30, 1.35f}};
  for (const Case& c : cases) {
    ball.set_position({c.from, 8, 0});
    With({Finger(tx::TouchPhase::moved, c.pixels)});
    EXPECT_NEAR(ball.position().x, c.to, 1e-4f) << c.from << " by " << c.pixels;
  }
}

TEST_F(Aim, ATapShowsTheLineButDoesNotDrop) {
  With({Finger(tx::TouchPhase::began)});
  EXPECT_TRUE(Global_Vars::Projecting_line->enabled());
  EXPECT_FALSE(Global_Vars::Hand_Ctrl.active_self());
  With({Finger(tx::TouchPhase::ended)});
  // A frame without touches can also count as a release, so this makes sure that path does not
  // drop an unmoved ball either.
  With({});
  EXPECT_TRUE(Global_Vars::Touch_STATUS);
  EXPECT_TRUE(ball.get<Touch_Fn>()->enabled());
  EXPECT_FLOAT_EQ(ball.position().y, 8.0f);
}

TEST_F(Aim, TheLineRunsFromTheBallToWhereTheRayHits) {
  With({Finger(tx::TouchPhase::began)});
  // Thirty pixels put the ball at x = 0.35, so the line starts there while its end is still at 0.
  With({Finger(tx::TouchPhase::moved, 30)});
  const auto line = Global_Vars::Projecting_line;
  EXPECT_EQ(line->points.at(0), ball.position());
  // The aiming origin stood at x = 0 when the ray was cast; the floor's top is at -4.5.
  EXPECT_NEAR(line->points.at(1).x, 0.0f, 1e-4f);
  EXPECT_NEAR(line->points.at(1).y, -4.5f, 1e-3f);
}

TEST_F(Aim, ReleaseDropsWhereTheBallIs) {
  With({Finger(tx::TouchPhase::began)});
  With({Finger(tx::TouchPhase::moved, 60)});
  With({Finger(tx::TouchPhase::ended)});
  EXPECT_FALSE(Global_Vars::Touch_STATUS);
  EXPECT_FALSE(ball.get<Touch_Fn>()->enabled());
  // The release adds this component, which watches for the landing from then on.
  EXPECT_TRUE(tx::alive(ball.get<Triger_Fn>()));
  EXPECT_EQ(ball.get<tx::Rigidbody2D>()->gravity_scale(), 5.0f);
  EXPECT_FALSE(Global_Vars::Projecting_line->enabled());
  // The drop point goes back to the middle for the next ball, while the released ball keeps its x
  // of 0.7.
  EXPECT_EQ(Global_Vars::Spwan_Point.position(), (tx::Vec3{0, 8, 0}));
  EXPECT_EQ(Global_Vars::Projecting_line->points.at(1), (tx::Vec3{0, 8, 0}));
  Frames(10);
  EXPECT_LT(ball.position().y, 8.0f);
  EXPECT_NEAR(ball.position().x, 0.7f, 0.05f);
}

TEST_F(Aim, APauseHoldsTheBallButKeepsItArmed) {
  With({Finger(tx::TouchPhase::began)});
  With({Finger(tx::TouchPhase::moved, 60)});
  Global_Vars::UI_STATUS = true;
  // Without the pause this second move would take the ball to 1.4.
  With({Finger(tx::TouchPhase::moved, 60)});
  EXPECT_NEAR(ball.position().x, 0.7f, 1e-4f);
  // The handler never sees an ended touch here. After the pause, the missing finger alone has to
  // release the ball, since it was moved before.
  With({});  // the finger leaves during the pause
  EXPECT_TRUE(Global_Vars::Touch_STATUS);
  Global_Vars::UI_STATUS = false;
  With({});
  EXPECT_FALSE(Global_Vars::Touch_STATUS);
  EXPECT_TRUE(tx::alive(ball.get<Triger_Fn>()));
}

class Landing : public Board {
 protected:
  // A dropped ball, as the release leaves it.
  tx::ObjectRef Dropped(tx::Vec3 p) {
    Spawn_Fn::Ball_Spwan(1, 0, p, 1);
    const tx::ObjectRef ball = Spawn_Fn::Touch_Spwaned_Ball;
    // Switched off so that the ball no longer takes part in aiming while it falls.
    ball.get<Touch_Fn>()->set_enabled(false);
    ball.get<tx::Rigidbody2D>()->set_gravity_scale(5.0f);
    ball.add<Triger_Fn>();
    return ball;
  }
  // Calls the landing handler without physics, so a test can pick exactly what the ball touches.
  static void Lands_On(tx::ObjectRef ball, tx::ObjectRef other) {
    tx::Contact contact;
    contact.other = other;
    ball.get<Triger_Fn>()->on_collision_enter(contact);
  }
};

TEST_F(Landing, OnTheFloorTheTurnComesBack) {
  const tx::ObjectRef ball = Dropped({0, 0, 0});
  // One second is enough to fall from y = 0 to the floor through real contacts.
  Frames(60);
  EXPECT_TRUE(Global_Vars::SPAWAN_STATUS);
  EXPECT_EQ(Times_On_Board(ball), 1);
  EXPECT_FALSE(tx::alive(ball.get<Triger_Fn>()));
  EXPECT_FALSE(ball.get_in_children<tx::TrailRenderer>(true)->enabled());
}

TEST_F(Landing, AWallIsNoLandingAndASecondContactNoSecondEntry) {
  const tx::ObjectRef ball = Dropped({0, 0, 0});
  Lands_On(ball, tx::find("Wall"));
  EXPECT_FALSE(Global_Vars::SPAWAN_STATUS);
  // The component must stay enabled after a wall, or the later floor contact would be missed and
  // the turn would not come back.
  EXPECT_TRUE(ball.get<Triger_Fn>()->enabled());
  Lands_On(ball, tx::find("Floor"));
  EXPECT_TRUE(Global_Vars::SPAWAN_STATUS);
  const tx::ObjectRef other = Board_Ball(0, 0, {2, 0, 0});
  // No frame has run since the landing, so the component can still be reached. The condition keeps
  // a disabled one from being called by hand; either way the ball may be listed only once.
  if (ball.get<Triger_Fn>()->enabled()) Lands_On(ball, other);
  EXPECT_EQ(Times_On_Board(ball), 1);
}

TEST_F(Landing, AnObjectOffTheBallsLayerLandsButStaysOffTheBoard) {
  const tx::ObjectRef ball = Dropped({0, 0, 0});
  // The layer of the landing ball itself decides whether it joins the board; the turn comes back
  // in both cases.
  ball.set_layer(tx::layer_index("PowerUps"));
  Lands_On(ball, tx::find("Floor"));
  EXPECT_TRUE(Global_Vars::SPAWAN_STATUS);
  EXPECT_EQ(Times_On_Board(ball), 0);
}
