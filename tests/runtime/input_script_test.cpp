// Scripted input of headless runs: touch phases and movement per finger.
#include <gtest/gtest.h>

#include "hosts/headless/input_script.h"

namespace {

using tx::TouchPhase;
using tx::host::parse_script;
using tx::host::ScriptEvent;

// Entries of seen are indexed by frame minus one, so seen[2] holds what frame 3 gave.
TEST(InputScript, FingersGoThroughTheirPhasesWithMovementSinceTheLastFrame) {
  const std::vector<ScriptEvent> events = parse_script(
      "# a drag and a tap\n"
      "2 down 500 300\n"
      "3 move 540 300\n"
      "3 down 10 10 1   # a second finger\n"
      "5 up\n"
      "5 up 1\n",
      "drag.txt");
  tx::host::TouchPlayer player;
  std::vector<std::vector<tx::Touch>> seen;
  std::size_t next = 0;
  // Frames 1, 4 and 6 have no events but are still played: the player works out phases call by
  // call, and a held finger turns from moved to stationary only when a frame passes without a
  // move.
  for (std::int64_t frame = 1; frame <= 6; ++frame) {
    // These point into events, which is const and so never reallocates while the player reads
    // them.
    std::vector<const ScriptEvent*> now;
    while (next < events.size() && events[next].frame == frame) now.push_back(&events[next++]);
    seen.push_back(player.touches_for(frame, now));
  }
  EXPECT_TRUE(seen[0].empty());
  ASSERT_EQ(seen[1].size(), 1u);
  EXPECT_EQ(seen[1][0].phase, TouchPhase::began);
  EXPECT_EQ(seen[2][0].phase, TouchPhase::moved);
  // 540 - 500 = 40 canvas pixels since frame 2, with y unchanged at 300.
  EXPECT_EQ(seen[2][0].delta, (tx::Vec2{40, 0}));
  EXPECT_EQ(seen[2][1].phase, TouchPhase::began);
  EXPECT_EQ(seen[3][0].phase, TouchPhase::stationary);
  EXPECT_EQ(seen[3][0].delta, (tx::Vec2{0, 0}));
  EXPECT_EQ(seen[4][0].phase, TouchPhase::ended);
  EXPECT_EQ(seen[4][1].phase, TouchPhase::ended);
  EXPECT_TRUE(seen[5].empty());
}

// Both events fall on frame 1. The player reports the press there and holds the release back to
// frame 2, even though that frame brings no events, so a game reading one phase per frame misses
// neither.
TEST(InputScript, TapWithinOneFrameIsSeenBeganThenEnded) {
  const std::vector<ScriptEvent> events = parse_script("1 down 5 5\n1 up\n", "tap.txt");
  tx::host::TouchPlayer player;
  const auto first = player.touches_for(1, {&events[0], &events[1]});
  const auto second = player.touches_for(2, {});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].phase, TouchPhase::began);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].phase, TouchPhase::ended);
}

TEST(InputScript, BadLinesNameTheFileAndLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1 wiggle", "s.txt:1: unknown event 'wiggle' (down, move, up, press, focus, pause)"},
      {"\n2 down 5", "s.txt:2: down needs x and y in canvas pixels"},
      {"5 up\n3 up", "s.txt:2: events must come in frame order"},
      {"0 up", "s.txt:1: frames count from 1"},
      {"1 focus 2", "s.txt:1: focus needs 0 or 1"},
      {"1 down 1 2 x", "s.txt:1: a finger id is a whole number, not 'x'"},
      {"1 press", "s.txt:1: press needs the path of a button"},
      {"down 1 2", "s.txt:1: a line starts with its frame number"},
  };
  for (const auto& [text, message] : cases) {
    try {
      parse_script(text, "s.txt");
      // This records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no error for: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
