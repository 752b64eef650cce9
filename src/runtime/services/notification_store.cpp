/*
 * Keeps the scheduled notifications in memory and mirrors them to a JSON file. Each public
 * operation on the list first calls load_once(), so a change is made on top of what was saved
 * earlier and does not overwrite it. Changes then go through write(), which saves the whole list.
 * File trouble is reported through warn() and does not reach the caller, who keeps working with
 * the list in memory.
 */
#include "runtime/services/notification_store.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "runtime/services/diagnostics.h"
#include "runtime/services/file_io.h"

namespace tx::services {
namespace {

using notifications::Notification;
using notifications::Scheduled;
using notifications::SmallIcon;
using nlohmann::json;

// These names are the file format: renaming one makes files saved with the old name count as
// damaged.
constexpr std::array<std::pair<SmallIcon, const char*>, 6> icons{{
    {SmallIcon::bell, "bell"},
    {SmallIcon::clock, "clock"},
    {SmallIcon::event, "event"},
    {SmallIcon::heart, "heart"},
    {SmallIcon::message, "message"},
    {SmallIcon::star, "star"},
}};

const char* icon_name(SmallIcon icon) {
  for (const auto& [value, name] : icons) {
    if (value == icon) return name;
  }
  // Saving tolerates a value outside the table by writing a bell, whereas icon_from() throws on an
  // unknown name.
  return "bell";
}

SmallIcon icon_from(const std::string& name) {
  for (const auto& [value, text] : icons) {
    if (name == text) return value;
  }
  throw std::invalid_argument("unknown small icon \"" + name + "\"");
}

std::chrono::sys_seconds moment_from(const json& entry, const char* key) {
  // at() throws when the key is missing, and get() when the value is not a string, so both cases
  // end in load_once()'s handler.
  const auto moment = from_iso8601(entry.at(key).get<std::string>());
  if (!moment) throw std::invalid_argument(std::string(key) + " is not a UTC time");
  return *moment;
}

json to_json(const Scheduled& item) {
  const Notification& n = item.notification;
  const auto& c = n.small_icon_colour;
  return json{
      {"id", n.id},
      {"title", n.title},
      {"message", n.message},
      {"ticker", n.ticker},
      {"sound", n.sound},
      {"vibrate", n.vibrate},
      {"light", n.light},
      {"small_icon", icon_name(n.small_icon)},
      {"small_icon_colour", {c.r, c.g, c.b, c.a}},
      {"large_icon", n.large_icon},
      {"delay_seconds", n.delay.count()},
      {"scheduled_at", to_iso8601(item.scheduled_at)},
      {"fire_at", to_iso8601(item.fire_at)},
  };
}

// Throws on anything missing or of the wrong kind: the caller treats the whole file as damaged.
Scheduled from_json(const json& entry) {
  Scheduled item;
  Notification& n = item.notification;
  n.id = entry.at("id").get<std::int32_t>();
  n.title = entry.at("title").get<std::string>();
  n.message = entry.at("message").get<std::string>();
  n.ticker = entry.at("ticker").get<std::string>();
  n.sound = entry.at("sound").get<bool>();
  n.vibrate = entry.at("vibrate").get<bool>();
  n.light = entry.at("light").get<bool>();
  n.small_icon = icon_from(entry.at("small_icon").get<std::string>());
  const auto colour = entry.at("small_icon_colour").get<std::array<float, 4>>();
  n.small_icon_colour = {colour[0], colour[1], colour[2], colour[3]};
  n.large_icon = entry.at("large_icon").get<std::string>();
  n.delay = std::chrono::seconds{entry.at("delay_seconds").get<std::int64_t>()};
  item.scheduled_at = moment_from(entry, "scheduled_at");
  item.fire_at = moment_from(entry, "fire_at");
  return item;
}

}  // namespace

NotificationStore::NotificationStore(std::filesystem::path file, WallClock clock)
    : file_(std::move(file)), clock_(std::move(clock)) {}

void NotificationStore::load_once() {
  if (loaded_) return;
  // Set before reading, so a failed load is not tried again and does not repeat its warning.
  loaded_ = true;

  std::error_code ec;
  // No file yet is the normal first run: the list stays empty and nothing is reported.
  if (!std::filesystem::exists(file_, ec)) return;

  std::string problem;
  if (const auto bytes = read_file(file_, problem)) {
    try {
      const json document = json::parse(bytes->begin(), bytes->end());
      const json& list = document.at("notifications");
      if (!list.is_array()) throw std::invalid_argument("\"notifications\" is not a list");
      // Entries collect in a local list, so a bad third entry does not leave the first two in
      // pending_.
      std::vector<Scheduled> loaded;
      for (const json& entry : list) loaded.push_back(from_json(entry));
      pending_ = std::move(loaded);
      return;
    } catch (const std::exception& e) {
      // Parse errors, missing keys and wrong types all arrive here, and the file is then moved
      // aside like one that could not be read.
      problem = std::string("is damaged (") + e.what() + ")";
    }
  }

  std::filesystem::path aside;
  std::string move_error;
  if (move_aside(file_, aside, move_error)) {
    warn("notifications file " + file_.string() + " " + problem + "; kept it as " + aside.string() +
         " and started with no scheduled notifications");
  } else {
    warn("notifications file " + file_.string() + " " + problem + ", and " + move_error +
         "; notifications are kept for this run only");
    // The unreadable file is still in place; turning saving off keeps write() from replacing it.
    persistent_ = false;
  }
}

std::int32_t NotificationStore::schedule(const Notification& notification) {
  load_once();
  // An id appears once in the list: scheduling it again drops the earlier entry and puts the new
  // one at the end.
  std::erase_if(pending_, [&](const Scheduled& item) { return item.notification.id == notification.id; });
  // The file stores whole seconds, so the time is cut to match. At 12:00:07.9 with a delay of 90
  // s, scheduled_at is 12:00:07 and fire_at 12:01:37.
  const auto now = std::chrono::floor<std::chrono::seconds>(clock_());
  pending_.push_back(Scheduled{notification, now, now + notification.delay});
  write();
  return notification.id;
}

void NotificationStore::cancel_all() {
  load_once();
  // With nothing scheduled the file is left as it is.
  if (pending_.empty()) return;
  pending_.clear();
  write();
}

// The reference is to the live list, so a later schedule() or cancel_all() changes it and can
// invalidate iterators into it.
const std::vector<Scheduled>& NotificationStore::pending() {
  load_once();
  return pending_;
}

void NotificationStore::write() {
  if (!persistent_) return;
  json list = json::array();
  for (const Scheduled& item : pending_) list.push_back(to_json(item));
  // Text that is not valid UTF-8 would make dump() throw by default; with replace, the bad bytes
  // become replacement characters and the save goes on.
  const std::string text =
      json{{"notifications", list}}.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  std::string error;
  if (write_file_atomic(file_, as_bytes(text), error)) {
    write_failing_ = false;
    return;
  }
  // Warns once per run of failures; a successful save resets the flag, so a later failure is
  // reported again.
  if (!write_failing_) warn("cannot save the scheduled notifications: " + error);
  write_failing_ = true;
}

}  // namespace tx::services
