#pragma once
// The local notification scheduler behind tx::notifications, kept in a JSON file:
//
// {"notifications": [{"id": 1804289383, "title": "...", "message": "...", "ticker": "...",
//   "sound": true, "vibrate": true, "light": true, "small_icon": "heart",
//   "small_icon_colour": [0.0, 0.5, 0.0, 1.0], "large_icon": "app_icon", "delay_seconds": 86400,
//   "scheduled_at": "2025-01-01T12:00:00Z", "fire_at": "2025-01-02T12:00:00Z"}]}
//
// Loaded on first use and rewritten atomically after every change. A damaged file is moved
// to "<file>.damaged" and the scheduler starts empty.

#include <filesystem>
#include <vector>

#include "platform/notifications.h"
#include "runtime/services/wall_clock.h"

namespace tx::services {

class NotificationStore {
 public:
  NotificationStore(std::filesystem::path file, WallClock clock);

  std::int32_t schedule(const notifications::Notification& notification);
  void cancel_all();
  const std::vector<notifications::Scheduled>& pending();

  const std::filesystem::path& file() const { return file_; }

 private:
  void load_once();
  void write();

  std::filesystem::path file_;
  WallClock clock_;
  std::vector<notifications::Scheduled> pending_;
  bool loaded_ = false;
  bool persistent_ = true;
  bool write_failing_ = false;
};

}  // namespace tx::services
