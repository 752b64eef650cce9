// The Box2D world on its own: events, triggers, layers, queries.
#include "runtime/physics/world.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tx::phys;

namespace {

// At 0.02 s a step, 50 steps make one simulated second, so run(150) covers 3 s.
constexpr float dt = 0.02f;

// GoogleTest builds a new fixture for each test, so every test starts with an empty world. The
// events buffer is shared by all steps in a test and holds what the latest step reported.
struct Bare : ::testing::Test {
  World world;
  StepEvents events;

  // The owner is a plain number that comes back in events and ray hits, which lets a test tell who
  // was involved without comparing ids.
  BodyId body(BodyKind kind, Vec at, std::uint64_t owner = 0) {
    BodySettings s;
    s.kind = kind;
    s.position = at;
    s.owner = owner;
    return world.create_body(s);
  }
  ShapeId circle(BodyId b, float r, int layer = 0, bool trigger = false, std::uint64_t owner = 0) {
    ShapeSettings s;
    s.kind = ShapeKind::circle;
    s.radius = r;
    s.layer = layer;
    s.trigger = trigger;
    s.owner = owner;
    return world.add_shape(b, s);
  }
  ShapeId box(BodyId b, float hw, float hh, int layer = 0, bool trigger = false, std::uint64_t owner = 0) {
    ShapeSettings s;
    s.kind = ShapeKind::polygon;
    // Corners run counter-clockwise from the lower left, and hw and hh are half sizes: box(b, 4,
    // 1) is 8 wide and 2 high.
    s.points = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    s.layer = layer;
    s.trigger = trigger;
    s.owner = owner;
    return world.add_shape(b, s);
  }
  // Ground: a static slab whose top is at y = 0.
  ShapeId ground(int layer = 0, std::uint64_t owner = 100) {
    // The same owner goes to the body and the shape, so a contact with the ground names 100 on
    // both levels.
    return box(body(BodyKind::fixed, {0.0f, -1.0f}, owner), 20.0f, 1.0f, layer, false, owner);
  }
  // Steps the world and appends each step's events to the lists that were passed, since the next
  // step replaces what the buffer holds. A null list is skipped, and a list passed again keeps its
  // earlier entries.
  int run(int steps, std::vector<ContactEvent>* contacts = nullptr, std::vector<TriggerEvent>* triggers = nullptr) {
    for (int i = 0; i < steps; ++i) {
      world.step(dt, events);
      if (contacts) contacts->insert(contacts->end(), events.contacts.begin(), events.contacts.end());
      if (triggers) triggers->insert(triggers->end(), events.triggers.begin(), events.triggers.end());
    }
    // Handing the count back lets a test derive its expected number of stays from the steps
    // actually run.
    return steps;
  }
};

int count(const std::vector<TriggerEvent>& ev, TriggerPhase phase) {
  int n = 0;
  for (const auto& e : ev) n += e.phase == phase ? 1 : 0;
  return n;
}

}  // namespace

TEST_F(Bare, FirstContactIsReportedOnceWithBothSidesNamed) {
  const ShapeId floor = ground();
  const BodyId ball = body(BodyKind::dynamic, {0.0f, 3.0f}, 7);
  // Body owner 7 and shape owner 70 differ on purpose here: equal numbers would hide a mix-up of
  // the two owner fields.
  const ShapeId ball_shape = circle(ball, 0.5f, 0, false, 70);

  std::vector<ContactEvent> contacts;
  run(150, &contacts);  // falls, lands, rests
  ASSERT_EQ(contacts.size(), 1u);
  const ContactEvent& c = contacts[0];
  // The event may name the ball as side a or side b, so the checks first find its side and then
  // read every field relative to that.
  const bool ball_first = c.shape_a == ball_shape;
  EXPECT_EQ(ball_first ? c.shape_b : c.shape_a, floor);
  EXPECT_EQ(ball_first ? c.body_owner_a : c.body_owner_b, 7u);
  EXPECT_EQ(ball_first ? c.shape_owner_a : c.shape_owner_b, 70u);
  EXPECT_EQ(ball_first ? c.body_owner_b : c.body_owner_a, 100u);
  EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
  EXPECT_NEAR(world.pose(ball).position.y, 0.5f, 0.02f);
}

TEST_F(Bare, LayerMatrixDecidesWhoCollides) {
  struct Case {
    bool collide;
    bool lands;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    // Each case gets its own world, so the matrix and bodies of the first cannot affect the
    // second. Only the fixture's event buffer is shared.
    World w;
    w.matrix().set_collides(3, 5, c.collide);
    BodySettings gs;
    gs.kind = BodyKind::fixed;
    gs.position = {0.0f, -1.0f};
    ShapeSettings slab;
    slab.kind = ShapeKind::polygon;
    slab.points = {{-5, -1}, {5, -1}, {5, 1}, {-5, 1}};
    slab.layer = 5;
    w.add_shape(w.create_body(gs), slab);
    BodySettings bs;
    // No kind is set here: the test relies on the default being a dynamic body, or the ball would
    // never fall.
    bs.position = {0.0f, 2.0f};
    const BodyId ball = w.create_body(bs);
    ShapeSettings round;
    round.radius = 0.5f;
    round.layer = 3;
    w.add_shape(ball, round);
    std::size_t contacts = 0;
    for (int i = 0; i < 100; ++i) {
      w.step(dt, events);
      contacts += events.contacts.size();
    }
    EXPECT_EQ(contacts, c.lands ? 1u : 0u) << "collide=" << c.collide;
    // A ball that lands rests with its centre near 0.5, above zero. One that is filtered out has
    // dropped below zero by the end of the 100 steps.
    EXPECT_EQ(w.pose(ball).position.y > 0.0f, c.lands) << "collide=" << c.collide;
  }
}

TEST_F(Bare, MatrixChangeTakesEffectOnExistingContacts) {
  ground(5);
  const BodyId ball = body(BodyKind::dynamic, {0.0f, 1.0f});
  circle(ball, 0.5f, 3);
  run(100);
  ASSERT_NEAR(world.pose(ball).position.y, 0.5f, 0.02f);
  world.matrix().set_collides(3, 5, false);
  // Box2D filters a pair when its contact is created, so a contact that already exists outlives a
  // matrix change until it is filtered again. The resting ball may also be asleep by now, and has
  // to be awake afterwards to fall.
  world.refilter();
  run(50);
  EXPECT_LT(world.pose(ball).position.y, -1.0f);  // fell through
}

TEST_F(Bare, TriggerStayIsOncePerStepPerBody) {
  ground();
  // Trigger area over the ground; a ball rests in it, and a two-shape body
  // rests in it too: it counts once.
  box(body(BodyKind::fixed, {0.0f, 1.0f}), 4.0f, 1.0f, 0, true, 900);
  const BodyId a = body(BodyKind::dynamic, {-2.0f, 0.6f}, 1);
  circle(a, 0.5f);
  const BodyId b = body(BodyKind::dynamic, {2.0f, 0.6f}, 2);
  circle(b, 0.5f);
  ShapeSettings second;
  second.radius = 0.3f;
  // The second circle also lies inside the area, so counting shapes instead of bodies would give
  // three enters rather than two.
  second.offset = {0.4f, 0.0f};
  world.add_shape(b, second);

  std::vector<TriggerEvent> triggers;
  const int steps = run(300, nullptr, &triggers);  // long enough for both to fall asleep
  EXPECT_FALSE(world.awake(a));
  EXPECT_EQ(count(triggers, TriggerPhase::enter), 2);
  // A stay is due on the step of the enter as well, and on steps where the bodies sleep: 300 steps
  // with two bodies make exactly 600.
  EXPECT_EQ(count(triggers, TriggerPhase::stay), 2 * steps);
  EXPECT_EQ(count(triggers, TriggerPhase::leave), 0);
  // Only the area's shape was given 900, its body kept owner 0, so this field carries the shape's
  // owner.
  for (const auto& e : triggers) EXPECT_EQ(e.trigger_owner, 900u);

  // Each step: a's stay once and b's stay once.
  world.step(dt, events);
  ASSERT_EQ(events.triggers.size(), 2u);
  EXPECT_NE(events.triggers[0].other_body, events.triggers[1].other_body);
}

TEST_F(Bare, TriggerEnterStayLeaveAsABodyPassesThrough) {
  box(body(BodyKind::fixed, {0.0f, 0.0f}), 4.0f, 0.5f, 0, true);
  const BodyId ball = body(BodyKind::dynamic, {0.0f, 3.0f}, 5);
  circle(ball, 0.25f);
  std::vector<TriggerEvent> triggers;
  run(120, nullptr, &triggers);
  // At least one enter, one stay and one leave. The assertion also guards front() and back()
  // below, which are undefined on an empty vector.
  ASSERT_GE(triggers.size(), 3u);
  EXPECT_EQ(triggers.front().phase, TriggerPhase::enter);
  EXPECT_EQ(triggers.back().phase, TriggerPhase::leave);
  EXPECT_EQ(count(triggers, TriggerPhase::enter), 1);
  EXPECT_EQ(count(triggers, TriggerPhase::leave), 1);
  for (const auto& e : triggers) EXPECT_EQ(e.other_body_owner, 5u);
}

TEST_F(Bare, TriggerSeesKinematicShapesMovedByHand) {
  // A static sensor and a kinematic shape: Box2D makes no contact for this
  // pair, the query does.
  box(body(BodyKind::fixed, {0.0f, 0.0f}), 0.5f, 0.5f, 0, true);
  const BodyId seg = body(BodyKind::kinematic, {10.0f, 0.0f});
  box(seg, 0.5f, 0.5f);
  std::vector<TriggerEvent> triggers;
  run(2, nullptr, &triggers);
  EXPECT_TRUE(triggers.empty());
  // One jump from x = 10 to 0.2 puts the shape over the sensor with no movement in between, so the
  // overlap has to be found from the pose alone.
  world.set_pose(seg, {0.2f, 0.0f}, 0.3f);
  run(1, nullptr, &triggers);
  // A single step yields both events, the enter before the stay.
  ASSERT_EQ(triggers.size(), 2u);
  EXPECT_EQ(triggers[0].phase, TriggerPhase::enter);
  EXPECT_EQ(triggers[1].phase, TriggerPhase::stay);
}

TEST_F(Bare, RemovingABodyOrTheTriggerReportsLeave) {
  ground();
  const ShapeId area = box(body(BodyKind::fixed, {0.0f, 1.0f}), 4.0f, 1.0f, 0, true);
  const BodyId a = body(BodyKind::dynamic, {-1.0f, 0.6f}, 1);
  circle(a, 0.5f);
  const BodyId b = body(BodyKind::dynamic, {1.0f, 0.6f}, 2);
  circle(b, 0.5f);
  // Both bodies must have been seen inside by an earlier step, otherwise there would be nothing to
  // leave.
  run(5);
  world.destroy_body(a);
  // The leave comes with the next step, not from destroy_body itself. It still names owner 1
  // although the body is gone, so the owner has to be remembered from before.
  world.step(dt, events);
  ASSERT_EQ(count(events.triggers, TriggerPhase::leave), 1);
  EXPECT_EQ(events.triggers.back().other_body_owner, 1u);  // leave of a comes after b's stay
  world.set_enabled(area, false);
  world.step(dt, events);
  // With the trigger disabled, b gets its leave and no further stay in that step.
  ASSERT_EQ(events.triggers.size(), 1u);
  EXPECT_EQ(events.triggers[0].phase, TriggerPhase::leave);
  EXPECT_EQ(events.triggers[0].other_body_owner, 2u);
  run(3);
  // The buffer shows the last of the three steps: the leave is not repeated.
  EXPECT_TRUE(events.triggers.empty());
}

TEST_F(Bare, DisabledShapeNeitherCollidesTriggersNorShowsInQueries) {
  ground();
  box(body(BodyKind::fixed, {0.0f, 2.0f}), 2.0f, 0.5f, 0, true);
  const BodyId ball = body(BodyKind::dynamic, {0.0f, 4.0f});
  const ShapeId s = circle(ball, 0.5f);
  world.set_enabled(s, false);
  std::vector<ContactEvent> contacts;
  std::vector<TriggerEvent> triggers;
  run(100, &contacts, &triggers);
  EXPECT_TRUE(contacts.empty());
  EXPECT_TRUE(triggers.empty());
  EXPECT_LT(world.pose(ball).position.y, -1.0f);
  std::vector<ShapeRef> found;
  // The circle reaches 2 around the ball, and the ground's bottom is at y = -2, so the ball must
  // have dropped below -4 by now. With a shorter run the query would find the ground.
  world.overlap_circle(world.pose(ball).position, 2.0f, all_layers, found);
  EXPECT_TRUE(found.empty());
  const Aabb bb = world.bounds(s);
  // A disabled shape reports a box of zero size.
  EXPECT_EQ(bb.min, bb.max);

  // Enabled again, it is solid again.
  world.set_pose(ball, {0.0f, 4.0f}, 0.0f);
  // The ball has been falling for 100 steps; clearing its speed makes the second drop start from
  // rest.
  world.set_velocity(ball, {0.0f, 0.0f});
  world.set_enabled(s, true);
  run(150, &contacts, &triggers);
  // The list was still empty after the first run, so this one contact belongs to the second drop.
  EXPECT_EQ(contacts.size(), 1u);
  EXPECT_NEAR(world.pose(ball).position.y, 0.5f, 0.02f);
}

TEST_F(Bare, RayHitPointIsExactNearAndFar) {
  const BodyId near_box = body(BodyKind::fixed, {0.0f, -2.0f});
  box(near_box, 1.0f, 1.0f, 1, false, 11);
  // A trigger and a shape on a masked-out layer lie in the way and are not hit.
  box(body(BodyKind::fixed, {0.0f, 3.0f}), 1.0f, 0.1f, 0, true);
  box(body(BodyKind::fixed, {0.0f, 2.0f}), 1.0f, 0.1f, 2);
  // The direction has length 3, yet the distance expected below is 6, from y = 5 to the box top at
  // -1: it is measured in world units, not in multiples of the direction. The mask clears bit 2
  // only, so the trigger on layer 0 is skipped for being a trigger.
  const RayHit h = world.ray_cast({0.25f, 5.0f}, {0.0f, -3.0f}, all_layers & ~(1u << 2));
  ASSERT_TRUE(h.hit);
  EXPECT_NEAR(h.point.x, 0.25f, 1e-5f);
  EXPECT_NEAR(h.point.y, -1.0f, 1e-4f);
  EXPECT_NEAR(h.distance, 6.0f, 1e-4f);
  EXPECT_EQ(h.shape_owner, 11u);
  EXPECT_NEAR(h.normal.y, 1.0f, 1e-5f);

  // Far below, beyond any fixed length: still found, still exact.
  box(body(BodyKind::fixed, {3.0f, -5000.0f}), 1.0f, 1.0f, 1, false, 12);
  const RayHit far = world.ray_cast({3.0f, 0.0f}, {0.0f, -1.0f});
  ASSERT_TRUE(far.hit);
  EXPECT_EQ(far.shape_owner, 12u);
  // Near 5000 neighbouring floats lie about 0.0005 apart, hence the wider tolerance than for the
  // near hit.
  EXPECT_NEAR(far.point.y, -4999.0f, 1e-2f);
  EXPECT_NEAR(far.point.x, 3.0f, 1e-4f);
}

TEST_F(Bare, RayThatHitsNothingGivesOrigin) {
  box(body(BodyKind::fixed, {0.0f, 0.0f}), 1.0f, 1.0f);
  const RayHit miss = world.ray_cast({5.0f, 5.0f}, {0.0f, 1.0f});
  EXPECT_FALSE(miss.hit);
  // The origin can also be a real hit point, so callers have to test hit rather than the point.
  EXPECT_EQ(miss.point, (Vec{0.0f, 0.0f}));
  World empty;
  EXPECT_FALSE(empty.ray_cast({0, 0}, {1, 0}).hit);
}

TEST_F(Bare, OverlapCircleOnAMask) {
  // Circles in a row on layers 1 and 2, one a trigger.
  const std::uint64_t a = 1, b = 2, c = 3, d = 4, e = 5;
  circle(body(BodyKind::fixed, {0.0f, 0.0f}), 0.5f, 1, false, a);
  circle(body(BodyKind::fixed, {1.2f, 0.0f}), 0.5f, 2, false, b);
  circle(body(BodyKind::dynamic, {2.4f, 0.0f}), 0.5f, 1, false, c);
  circle(body(BodyKind::fixed, {0.0f, 1.2f}), 0.5f, 1, true, d);
  circle(body(BodyKind::fixed, {5.0f, 0.0f}), 0.5f, 1, false, e);
  std::vector<ShapeRef> found;
  // Reads found by reference, so each call lists the latest query. The vectors are compared in
  // order, which makes the order of the results part of what is checked.
  auto owners = [&] {
    std::vector<std::uint64_t> o;
    for (const auto& r : found) o.push_back(r.shape_owner);
    return o;
  };
  // A circle of radius 0.5 is reached up to 0.8 + 0.5 = 1.3 from the query centre. Both a and c
  // lie 1.2 away and count; e at 3.8 does not.
  world.overlap_circle({1.2f, 0.0f}, 0.8f, 1u << 1, found);
  EXPECT_EQ(owners(), (std::vector<std::uint64_t>{a, c}));
  // The same vector is passed again: the query has to replace its contents, or a and c would
  // appear twice.
  world.overlap_circle({1.2f, 0.0f}, 0.8f, (1u << 1) | (1u << 2), found);
  EXPECT_EQ(owners(), (std::vector<std::uint64_t>{a, b, c}));
  world.overlap_circle({1.2f, 0.0f}, 0.65f, all_layers, found);  // 0.05 short of a and c
  EXPECT_EQ(owners(), (std::vector<std::uint64_t>{b}));
  // An empty mask matches no layer, not even that of b, whose centre is the query point.
  world.overlap_circle({1.2f, 0.0f}, 0.8f, 0, found);
  EXPECT_TRUE(found.empty());
}

TEST_F(Bare, PolygonWithManyCornersKeepsItsHull) {
  // A 16-gon, more corners than one Box2D polygon takes, with an inner point.
  std::vector<Vec> pts{{0.0f, 0.0f}};
  for (int i = 0; i < 16; ++i) {
    const float t = static_cast<float>(i) * 2.0f * 3.14159265f / 16.0f;
    // Corners lie on the unit circle, with i = 4 at (0, 1). Around the body at (2, 3) the bounds
    // therefore run from 1 to 3 in x and from 2 to 4 in y.
    pts.push_back({std::cos(t), std::sin(t)});
  }
  ShapeSettings s;
  s.kind = ShapeKind::polygon;
  s.points = pts;
  const BodyId b = body(BodyKind::fixed, {2.0f, 3.0f});
  const ShapeId sh = world.add_shape(b, s);
  const Aabb bb = world.bounds(sh);
  EXPECT_NEAR(bb.min.x, 1.0f, 0.02f);
  EXPECT_NEAR(bb.max.x, 3.0f, 0.02f);
  EXPECT_NEAR(bb.min.y, 2.0f, 0.02f);
  EXPECT_NEAR(bb.max.y, 4.0f, 0.02f);
  // Solid everywhere inside: rays from four sides hit the rim.
  for (Vec dir : {Vec{1, 0}, Vec{-1, 0}, Vec{0, 1}, Vec{0, -1}}) {
    // Each ray starts 5 before the centre and meets the rim at radius 1, so it travels 4. For dir
    // (1, 0) it starts at (-3, 3) and hits x = 1.
    const RayHit h = world.ray_cast({2.0f - 5.0f * dir.x, 3.0f - 5.0f * dir.y}, dir);
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.distance, 4.0f, 0.03f);
  }
  // Degenerate input makes no shape at all, and is harmless.
  s.points = {{0, 0}, {1, 1}, {2, 2}};
  const ShapeId flat = world.add_shape(b, s);
  // The id is valid even though three points on one line enclose no area, so a caller can hold it
  // like any other.
  EXPECT_TRUE(world.alive(flat));
  std::vector<ShapeRef> found;
  // The line's middle point (1, 1) lands at (3, 4) in the world. That is 1.41 from the 16-gon's
  // centre, out of the small circle's reach, so only the flat shape could be found here.
  world.overlap_circle({3.0f, 4.0f}, 0.1f, all_layers, found);
  EXPECT_TRUE(found.empty());
}

TEST_F(Bare, ScaleResizesShapes) {
  const BodyId b = body(BodyKind::fixed, {0.0f, 0.0f});
  const ShapeId s = circle(b, 0.5f);
  world.set_scale(b, {2.0f, 3.0f});  // circles take the larger axis
  // 0.5 * 3 = 1.5. Scaling x by its own factor of 2 would give 1.0.
  EXPECT_NEAR(world.bounds(s).max.x, 1.5f, 1e-4f);
}

TEST_F(Bare, SleepersWakeWhenReleasedOrUnsupported) {
  ground();
  const BodyId held = body(BodyKind::dynamic, {-3.0f, 5.0f});
  circle(held, 0.5f);
  world.set_gravity_scale(held, 0.0f);
  const BodyId lower = body(BodyKind::dynamic, {3.0f, 0.5f});
  circle(lower, 0.5f);
  const BodyId upper = body(BodyKind::dynamic, {3.0f, 1.5f});
  circle(upper, 0.5f);
  run(200);
  // Both must really be asleep first, otherwise the falls below would show nothing about waking.
  ASSERT_FALSE(world.awake(held));
  ASSERT_FALSE(world.awake(upper));

  // Box2D does not move sleeping bodies, so a change of gravity scale has to wake this one.
  world.set_gravity_scale(held, 5.0f);
  // The upper ball loses its support while asleep and must be woken to drop from 1.5 to 0.5.
  world.destroy_body(lower);
  run(60);
  EXPECT_NEAR(world.pose(held).position.y, 0.5f, 0.05f);
  EXPECT_NEAR(world.pose(upper).position.y, 0.5f, 0.05f);
}

TEST_F(Bare, ForceActsForOneStepOnly) {
  // Without gravity the force is the only thing that can change the speed.
  world.set_gravity({0.0f, 0.0f});
  const BodyId b = body(BodyKind::dynamic, {0.0f, 0.0f});
  circle(b, 0.5f);
  world.set_mass(b, 2.0f);
  EXPECT_NEAR(world.mass(b), 2.0f, 1e-5f);
  world.add_force(b, {10.0f, 0.0f});
  run(1);
  // Force over mass times the step: 10 / 2 * 0.02 = 0.1.
  EXPECT_NEAR(world.velocity(b).x, 10.0f / 2.0f * dt, 1e-5f);
  run(5);
  // Still 0.1 after five more steps; a force that stayed on would have brought it to 0.6.
  EXPECT_NEAR(world.velocity(b).x, 10.0f / 2.0f * dt, 1e-5f);
}

TEST_F(Bare, StaleIdsReadAsGone) {
  const BodyId b = body(BodyKind::dynamic, {0.0f, 0.0f});
  const ShapeId s = circle(b, 0.5f);
  world.destroy_body(b);
  EXPECT_FALSE(world.alive(b));
  // Shapes go with their body, so their ids turn stale together.
  EXPECT_FALSE(world.alive(s));
  const BodyId again = body(BodyKind::dynamic, {0.0f, 0.0f});
  // The new body takes over the freed index, so the index alone cannot tell the two ids apart; the
  // old one must still read as gone.
  EXPECT_EQ(again.index, b.index);
  EXPECT_FALSE(world.alive(b));
  world.set_velocity(b, {1.0f, 0.0f});  // ignored, not a crash
  world.remove_shape(s);
  // If the stale id had been matched by index, the write above would have given this new body a
  // speed of 1.
  EXPECT_EQ(world.velocity(again), (Vec{0.0f, 0.0f}));
}
