#include "shell/day.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/clock.hpp"
#include "shell/civil_time.hpp"

namespace tr::shell {
namespace {

using platform::Json;

// Epoch seconds of a UTC wall time, worked out without any zone.
std::int64_t utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return static_cast<std::int64_t>(::timegm(&tm));
}

// Sets the process zone for one test and puts the old one back.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ZoneGuard() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

platform::Clock clockAt(std::int64_t epochSeconds) {
  return platform::Clock::makeVirtual(static_cast<double>(epochSeconds));
}

TEST(Day, NewYorkLateEveningIsTomorrowsUtcDay) {
  ZoneGuard zone("America/New_York");
  const auto clock = clockAt(utc(2025, 7, 15, 3, 30));  // 23:30 on 14 July in New York
  EXPECT_EQ(todayId(clock), utc(2025, 7, 15));
  EXPECT_EQ(tzOffset(clock), -18000);
  EXPECT_EQ(utcTimestamp(clock), "2025-07-15T03:30:00Z");
}

TEST(Day, TodayIdIsTheSameInEveryZone) {
  const std::int64_t instants[] = {utc(2025, 7, 15, 3, 30), utc(2025, 3, 9, 6, 59, 59),
                                   utc(2024, 2, 29, 23, 59, 59), utc(2025, 1, 1)};
  for (const char* tz : {"UTC", "America/New_York", "Europe/Berlin", "Asia/Kolkata", "America/St_Johns",
                         "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
    ZoneGuard zone(tz);
    for (std::int64_t t : instants) {
      SCOPED_TRACE(std::string(tz) + " " + std::to_string(t));
      const std::int64_t id = todayId(clockAt(t));
      EXPECT_EQ(id, t / kDaySeconds * kDaySeconds);
      EXPECT_EQ(id % kDaySeconds, 0);
    }
  }
}

TEST(Day, TzOffsetIsTheStandardOffsetInEverySeason) {
  struct Case {
    const char* tz;
    std::int64_t offset;
  };
  const Case cases[] = {
      {"UTC", 0},
      {"Europe/Berlin", 3600},
      {"America/New_York", -18000},
      {"Asia/Kolkata", 19800},
      {"America/St_Johns", -12600},
      {"EST5EDT,M3.2.0,M11.1.0", -18000},  // a POSIX rule, no zone database needed
      {"Australia/Sydney", 36000},
  };
  // January, July, and each side of the US and EU spring and autumn changes.
  const std::int64_t instants[] = {utc(2025, 1, 15, 12), utc(2025, 7, 15, 12), utc(2025, 3, 8, 12),
                                   utc(2025, 3, 10, 12), utc(2025, 3, 29, 12), utc(2025, 3, 31, 12),
                                   utc(2025, 11, 1, 12), utc(2025, 11, 3, 12), utc(2025, 10, 25, 12),
                                   utc(2025, 10, 27, 12)};
  for (const auto& c : cases) {
    ZoneGuard zone(c.tz);
    for (std::int64_t t : instants) {
      SCOPED_TRACE(std::string(c.tz) + " " + std::to_string(t));
      EXPECT_EQ(tzOffset(clockAt(t)), c.offset);
    }
  }
}

TEST(Day, CountdownAroundMidnight) {
  ZoneGuard zone("Europe/Berlin");
  const auto before = clockAt(utc(2025, 7, 14, 23, 59, 59));
  EXPECT_EQ(getSecondsCountdownGMT(before), 1);
  const auto midnight = clockAt(utc(2025, 7, 15));
  EXPECT_EQ(getSecondsCountdownGMT(midnight), 86400);
  EXPECT_EQ(todayId(midnight), todayId(before) + 86400);
  EXPECT_EQ(getSecondsCountdownGMT(clockAt(utc(2025, 7, 15, 12))), 43200);
}

TEST(Day, VirtualClockMovesEverything) {
  auto clock = clockAt(utc(2025, 7, 14, 23, 59, 58));
  clock.advanceMs(1500);  // 23:59:59.5
  EXPECT_EQ(gmtNow(clock), utc(2025, 7, 14, 23, 59, 59));
  EXPECT_EQ(minutes(clock), 59);
  clock.advanceMs(500);
  EXPECT_EQ(todayId(clock), utc(2025, 7, 15));
  EXPECT_EQ(minutes(clock), 0);
  clock.setEpochSeconds(static_cast<double>(utc(2025, 7, 15, 10, 42, 5)));
  EXPECT_EQ(minutes(clock), 42);
}

TEST(Day, NeedToDownload) {
  const auto clock = clockAt(utc(2025, 7, 15, 9));
  const std::int64_t today = utc(2025, 7, 15);
  // Through the decoding the download gives a record: one it cannot hold is no puzzle.
  const auto held = [&](Json id) {
    return readPuzzle(Json{{"id", std::move(id)}, {"anagram", "GLNARES"}, {"s1", "ANGLERS"}});
  };
  EXPECT_TRUE(needToDownload(std::nullopt, clock));
  EXPECT_TRUE(needToDownload(readPuzzle(Json{{"anagram", "GLNARES"}, {"s1", "ANGLERS"}}), clock));
  EXPECT_TRUE(needToDownload(held(today - kDaySeconds), clock));
  EXPECT_TRUE(needToDownload(held(std::to_string(today)), clock));  // a text id is not the number
  EXPECT_TRUE(needToDownload(readPuzzle(Json::array()), clock));
  EXPECT_TRUE(needToDownload(held(today + kDaySeconds), clock));
  EXPECT_FALSE(needToDownload(held(today), clock));
  EXPECT_FALSE(needToDownload(held(static_cast<double>(today)), clock));
}

TEST(DateParts, ReadsTheTimestamp) {
  const auto p = dateParts("2025-07-15T03:30:09Z");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->year, 2025);
  EXPECT_EQ(p->month, 7);
  EXPECT_EQ(p->day, 15);
  EXPECT_EQ(p->hour, 3);
  EXPECT_EQ(p->min, 30);
  EXPECT_DOUBLE_EQ(p->sec, 9);

  const auto withZone = dateParts("2025-7-5T3:4:05.250+05:30");
  ASSERT_TRUE(withZone);
  EXPECT_EQ(withZone->day, 5);
  EXPECT_DOUBLE_EQ(withZone->sec, 5.25);
  EXPECT_TRUE(dateParts("2025-07-15T03:30:00-0500"));

  for (const char* bad : {"", "garbage", "2025-07-15 03:30:00Z", "2025-07-15T03:30Z", "2025-07-15T03:30:00",
                          "2025-07-15T03:30:..Z", "99999999999-01-01T00:00:00Z", "2025-07-15T03:30:00Z junk"})
    EXPECT_FALSE(dateParts(bad)) << bad;
}

}  // namespace
}  // namespace tr::shell

namespace tr::shell {
namespace {

// The C library's UTC conversions are the reference: every hour from 1899 to 2101 (leap centuries,
// the epoch and the seconds before it included) must read and write back alike.
TEST(CivilTime, AgreesWithTheCLibraryAcrossTwoCenturies) {
  const std::int64_t from = utc(1899, 12, 31, 23, 59, 59), to = utc(2101, 3, 1);
  for (std::int64_t t = from; t <= to; t += 3599) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm ref{};
    ::gmtime_r(&tt, &ref);
    const UtcTime mine = utcFromEpoch(t);
    ASSERT_EQ(mine.date.year, ref.tm_year + 1900) << t;
    ASSERT_EQ(mine.date.month, ref.tm_mon + 1) << t;
    ASSERT_EQ(mine.date.day, ref.tm_mday) << t;
    ASSERT_EQ(mine.hour * 3600 + mine.minute * 60 + mine.second,
              ref.tm_hour * 3600 + ref.tm_min * 60 + ref.tm_sec)
        << t;
    ASSERT_EQ(epochFromUtc(mine), t);
    ASSERT_EQ(startOfUtcDay(t), utc(ref.tm_year + 1900, ref.tm_mon + 1, ref.tm_mday)) << t;
  }
}

TEST(CivilTime, KnowsWhichDatesExist) {
  struct Case {
    std::int64_t year;
    int month, day;
    bool valid;
  } cases[] = {{2024, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false},
               {2000, 2, 29, true},  {2026, 4, 31, false}, {2026, 12, 31, true},
               {2026, 13, 1, false}, {2026, 0, 10, false}, {2026, 1, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(isValidDate(c.year, c.month, c.day), c.valid) << c.year << "-" << c.month << "-" << c.day;
}

}  // namespace
}  // namespace tr::shell
