/*
 * Derives day ids, countdowns and zone offsets from the platform clock, and parses timestamps. The
 * clock functions first cut the time to whole seconds with wholeSeconds, then use the UTC calendar
 * functions; only tzOffset without a device offset consults the C library's zone. needToDownload
 * compares a puzzle's id with todayId, so ids must be epoch seconds of a UTC midnight. dateParts
 * works apart from the clock, on text alone.
 */
#include "shell/day.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/clock.hpp"
#include "platform/device.hpp"
#include "shell/civil_time.hpp"

namespace tr::shell {

namespace {

std::int64_t wholeSeconds(const platform::Clock& clock) {
  // Floor, not a plain cast, keeps times before the epoch rounding down: -0.5 becomes -1.
  return static_cast<std::int64_t>(std::floor(clock.epochSeconds()));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isPunct(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u > 32 && u < 127 && !isDigit(c) && !isLetter(c);
}

// A small cursor over the timestamp text.
struct Scanner {
  std::string_view s;
  std::size_t i = 0;

  // Leaves the cursor in place on failure. With the default limit a tenth digit is an error, so
  // the value fits an int; with a smaller limit the extra digits stay for the next call.
  bool number(int& out, std::size_t maxDigits = 9) {
    std::size_t j = i;
    while (j < s.size() && isDigit(s[j]) && j - i < maxDigits) ++j;
    if (j == i || (j < s.size() && isDigit(s[j]) && maxDigits == 9)) return false;  // too long
    std::from_chars(s.data() + i, s.data() + j, out);
    i = j;
    return true;
  }
  bool literal(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
};

}  // namespace

// Checks the shape only, not the ranges: month 13 passes.
std::optional<DateParts> dateParts(std::string_view timestamp) {
  Scanner sc{timestamp};
  DateParts p;
  if (!sc.number(p.year) || !sc.literal('-') || !sc.number(p.month) || !sc.literal('-') || !sc.number(p.day))
    return std::nullopt;
  if (sc.i >= timestamp.size() || !isLetter(timestamp[sc.i])) return std::nullopt;
  ++sc.i;
  if (!sc.number(p.hour) || !sc.literal(':') || !sc.number(p.min) || !sc.literal(':')) return std::nullopt;
  std::size_t j = sc.i;
  while (j < timestamp.size() && (isDigit(timestamp[j]) || timestamp[j] == '.')) ++j;
  if (j == sc.i) return std::nullopt;
  // strtod needs a terminated string, so the seconds are copied out first.
  const std::string secText(timestamp.substr(sc.i, j - sc.i));
  char* end = nullptr;
  p.sec = std::strtod(secText.c_str(), &end);
  if (end == secText.c_str()) return std::nullopt;  // only points
  sc.i = j;
  // "Z" or a sign, then an optional zone offset that is read and ignored.
  if (sc.i >= timestamp.size() || !(timestamp[sc.i] == 'Z' || isPunct(timestamp[sc.i]))) return std::nullopt;
  ++sc.i;
  int ignored = 0;
  // Each piece is optional and two digits at most, so "+0530" reads as 05 and 30; anything left
  // over fails the size check below.
  sc.number(ignored, 2);
  sc.literal(':');
  sc.number(ignored, 2);
  if (sc.i != timestamp.size()) return std::nullopt;
  return p;
}

std::string utcTimestamp(const platform::Clock& clock) {
  const UtcTime t = utcFromEpoch(wholeSeconds(clock));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(t.date.year),
                t.date.month, t.date.day, t.hour, t.minute, t.second);
  return buf;
}

std::int64_t todayId(const platform::Clock& clock) { return startOfUtcDay(wholeSeconds(clock)); }

bool needToDownload(const std::optional<Puzzle>& puzzle, const platform::Clock& clock) {
  // An id from a later day also counts as out of date.
  return !puzzle || puzzle->id != todayId(clock);
}

std::int64_t tzOffset(const platform::Clock& clock) {
  // Now, less the UTC wall time read as local standard time: the zone's standard offset.
  const std::int64_t now = wholeSeconds(clock);
  const UtcTime t = utcFromEpoch(now);
  std::tm utc{};
  utc.tm_year = static_cast<int>(t.date.year - 1900);
  utc.tm_mon = t.date.month - 1;
  utc.tm_mday = t.date.day;
  utc.tm_hour = t.hour;
  utc.tm_min = t.minute;
  utc.tm_sec = t.second;
  // Zero makes mktime read the fields as standard time; one hour east of UTC, epoch 0 reads as
  // -3600, and now less that gives 3600.
  utc.tm_isdst = 0;
  const std::time_t asLocalStandard = std::mktime(&utc);
  return now - static_cast<std::int64_t>(asLocalStandard);
}

std::int64_t tzOffset(const platform::DeviceInfo& device, const platform::Clock& clock) {
  return device.utcOffsetSeconds ? *device.utcOffsetSeconds : tzOffset(clock);
}

std::int64_t gmtNow(const platform::Clock& clock) { return wholeSeconds(clock); }

int minutes(const platform::Clock& clock) { return utcFromEpoch(wholeSeconds(clock)).minute; }

std::int64_t getSecondsCountdownGMT(const platform::Clock& clock) {
  return todayId(clock) + kDaySeconds - gmtNow(clock);
}

}  // namespace tr::shell
