#pragma once
// Local notifications, kept by a scheduler that outlives the application.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"

namespace tx::notifications {

enum class SmallIcon { bell, clock, event, heart, message, star };

struct Notification {
  std::int32_t id = 0;
  std::chrono::seconds delay{0};  // from the moment it is scheduled
  std::string title;
  std::string message;
  std::string ticker;
  bool sound = true;
  bool vibrate = true;
  bool light = true;
  SmallIcon small_icon = SmallIcon::bell;
  Color small_icon_colour;
  std::string large_icon;  // resource name
};

struct Scheduled {
  Notification notification;
  std::chrono::sys_seconds scheduled_at;
  std::chrono::sys_seconds fire_at;
};

// Schedules one notification and returns its id. One with the same id is replaced.
std::int32_t schedule(const Notification& notification);

// Removes every notification this application has scheduled.
void cancel_all();

// What is scheduled, in the order it was scheduled.
std::vector<Scheduled> scheduled();

}  // namespace tx::notifications
