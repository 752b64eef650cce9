// Stepped routines: first step at once, waits by frame and by seconds, and
// the end of a routine with its owner.
#include <ctime>

#include "fixture.h"

using namespace fixture;
using nlohmann::json;

namespace {

// Logs its own end, so a test can see that the coroutine frame was freed.
struct EndMark {
  std::string name;
  ~EndMark() { log().push_back(name + ":freed"); }
};

class Waiter : public tx::Component {
 public:
  tx::Routine wait_three() {
    EndMark mark{"three"};
    log().push_back("three:begin@" + std::to_string(tx::frame_count()));
    co_await tx::seconds(3.0);
    log().push_back("three:resumed@" + std::to_string(tx::frame_count()));
    co_await tx::seconds(3.0);
    log().push_back("three:again@" + std::to_string(tx::frame_count()));
  }
  tx::Routine every_frame() {
    EndMark mark{"frames"};
    for (;;) {
      log().push_back("tick@" + std::to_string(tx::frame_count()));
      co_await tx::next_frame();
    }
  }
  tx::Routine hide_self() {
    EndMark mark{"self"};
    co_await tx::next_frame();
    object().set_active(false);  // ends this very routine: it must run on safely to its next wait
    log().push_back("self:after-hide");
    co_await tx::next_frame();
    log().push_back("self:never");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_project();
    tx::register_component<Waiter>("Waiter")
        .routine("wait_three", &Waiter::wait_three)
        .routine("every_frame", &Waiter::every_frame);
    run_scene({{"objects", {{{"name", "w"}, {"components", {{{"type", "Waiter"}}}}}}}});
    waiter = tx::find("w").get<Waiter>();
    log().clear();
  }
  tx::Ref<Waiter> waiter;
};

TEST_F(RoutineTest, ThreeSecondWaitAtSixtyFramesResumesExactly180FramesLater) {
  frames(10);
  waiter->start_routine("wait_three");  // outside a frame, after frame 10
  EXPECT_EQ(log(), (std::vector<std::string>{"three:begin@10"}));  // the first step ran at once
  frames(179);
  EXPECT_EQ(log().size(), 1u);  // frame 189: 2.983 s have passed
  frames(1);
  EXPECT_EQ(log().back(), "three:resumed@190");
  frames(180);
  EXPECT_EQ(log(), (std::vector<std::string>{"three:begin@10", "three:resumed@190", "three:again@370", "three:freed"}));
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrameAndHidingTheOwnerEndsIt) {
  waiter->start_routine("every_frame");
  frames(3);
  EXPECT_EQ(log(), (std::vector<std::string>{"tick@0", "tick@1", "tick@2", "tick@3"}));
  log().clear();
  waiter.object().set_active(false);
  frames(3);
  waiter.object().set_active(true);  // showing it again does not bring the routine back
  frames(2);
  EXPECT_EQ(log(), (std::vector<std::string>{"frames:freed"}));
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutinesAtTheEndOfTheFrame) {
  waiter->start_routine("every_frame");
  frames(1);
  tx::destroy(waiter.object());
  log().clear();
  frames(1);  // still present for this frame: it ticks once more, then goes
  frames(2);
  EXPECT_EQ(log(), (std::vector<std::string>{"tick@2", "frames:freed"}));
}

TEST_F(RoutineTest, RoutineThatHidesItsOwnObjectRunsOnToItsWaitThenEnds) {
  waiter->start_routine(waiter->hide_self());
  frames(3);
  EXPECT_EQ(log(), (std::vector<std::string>{"self:after-hide", "self:freed"}));
}

TEST_F(RoutineTest, RoutineOnAHiddenObjectIsNotStartedAndUnknownNamesAreRefused) {
  waiter.object().set_active(false);
  waiter->start_routine("every_frame");
  frames(2);
  EXPECT_TRUE(log().empty());  // dropped before its first step: not even its locals were made
  EXPECT_THROW(waiter->start_routine("no_such_routine"), std::invalid_argument);
}

TEST_F(RoutineTest, FrameTimeReadsAsThePhysicsStepInsideIt) {
  struct Clocked : tx::Component {
    void fixed_update() override { log().push_back("fixed:" + std::to_string(tx::delta_time())); }
    void update() override { log().push_back("frame:" + std::to_string(tx::delta_time())); }
  };
  waiter.object().add<Clocked>();
  tx::rt::engine().frame(0.05);  // two steps of 0.02, 0.01 carried over
  EXPECT_EQ(log(), (std::vector<std::string>{"fixed:0.020000", "fixed:0.020000", "frame:0.050000"}));
  EXPECT_EQ(tx::rt::engine().physics_steps_last_frame(), 2);
  tx::rt::engine().frame(0.01);
  EXPECT_EQ(tx::rt::engine().physics_steps_last_frame(), 1);
  tx::rt::engine().frame(5.0);  // a long stall: steps are capped, the backlog dropped
  EXPECT_EQ(tx::rt::engine().physics_steps_last_frame(), tx::rt::engine().project().max_physics_steps);
  tx::rt::engine().frame(0.01);
  EXPECT_EQ(tx::rt::engine().physics_steps_last_frame(), 0);
}

}  // namespace

namespace {

TEST(WallClock, TicksCountHundredsOfNanosecondsFromYearOneInLocalTime) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::int64_t expected =
      621'355'968'000'000'000 + (static_cast<std::int64_t>(now) + local.tm_gmtoff) * tx::ticks_per_second;
  EXPECT_NEAR(static_cast<double>(tx::wall_clock_ticks()), static_cast<double>(expected), 2.0 * tx::ticks_per_second);
}

}  // namespace
