#include "gameserver/clock.hpp"

#include <chrono>
#include <cstdio>

#include "gameserver/params.hpp"

namespace tr::gameserver {

namespace {

std::int64_t systemSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool allDigits(const std::string& s, std::size_t from) {
  if (from >= s.size()) return false;
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

ParsedMoment refused(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

std::int64_t SystemClock::nowEpochSeconds() const { return systemSeconds(); }

OffsetClock::OffsetClock(std::int64_t startEpochSeconds)
    : offsetSeconds_(startEpochSeconds - systemSeconds()) {}

std::int64_t OffsetClock::nowEpochSeconds() const { return systemSeconds() + offsetSeconds_; }

ParsedMoment parseMoment(const std::string& text) {
  using namespace std::chrono;
  const std::string wanted = "wants 2026-07-15, 2026-07-15T23:59:59Z or epoch seconds";
  if (text.empty() || text.size() > 20) return refused("not a time: \"" + text + "\" (" + wanted + ")");
  // Too many digits is no moment, not a crash (and keeps the clock's arithmetic far from overflow).
  if (allDigits(text, text[0] == '-' ? 1 : 0)) {
    if (auto n = parseWholeNumber(text)) return {n, {}};
    return refused("not a time: " + text + " is out of range");
  }
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  const bool dateOnly =
      text.size() == 10 && std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) == 3 && used == 10;
  const bool moment =
      !dateOnly && text.size() == 20 &&
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &y, &mo, &d, &h, &mi, &s, &used) == 6 &&
      used == 20;
  // sscanf takes a sign or a space in a field; the calendar's text has digits only there.
  if (!dateOnly && !moment) return refused("not a time: " + text + " (" + wanted + ")");
  for (std::size_t i = 0; i < text.size() - (moment ? 1 : 0); ++i) {
    const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
    if (!separator && (text[i] < '0' || text[i] > '9'))
      return refused("not a time: " + text + " (" + wanted + ")");
  }
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!date.month().ok()) return refused(text + " is not a date: there is no month " + std::to_string(mo));
  if (!date.ok()) {
    const auto last = year_month_day_last{date.year(), month_day_last{date.month()}}.day();
    return refused(text + " is not a date: " + kMonthNames[mo - 1] + " " + std::to_string(y) + " has " +
                   std::to_string(static_cast<unsigned>(last)) + " days");
  }
  if (h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
    return refused(text + " is not a time of day (00:00:00 to 23:59:59)");
  const auto at = sys_days{date} + hours{h} + minutes{mi} + seconds{s};
  return {at.time_since_epoch().count(), {}};
}

std::optional<std::int64_t> parseClockSetting(const std::string& text) {
  return parseMoment(text).epochSeconds;
}

std::string utcDateText(std::int64_t epochSeconds) {
  using namespace std::chrono;
  const year_month_day date{floor<days>(sys_seconds{seconds{epochSeconds}})};
  char text[32];
  std::snprintf(text, sizeof(text), "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

std::string utcMomentText(std::int64_t epochSeconds) {
  using namespace std::chrono;
  const sys_seconds at{seconds{epochSeconds}};
  const hh_mm_ss time{at - floor<days>(at)};
  char text[32];
  std::snprintf(text, sizeof(text), "T%02d:%02d:%02dZ", static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return utcDateText(epochSeconds) + text;
}

}  // namespace tr::gameserver
