/*
 * Covers the store of scheduled notifications and the UTC text format used for its times. The
 * tests schedule through the public functions, call restart() to build the services anew on the
 * same folder, and then compare what is read back, so a result after a restart must have come from
 * the file. The fixture's clock is fixed, which makes the stored times exact. Some tests also read
 * or write the JSON directly, to hold the file format steady and to feed in damaged content.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "platform/notifications.h"
#include "runtime/services/wall_clock.h"

namespace tx::services::testing {
namespace {

using notifications::Notification;
using notifications::SmallIcon;

// Fills in each field that expect_same compares. The sound and vibrate flags differ so that a
// mix-up between them shows, and the colour parts 0, 0.5 and 1 are exact in binary, so they
// survive the trip through text unchanged.
Notification reminder(std::int32_t id, std::chrono::days delay, std::string message) {
  Notification n;
  n.id = id;
  n.delay = delay;
  n.title = "TUMBRELIX";
  n.message = std::move(message);
  n.ticker = "Ticker";
  n.sound = true;
  n.vibrate = false;
  n.light = true;
  n.small_icon = SmallIcon::heart;
  n.small_icon_colour = {0.0f, 0.5f, 0.0f, 1.0f};
  n.large_icon = "app_icon";
  return n;
}

// Compares field by field, so a failure names the field. A field added to Notification needs a
// line here, or its loss in the file goes unnoticed.
void expect_same(const Notification& a, const Notification& b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.delay, b.delay);
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.message, b.message);
  EXPECT_EQ(a.ticker, b.ticker);
  EXPECT_EQ(a.sound, b.sound);
  EXPECT_EQ(a.vibrate, b.vibrate);
  EXPECT_EQ(a.light, b.light);
  EXPECT_EQ(a.small_icon, b.small_icon);
  EXPECT_EQ(a.small_icon_colour.r, b.small_icon_colour.r);
  EXPECT_EQ(a.small_icon_colour.g, b.small_icon_colour.g);
  EXPECT_EQ(a.small_icon_colour.b, b.small_icon_colour.b);
  EXPECT_EQ(a.small_icon_colour.a, b.small_icon_colour.a);
  EXPECT_EQ(a.large_icon, b.large_icon);
}

class NotificationsTest : public ServicesTest {
 protected:
  std::filesystem::path file() const { return dir / notifications_file; }
};

TEST_F(NotificationsTest, ScheduledNotificationsSurviveARestart) {
  using std::chrono::days;
  // The ids include 0 and 2147483646, one below the 32-bit maximum, so neither may be treated as
  // special or lose digits.
  const Notification sent[] = {reminder(11, days{1}, "Fortune Wheel is ready for a spin!!"),
                               reminder(2147483646, days{7}, "Start merging"),
                               reminder(0, days{30}, "Long time no merge")};
  for (const Notification& n : sent) EXPECT_EQ(notifications::schedule(n), n.id);

  restart();
  now += std::chrono::hours{5};  // the new run's clock must not move what was stored
  const auto kept = notifications::scheduled();
  ASSERT_EQ(kept.size(), 3u);
  // Entries are expected in the order they were scheduled.
  for (std::size_t i = 0; i < 3; ++i) {
    expect_same(kept[i].notification, sent[i]);
    EXPECT_EQ(kept[i].scheduled_at, fixed_now);
    // The firing time is the scheduling time plus the delay: 1 March 12:00 and one day give 2
    // March 12:00, the text checked in the file below.
    EXPECT_EQ(kept[i].fire_at, fixed_now + sent[i].delay);
  }

  // Reads the raw file, because a renamed key or a changed time format would still pass a round
  // trip through the same code.
  const auto stored = nlohmann::json::parse(slurp(file())).at("notifications");
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].at("fire_at"), "2025-03-02T12:00:00Z");
  EXPECT_EQ(stored[0].at("small_icon"), "heart");
  EXPECT_EQ(stored[0].at("small_icon_colour"), nlohmann::json({0.0, 0.5, 0.0, 1.0}));
}

TEST_F(NotificationsTest, CancelAllEmptiesTheFileToo) {
  notifications::schedule(reminder(1, std::chrono::days{1}, "a"));
  notifications::schedule(reminder(2, std::chrono::days{7}, "b"));
  notifications::cancel_all();
  EXPECT_TRUE(notifications::scheduled().empty());
  // The first check could pass on memory alone; after the restart the file itself has to be empty
  // of entries.
  restart();
  EXPECT_TRUE(notifications::scheduled().empty());
}

TEST_F(NotificationsTest, SchedulingAgainAddsAndAnEqualIdReplaces) {
  notifications::schedule(reminder(1, std::chrono::days{1}, "a"));
  notifications::schedule(reminder(2, std::chrono::days{1}, "b"));
  notifications::schedule(reminder(1, std::chrono::days{7}, "again"));
  const auto kept = notifications::scheduled();
  ASSERT_EQ(kept.size(), 2u);
  // The replaced entry moves to the end: ids 1, 2 and then 1 again leave 2 followed by the new 1.
  EXPECT_EQ(kept[0].notification.id, 2);
  EXPECT_EQ(kept[1].notification.message, "again");
}

TEST_F(NotificationsTest, ADamagedFileIsKeptAsideAndTheSchedulerStartsEmpty) {
  // The damage goes from coarse to fine: broken syntax, an object in place of the list, an entry
  // with fields missing, and a complete entry whose icon name is unknown.
  const std::string damaged[] = {
      "{not json",
      R"({"notifications": {}})",
      R"({"notifications": [{"id": 1}]})",
      R"({"notifications": [{"id": 1, "title": "", "message": "", "ticker": "", "sound": true, "vibrate": true,
          "light": true, "small_icon": "rocket", "small_icon_colour": [0, 0, 0, 1], "large_icon": "",
          "delay_seconds": 1, "scheduled_at": "2025-03-01T12:00:00Z", "fire_at": "2025-03-01T12:00:01Z"}]})",
  };
  for (const std::string& content : damaged) {
    put(file(), content);
    // Cleared before the restart so that the count below belongs to this case alone.
    warnings.clear();
    restart();
    EXPECT_TRUE(notifications::scheduled().empty()) << content;
    // Each round has to replace the copy set aside in the round before.
    EXPECT_EQ(slurp(dir / "notifications.json.damaged"), content);
    EXPECT_EQ(warnings.size(), 1u) << content;

    // The damaged file must not block later saves: the new entry has to survive another restart.
    notifications::schedule(reminder(5, std::chrono::days{1}, "fresh"));
    restart();
    EXPECT_EQ(notifications::scheduled().size(), 1u) << content;
  }
}

TEST(WallClock, UtcTextRoundTripsAndRefusesAnythingElse) {
  using namespace std::chrono;
  // The last second of a leap day, the epoch itself and a date far ahead.
  const sys_seconds moments[] = {sys_days{year{2024} / 2 / 29} + 23h + 59min + 59s, sys_days{year{1970} / 1 / 1},
                                 sys_days{year{2099} / 12 / 31} + 1s};
  for (const sys_seconds m : moments) EXPECT_EQ(from_iso8601(to_iso8601(m)), m) << to_iso8601(m);
  EXPECT_EQ(to_iso8601(moments[0]), "2024-02-29T23:59:59Z");

  // In turn: a 29 February outside a leap year, a space for the T, hour 24, an offset in place of
  // Z, no zone at all, empty text and plain words. Some are valid in other notations, but one
  // exact shape is accepted.
  for (const char* bad : {"2023-02-29T00:00:00Z", "2024-01-01 00:00:00Z", "2024-01-01T24:00:00Z",
                          "2024-01-01T00:00:00+01:00", "2024-01-01T00:00:00", "", "yesterday"}) {
    EXPECT_FALSE(from_iso8601(bad)) << bad;
  }
}

}  // namespace
}  // namespace tx::services::testing
