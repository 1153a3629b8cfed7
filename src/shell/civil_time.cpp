/*
 * Converts between epoch seconds, day counts and calendar dates with integer arithmetic alone.
 * utcFromEpoch splits off whole days and passes them to civilFromDays; epochFromUtc goes back
 * through daysFromCivil. The conversions do not validate their input, so dates from outside need
 * isValidDate first.
 */
#include "shell/civil_time.hpp"

namespace tr::shell {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  // Division truncates towards zero, so a negative inexact quotient is lowered by one: -1 / 86400
  // gives 0, then -1.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidDate(std::int64_t year, int month, int day) {
  // A month outside 1..12 has 0 days, so no day passes.
  return day >= 1 && day <= daysInMonth(year, month);
}

// Howard Hinnant's algorithms: whole 400-year eras, then the day within the era counted from 1 March.
std::int64_t daysFromCivil(const CivilDate& date) {
  const std::int64_t y = date.year - (date.month <= 2);
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  // Months count from March as 0, which puts the leap day last in the year: 31 December gives 275
  // + 30 = 305.
  const std::int64_t doy = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365; the era's last day, 146096, gives 145999 / 365
  // = 399, not 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CivilDate d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = yoe + era * 400 + (d.month <= 2);
  return d;
}

UtcTime utcFromEpoch(std::int64_t epochSeconds) {
  const std::int64_t days = floorDiv(epochSeconds, kSecondsPerDay);
  const std::int64_t rest = epochSeconds - days * kSecondsPerDay;
  UtcTime t;
  t.date = civilFromDays(days);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest % 3600 / 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

std::int64_t epochFromUtc(const UtcTime& time) {
  return daysFromCivil(time.date) * kSecondsPerDay + time.hour * 3600LL + time.minute * 60LL + time.second;
}

std::int64_t startOfUtcDay(std::int64_t epochSeconds) {
  return floorDiv(epochSeconds, kSecondsPerDay) * kSecondsPerDay;
}

}  // namespace tr::shell
