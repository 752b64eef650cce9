/*
 * Checks the advertising service by asking for banners, interstitials and rewarded videos and then
 * stepping time by hand. Each test configures a presenter, initialises the service, makes a
 * request and calls update until the answer arrives. Rewarded answers come through a callback
 * during an update, never inside the request, so the tests count frames exactly. Scripted
 * presenters answer after a set number of updates, while timed ones count seconds and can be
 * closed by a press. The service's counters, its overlay and the run summary are used to confirm
 * what was shown or refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "platform/ads.h"

namespace tx::services::testing {
namespace {

// Collects the answers of rewarded videos, and when they came.
struct Answers {
  std::vector<bool> values;
  // The returned callback holds a pointer to this object, so the object has to stay in place until
  // every request made with it has been answered.
  auto callback() {
    return [this](bool watched) { values.push_back(watched); };
  }
};

class AdsTest : public ServicesTest {
 protected:
  // Configures the service afresh with the given presenter. It is shared, so a test can keep its
  // own pointer and press the close control while the service is using it.
  void use(std::shared_ptr<AdPresenter> presenter) {
    Config config = make_config();
    config.ads = std::move(presenter);
    configure(config);
  }
  void use(AdScript script) { use(std::make_shared<ScriptedAdPresenter>(script)); }
  // Steps the service by hand, with no real waiting. Tests with a timed presenter pass a larger dt
  // to cover seconds in a few updates.
  static void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) update(dt);
  }
};

struct ScriptCase {
  const char* name;
  AdScript script;
  bool available;
  // Can differ from the number in the script: an unavailable video is refused on the next update
  // without waiting, and a script of 0 frames still takes one.
  int frames_to_answer;  // updates after the request until the callback runs
  bool answer;
};
// GoogleTest looks this function up to print a parameter, so a failure shows the case's name
// instead of raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

class ScriptedRewardedTest : public AdsTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptedRewardedTest, AnswersAsScriptedAfterItsFrames) {
  const ScriptCase c = GetParam();
  use(c.script);
  ads::initialize();
  EXPECT_EQ(ads::rewarded_available(), c.available);

  Answers answers;
  ads::show_rewarded(answers.callback());
  EXPECT_TRUE(answers.values.empty()) << "never inside the request";
  // For a case that answers after one update this runs no updates at all, so the check below just
  // repeats the previous one.
  frames(c.frames_to_answer - 1);
  EXPECT_TRUE(answers.values.empty()) << "too early";
  frames(1);
  EXPECT_EQ(answers.values, std::vector<bool>{c.answer});
  // Runs well past the answer, to catch a callback that is called a second time.
  frames(10);
  EXPECT_EQ(answers.values.size(), 1u) << "exactly once";

  const AdCounts& n = services::ads().counts();
  // The request is counted even if no video was available; only the watched count depends on the
  // outcome.
  EXPECT_EQ(n.rewarded_requested, 1);
  EXPECT_EQ(n.rewarded_watched, c.answer ? 1 : 0);
}

// The last argument turns each case's name into the test's suffix, which must be unique and made
// only of characters GoogleTest accepts in a name.
INSTANTIATE_TEST_SUITE_P(
    Policies, ScriptedRewardedTest,
    ::testing::Values(ScriptCase{"Complete", {AdScript::Rewarded::complete, 3}, true, 3, true},
                      ScriptCase{"Decline", {AdScript::Rewarded::decline, 4}, true, 4, false},
                      ScriptCase{"Unavailable", {AdScript::Rewarded::unavailable, 4}, false, 1, false},
                      ScriptCase{"ZeroFramesMeansNextUpdate", {AdScript::Rewarded::complete, 0}, true, 1, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(AdsTest, NothingShowsBeforeInitialisation) {
  Answers answers;
  EXPECT_FALSE(ads::rewarded_available());
  ads::show_banner();
  ads::show_interstitial();
  ads::show_rewarded(answers.callback());
  EXPECT_FALSE(ads::banner_on_screen());
  EXPECT_FALSE(services::ads().overlay());
  frames(1);
  // A refused video still answers, with false and on the next update, so a caller waiting for its
  // callback is not left hanging.
  EXPECT_EQ(answers.values, std::vector<bool>{false});
  // An interstitial has no callback, so the counter is the trace that it was dropped.
  EXPECT_EQ(services::ads().counts().interstitials_dropped, 1);
  EXPECT_EQ(services::ads().counts().rewarded_refused, 1);
}

TEST_F(AdsTest, TheBannerGoesUpOnce) {
  ads::initialize();
  EXPECT_TRUE(ads::is_initialized());
  ads::show_banner(ads::BannerPosition::bottom, ads::BannerSize::smart);
  ads::show_banner();
  EXPECT_TRUE(ads::banner_on_screen());
  EXPECT_EQ(services::ads().banner(), ads::BannerPosition::bottom);
  // The second call found a banner already up, so it neither counts nor moves it.
  EXPECT_EQ(services::ads().counts().banners, 1);
  ads::hide_banner();
  EXPECT_FALSE(ads::banner_on_screen());
}

TEST_F(AdsTest, OneOverlayAtATime) {
  use(AdScript{AdScript::Rewarded::complete, 5});
  ads::initialize();
  Answers first;
  Answers second;
  ads::show_rewarded(first.callback());
  EXPECT_FALSE(ads::rewarded_available()) << "busy while a video plays";
  // Refused because the first video is still up. The refusal arrives after one update, while the
  // first answer comes on its fifth: 1 + 4 frames below.
  ads::show_rewarded(second.callback());
  ads::show_interstitial();
  frames(1);
  EXPECT_EQ(second.values, std::vector<bool>{false});
  frames(4);
  EXPECT_EQ(first.values, std::vector<bool>{true});
  EXPECT_TRUE(ads::rewarded_available());
  EXPECT_EQ(services::ads().counts().interstitials_dropped, 1);
}

TEST_F(AdsTest, InterstitialsCloseAfterTheirFrames) {
  // The frame count in the script applies to interstitials too, even though rewarded videos are
  // unavailable here.
  use(AdScript{AdScript::Rewarded::unavailable, 2});
  ads::initialize();
  ads::show_interstitial();
  ASSERT_TRUE(services::ads().overlay());
  EXPECT_EQ(services::ads().overlay()->kind, AdKind::interstitial);
  frames(1);
  EXPECT_TRUE(services::ads().overlay());
  frames(1);
  EXPECT_FALSE(services::ads().overlay());
  EXPECT_EQ(services::ads().counts().interstitials, 1);
}

TEST_F(AdsTest, ACallbackMayAskForAnotherVideo) {
  use(AdScript{AdScript::Rewarded::complete, 2});
  ads::initialize();
  Answers answers;
  // The function has a name and is captured by reference so that it can pass itself on. It must
  // therefore outlive both videos.
  std::function<void(bool)> again = [&](bool watched) {
    answers.values.push_back(watched);
    // Asks again only after the first answer. For this to succeed, the finished video must be
    // cleared away before its callback runs; otherwise the new request would be refused as busy.
    if (answers.values.size() < 2) ads::show_rewarded(again);
  };
  ads::show_rewarded(again);
  frames(2);
  EXPECT_EQ(answers.values.size(), 1u);
  EXPECT_TRUE(services::ads().overlay()) << "the second video is up";
  frames(2);
  EXPECT_EQ(answers.values, (std::vector<bool>{true, true}));
}

TEST_F(AdsTest, TimedRewardedCountsDownOrClosesEarly) {
  // A video lasts 5 seconds and its close control appears after 1.
  auto presenter = std::make_shared<TimedAdPresenter>(TimedAdPresenter::Timing{5.0, 1.0});
  use(presenter);
  ads::initialize();

  Answers watched;
  ads::show_rewarded(watched.callback());
  // Nine steps of 0.5 make 4.5 seconds, so 0.5 is left and the tenth step completes the video.
  // Halves are exact in binary, so no rounding shifts the frame on which it ends.
  frames(9, 0.5);
  EXPECT_DOUBLE_EQ(presenter->seconds_left(*services::ads().overlay()), 0.5);
  EXPECT_TRUE(watched.values.empty());
  frames(1, 0.5);
  EXPECT_EQ(watched.values, std::vector<bool>{true});

  Answers closed;
  ads::show_rewarded(closed.callback());
  // Two steps of 0.5 reach exactly the 1 second at which closing becomes possible.
  frames(2, 0.5);
  EXPECT_TRUE(presenter->can_close(*services::ads().overlay()));
  // The press is acted on by the next update, and a video closed before its end answers false.
  presenter->press_close();
  frames(1, 0.5);
  EXPECT_EQ(closed.values, std::vector<bool>{false});
}

TEST_F(AdsTest, ACloseWithNothingUpDoesNotReachTheNextVideo) {
  auto presenter = std::make_shared<TimedAdPresenter>(TimedAdPresenter::Timing{5.0, 1.0});
  use(presenter);
  ads::initialize();
  presenter->press_close();  // a stray click on an empty screen
  Answers answers;
  ads::show_rewarded(answers.callback());
  // After 4.5 seconds the close control has long been showing, so a remembered press would have
  // ended the video by now.
  frames(9, 0.5);
  EXPECT_TRUE(answers.values.empty());
  frames(1, 0.5);
  EXPECT_EQ(answers.values, std::vector<bool>{true});
}

TEST_F(AdsTest, TimedInterstitialClosesOnlyOnceItsControlShows) {
  auto presenter = std::make_shared<TimedAdPresenter>(TimedAdPresenter::Timing{5.0, 1.0});
  use(presenter);
  ads::initialize();
  ads::show_interstitial();
  frames(1, 0.5);
  EXPECT_FALSE(presenter->can_close(*services::ads().overlay()));
  // Only 0.5 of the needed 1 second has passed. This press must be discarded and not kept until
  // the control appears: the next two steps bring the time to 0.75 and then 1.0 with the overlay
  // still expected.
  presenter->press_close();
  frames(1, 0.25);
  EXPECT_TRUE(services::ads().overlay()) << "a press before the control shows does nothing";
  frames(1, 0.25);
  presenter->press_close();
  frames(1, 0.25);
  EXPECT_FALSE(services::ads().overlay());
}

TEST_F(AdsTest, TheRunSummaryCountsWhatWasShown) {
  use(AdScript{AdScript::Rewarded::complete, 1});
  ads::initialize();
  ads::show_banner();
  // Closes after one update, which frees the screen for the video that follows.
  ads::show_interstitial();
  frames(1);
  Answers answers;
  ads::show_rewarded(answers.callback());
  ads::show_rewarded(answers.callback());  // busy: refused
  frames(1);
  // Both rewarded requests are in the total, including the refused one, hence 1 of 2.
  EXPECT_EQ(summary(), "ads 1 banner, 1 interstitial, 1 of 2 rewarded watched; 0 notifications pending; 0 activations");
}

TEST(AdScriptFlag, ParsesTheRunnerForms) {
  struct Case {
    const char* text;
    AdScript::Rewarded rewarded;
    int frames;
  };
  // Forms without a number are compared with the default of AdScript itself, so changing that
  // default does not break the test.
  for (const Case c : {Case{"complete", AdScript::Rewarded::complete, AdScript{}.frames},
                       Case{"decline:90", AdScript::Rewarded::decline, 90},
                       Case{"unavailable", AdScript::Rewarded::unavailable, AdScript{}.frames},
                       Case{"complete:0", AdScript::Rewarded::complete, 0}}) {
    const auto script = parse_ad_script(c.text);
    // Must stop the test on failure, since the lines below read the parsed value.
    ASSERT_TRUE(script) << c.text;
    EXPECT_EQ(script->rewarded, c.rewarded) << c.text;
    EXPECT_EQ(script->frames, c.frames) << c.text;
  }
  // Covers an empty text, wrong case, a missing number, a negative one, trailing characters, one
  // that is too large and an unknown word. 9999999 would fit an int, so the parser has a lower
  // limit of its own.
  for (const char* bad : {"", "Complete", "complete:", "complete:-1", "decline:1x", "decline:9999999", "never:3"}) {
    std::string error;
    EXPECT_FALSE(parse_ad_script(bad, &error)) << bad;
    EXPECT_NE(error.find("expected complete, decline or unavailable"), std::string::npos) << bad;
  }
}

}  // namespace
}  // namespace tx::services::testing
