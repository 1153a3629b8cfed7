/*
 * Derives day ids, countdowns and zone offsets from a clock, and parses timestamps. A day's id is
 * its UTC midnight in epoch seconds, found by writing the time as text, parsing it back and
 * counting days. The download test and the countdown both build on that id, so they change day at
 * the same moment. Functions without a clock parameter pass the shell runtime's clock to the ones
 * that take it.
 */
#include "server/day.hpp"

#include <charconv>
#include <cmath>
#include <ctime>

#include "platform/clock.hpp"
#include "platform/runtime.hpp"
#include "shell/stdreq.hpp"

namespace tr::server {

namespace {

std::int64_t wholeSeconds(const platform::Clock& clock) {
  // floor rounds down before 1970 too: -0.5 becomes -1, where a bare cast would give 0.
  return static_cast<std::int64_t>(std::floor(clock.epochSeconds()));
}

std::tm utcParts(std::int64_t epochSeconds) {
  std::time_t t = static_cast<std::time_t>(epochSeconds);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  return tm;
}

// Days from 1970-01-01 to a proleptic Gregorian date (no zone involved).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // Integer division truncates towards zero, so negative years are shifted by 399 to land in the
  // right 400-year era.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 moves day 0 to 1970-01-01. For 2024-03-01, era 5 and day
  // 8766 within it give 730485 + 8766 - 719468 = 19783.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isPunct(char c) {
  // The cast keeps bytes above 127 from turning negative where char is signed.
  const auto u = static_cast<unsigned char>(c);
  return u > 32 && u < 127 && !isDigit(c) && !isLetter(c);
}

// A small cursor over the timestamp text.
struct Scanner {
  std::string_view s;
  std::size_t i = 0;

  // Reads unsigned digits and moves `i` on success alone. By default a tenth digit is a failure,
  // as nine always fit an int; with a smaller limit the remaining digits are left for the next
  // read.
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

// Checks the form, not the ranges, of a text such as "2024-03-01T12:30:05.5+02:00"; any single
// letter may separate date and time.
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
  const std::string secText(timestamp.substr(sc.i, j - sc.i));
  char* end = nullptr;
  p.sec = std::strtod(secText.c_str(), &end);
  if (end == secText.c_str()) return std::nullopt;  // only points
  sc.i = j;
  // "Z" or a sign, then an optional zone offset that is read and ignored.
  if (sc.i >= timestamp.size() || !(timestamp[sc.i] == 'Z' || isPunct(timestamp[sc.i]))) return std::nullopt;
  ++sc.i;
  int ignored = 0;
  // The results are ignored because each piece is optional: "Z", "+02", "+0200" and "+02:00" all
  // pass.
  sc.number(ignored, 2);
  sc.literal(':');
  sc.number(ignored, 2);
  // Anything left after the zone refuses the whole text.
  if (sc.i != timestamp.size()) return std::nullopt;
  return p;
}

std::string utcTimestamp(const platform::Clock& clock) {
  const std::tm tm = utcParts(wholeSeconds(clock));
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::int64_t todayId(const platform::Clock& clock) {
  const auto p = dateParts(utcTimestamp(clock));
  if (!p) return wholeSeconds(clock) / kDaySeconds * kDaySeconds;  // cannot happen: we wrote the text
  return daysFromCivil(p->year, static_cast<unsigned>(p->month), static_cast<unsigned>(p->day)) * kDaySeconds;
}

bool needToDownload(const std::optional<platform::Json>& anagram, const platform::Clock& clock) {
  if (!anagram || !anagram->is_object()) return true;
  auto id = anagram->find("id");
  if (id == anagram->end() || !id->is_number()) return true;
  // Any difference counts, so a record with a later id is replaced too. Comparing as doubles
  // accepts an id stored as a decimal number.
  return id->get<double>() != static_cast<double>(todayId(clock));
}

std::int64_t tzOffset(const platform::Clock& clock) {
  // Now, less the UTC wall time read as local standard time: the zone's standard offset.
  const std::int64_t now = wholeSeconds(clock);
  std::tm utc = utcParts(now);
  // Tells mktime to read the fields as standard time, keeping daylight saving out. In a zone two
  // hours ahead, 12:00 read as local lies 7200 seconds before now, so the result is 7200.
  utc.tm_isdst = 0;
  const std::time_t asLocalStandard = std::mktime(&utc);
  return now - static_cast<std::int64_t>(asLocalStandard);
}

std::int64_t tzOffset(const platform::DeviceInfo& device, const platform::Clock& clock) {
  // Tests whether the device gives an offset, not its value, so an offset of 0 is used as it is.
  return device.utcOffsetSeconds ? *device.utcOffsetSeconds : tzOffset(clock);
}

std::int64_t gmtNow(const platform::Clock& clock) { return wholeSeconds(clock); }

int minutes(const platform::Clock& clock) { return utcParts(wholeSeconds(clock)).tm_min; }

std::int64_t getSecondsCountdownGMT(const platform::Clock& clock) {
  // Runs from a full day at midnight down to 1 in the last second before the next.
  return todayId(clock) + kDaySeconds - gmtNow(clock);
}

std::int64_t todayId() { return todayId(shell::runtime().clock()); }
bool needToDownload() { return needToDownload(shell::stdReq().globals.anagram, shell::runtime().clock()); }
std::int64_t tzOffset() { return tzOffset(shell::runtime().device(), shell::runtime().clock()); }
std::int64_t gmtNow() { return gmtNow(shell::runtime().clock()); }
int minutes() { return minutes(shell::runtime().clock()); }
std::int64_t getSecondsCountdownGMT() { return getSecondsCountdownGMT(shell::runtime().clock()); }

}  // namespace tr::server
