// Calendar arithmetic on the proleptic Gregorian calendar, UTC only: the one place the game turns
// epoch seconds into dates and back. No C library zone is involved, so it cannot be moved by TZ.
#pragma once

#include <cstdint>

namespace tr::shell {

struct CivilDate {
  std::int64_t year = 1970;
  int month = 1, day = 1;  // 1..12, 1..31
};

struct UtcTime {
  CivilDate date;
  int hour = 0, minute = 0, second = 0;
};

bool isLeapYear(std::int64_t year);
// 28..31; 0 for a month outside 1..12.
int daysInMonth(std::int64_t year, int month);
bool isValidDate(std::int64_t year, int month, int day);

// Days from 1970-01-01 (negative before it).
std::int64_t daysFromCivil(const CivilDate& date);
CivilDate civilFromDays(std::int64_t days);

// Rounds towards the past, so the second before the epoch is 1969-12-31 23:59:59.
UtcTime utcFromEpoch(std::int64_t epochSeconds);
std::int64_t epochFromUtc(const UtcTime& time);

// Epoch seconds of 00:00:00 UTC of the day that holds this second.
std::int64_t startOfUtcDay(std::int64_t epochSeconds);

}  // namespace tr::shell
