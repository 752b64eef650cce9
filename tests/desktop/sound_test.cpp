/*
 * Synthesises each named clip at 44100 samples a second and checks its length, loudness and quiet
 * ends, and that an unknown name gives no samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "hosts/desktop/sound.h"

using namespace tx::desktop;

TEST(Sound, ClipsAreShortLoudEnoughAndStartAndEndSilent) {
    for (const char* name : {"merge", "land", "click"}) {
        SCOPED_TRACE(name);
        const std::vector<short> s = synthesise(name, 44100);
        // Stops here on a short or empty clip, since the peak and end checks below need samples to
        // read. The upper limit is half a second.
        ASSERT_GT(s.size(), 1000u);
        EXPECT_LT(s.size(), 44100u / 2);
        const auto peak = std::abs(*std::max_element(s.begin(), s.end(), [](short a, short b) { return std::abs(a) < std::abs(b); }));
        EXPECT_GT(peak, 6000);
        // Fades at the ends: no click when the clip starts or stops.
        EXPECT_LT(std::abs(s.front()), 200);
        EXPECT_LT(std::abs(s.back()), 200);
    }
    EXPECT_TRUE(synthesise("nothing", 44100).empty());
}
