/*
 * Converts whole UTC seconds to a fixed 20-character text and back, with from_iso8601 refusing
 * dates and times that do not exist.
 */
#include "runtime/services/wall_clock.h"

#include <cstdio>
#include <string>

namespace tx::services {

using namespace std::chrono;

std::string to_iso8601(sys_seconds moment) {
  // floor, not truncation, keeps the time of day from going negative before 1970: -1 second gives
  // 1969-12-31T23:59:59Z.
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{moment - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

std::optional<sys_seconds> from_iso8601(std::string_view text) {
  if (text.size() != 20) return std::nullopt;
  // sscanf needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  int y = 0;
  unsigned mo = 0;
  unsigned d = 0;
  int h = 0;
  int mi = 0;
  int s = 0;
  char zone = 0;
  if (std::sscanf(copy.c_str(), "%4d-%2u-%2uT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &zone) != 7 || zone != 'Z') {
    return std::nullopt;
  }
  const year_month_day date{year{y}, month{mo}, day{d}};
  // ok() refuses days such as February 30; a leap second written as 60 is refused too.
  if (!date.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
  return sys_days{date} + hours{h} + minutes{mi} + seconds{s};
}

}  // namespace tx::services
