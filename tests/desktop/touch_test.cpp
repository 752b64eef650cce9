/*
 * Feeds scripted press, move, release, hover and cancel events to a TouchTracker and compares the
 * touches it hands out frame by frame. Most tests describe a script as steps, let run() play it
 * through one tracker, and give the result to expect_frames(). Events gather until a step closes
 * the frame, which is what lets a test put several of them between two frames. Positions and the
 * pointer are not part of that comparison, so they are checked on a tracker directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hosts/desktop/touch_input.h"

using namespace tx::desktop;

namespace {

constexpr auto mouse = TouchTracker::mouse_source;

// One frame's worth of events, then the touches the game should see.
struct Step {
    enum Kind { none, press, move, release, hover, cancel } kind;
    std::int64_t source;
    Point at;
    bool end_frame;  // close the frame after this event
};

// The part of a touch sample that the scripts compare. The deltas are in the same units as the
// points fed in.
struct Seen {
    int id;
    TouchPhase phase;
    float dx;
    float dy;
};

// The tracker lives for the whole script, so touches and ids carry over from frame to frame.
// Events after the last closed frame would never be collected, so a script has to finish with a
// step that closes one.
std::vector<std::vector<Seen>> run(const std::vector<Step>& steps) {
    TouchTracker t;
    std::vector<std::vector<Seen>> frames;
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::press: t.press(s.source, s.at); break;
            case Step::move: t.move(s.source, s.at); break;
            case Step::release: t.release(s.source, s.at); break;
            case Step::hover: t.hover(s.at); break;
            case Step::cancel: t.cancel_all(); break;
            case Step::none: break;
        }
        // A closed frame is stored even when it holds no touches, because an empty frame is how a
        // test shows that a touch is gone.
        if (s.end_frame) {
            std::vector<Seen> f;
            for (const TouchSample& ts : t.next_frame()) f.push_back({ts.id, ts.phase, ts.delta.x, ts.delta.y});
            frames.push_back(f);
        }
    }
    return frames;
}

void expect_frames(const std::vector<std::vector<Seen>>& got, const std::vector<std::vector<Seen>>& want) {
    // The sizes must match before the loops index both lists. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_EQ(got[i].size(), want[i].size());
        for (std::size_t j = 0; j < got[i].size(); ++j) {
            EXPECT_EQ(got[i][j].id, want[i][j].id);
            EXPECT_EQ(got[i][j].phase, want[i][j].phase);
            EXPECT_FLOAT_EQ(got[i][j].dx, want[i][j].dx);
            EXPECT_FLOAT_EQ(got[i][j].dy, want[i][j].dy);
        }
    }
}

}  // namespace

TEST(TouchTracker, MouseDragHasEveryPhaseAndMovesInCanvasPixels) {
    using P = TouchPhase;
    // The moves 500 to 510 to 530 arrive as one delta of 30, 10. The release at 525, 312 is 5, 2
    // away from the last point, so that movement takes a frame of its own and the end follows one
    // frame later with no delta.
    expect_frames(run({
                      {Step::press, mouse, {500, 300}, true},     // began, no movement yet
                      {Step::move, mouse, {510, 300}, false},     // two moves in one frame add up
                      {Step::move, mouse, {530, 310}, true},
                      {Step::none, mouse, {}, true},              // held still
                      {Step::move, mouse, {520, 310}, true},      // back to the left
                      {Step::release, mouse, {525, 312}, true},   // the last movement first,
                      {Step::none, mouse, {}, true},              // then the end
                      {Step::none, mouse, {}, true},              // gone
                  }),
                  {{{0, P::began, 0, 0}},
                   {{0, P::moved, 30, 10}},
                   {{0, P::stationary, 0, 0}},
                   {{0, P::moved, -10, 0}},
                   {{0, P::moved, 5, 2}},
                   {{0, P::ended, 0, 0}},
                   {}});
}

// A touch shows one phase per frame, so a tap needs two frames to be told even though both events
// came in the first.
TEST(TouchTracker, TapWithinOneFrameBeginsThenEnds) {
    using P = TouchPhase;
    // Pressed and lifted between two frames: the game still sees it begin, then end.
    expect_frames(run({
                      {Step::press, mouse, {100, 100}, false},
                      {Step::release, mouse, {100, 100}, true},
                      {Step::none, mouse, {}, true},
                      {Step::none, mouse, {}, true},
                  }),
                  {{{0, P::began, 0, 0}}, {{0, P::ended, 0, 0}}, {}});
}

TEST(TouchTracker, DragWithinOneFrameKeepsItsStartAndItsMovement) {
    using P = TouchPhase;
    // Pressed, dragged and lifted between two frames (a slow frame): the touch begins
    // where it went down, moves by the whole drag, then ends.
    const std::vector<Step> drag = {
        {Step::press, mouse, {540, 448}, false},
        {Step::move, mouse, {580, 448}, false},
        {Step::move, mouse, {660, 450}, false},
        {Step::release, mouse, {660, 450}, true},
        {Step::none, mouse, {}, true},
        {Step::none, mouse, {}, true},
        {Step::none, mouse, {}, true},
    };
    // The delta is measured from the press to the last point: 660 - 540 = 120 and 450 - 448 = 2.
    // The began sample carries none of it, so the drag is not counted twice.
    expect_frames(run(drag), {{{0, P::began, 0, 0}}, {{0, P::moved, 120, 2}}, {{0, P::ended, 0, 0}}, {}});
    // A second tracker, because run() drops the positions that matter here.
    TouchTracker t;
    t.press(mouse, {540, 448});
    t.move(mouse, {660, 450});
    const std::vector<TouchSample> first = t.next_frame();
    ASSERT_EQ(first.size(), 1u);
    // The first sample keeps the press point although the move has already arrived. Reporting 660
    // here would make the touch begin on something the finger never went down on.
    EXPECT_FLOAT_EQ(first[0].position.x, 540.0f);
    EXPECT_FLOAT_EQ(first[0].position.y, 448.0f);
    EXPECT_FLOAT_EQ(t.pointer().x, 660.0f) << "the pointer is where the mouse is now";
    const std::vector<TouchSample> second = t.next_frame();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FLOAT_EQ(second[0].position.x, 660.0f);
}

TEST(TouchTracker, FingersGetSmallIdsReusedAfterTheyEnd) {
    using P = TouchPhase;
    // Source 7001 gets id 0 and 7002 gets id 1. When 7001 has ended, 7003 takes id 0 again but is
    // listed after the older touch, so the order within a frame follows age and not id.
    expect_frames(run({
                      {Step::press, 7001, {10, 10}, false},
                      {Step::press, 7002, {20, 20}, true},
                      {Step::release, 7001, {10, 10}, false},
                      {Step::move, 7002, {25, 20}, true},
                      {Step::press, 7003, {30, 30}, true},  // takes the freed id 0
                  }),
                  {{{0, P::began, 0, 0}, {1, P::began, 0, 0}},
                   {{0, P::ended, 0, 0}, {1, P::moved, 5, 0}},
                   {{1, P::stationary, 0, 0}, {0, P::began, 0, 0}}});
}

TEST(TouchTracker, FocusLossCancelsTouchesStillDown) {
    using P = TouchPhase;
    // The cancel step's source is not used, since cancel_all() acts on every touch. The cancelled
    // touch is forgotten after its one frame, so the release that follows neither ends it again
    // nor starts another.
    expect_frames(run({
                      {Step::press, mouse, {10, 10}, true},
                      {Step::cancel, 0, {}, true},
                      {Step::release, mouse, {40, 10}, true},  // the late release finds nothing
                  }),
                  {{{0, P::began, 0, 0}}, {{0, P::canceled, 0, 0}}, {}});
}

TEST(TouchTracker, PointerFollowsHoverAndTheLatestTouch) {
    TouchTracker t;
    // Until some event brings a position there is no pointer to read.
    EXPECT_FALSE(t.has_pointer());
    t.hover({300, 400});
    EXPECT_TRUE(t.has_pointer());
    EXPECT_FLOAT_EQ(t.pointer().x, 300.0f);
    t.press(5, {10, 20});
    t.press(6, {700, 800});
    EXPECT_FLOAT_EQ(t.pointer().x, 700.0f);
    // The pointer follows the latest event, not the latest press: moving the older finger takes it
    // back from the newer one.
    t.move(5, {15, 25});
    EXPECT_FLOAT_EQ(t.pointer().y, 25.0f);
    EXPECT_TRUE(t.any_down());
    // A hover while nothing is pressed never starts a touch.
    TouchTracker h;
    h.hover({1, 1});
    // A move from a source that was never pressed is dropped too.
    h.move(TouchTracker::mouse_source, {2, 2});
    EXPECT_TRUE(h.next_frame().empty());
}
