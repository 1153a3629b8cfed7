// Dates and moments from the command line, checked against the calendar: an impossible date is
// refused with the reason, never rolled over into the next month.
#include "gameserver/clock.hpp"

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "gameserver/server_settings.hpp"

namespace tr::gameserver {
namespace {

TEST(CalendarTest, MomentsAreCheckedAgainstTheCalendar) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> epochSeconds;
    std::string error;  // a part of the reason, when refused
  };
  const std::vector<Case> cases = {
      {"2026-07-15", 1784073600, ""},
      {"2026-07-15T23:59:59Z", 1784073600 + 86399, ""},
      {"2024-02-29", 1709164800, ""},
      {"2000-02-29T12:00:00Z", 951825600, ""},
      {"2026-12-31T00:00:00Z", 1798675200, ""},
      {"1970-01-01", 0, ""},
      {"1784073600", 1784073600, ""},
      {"2026-02-31", std::nullopt, "2026-02-31 is not a date: February 2026 has 28 days"},
      {"2026-02-31T10:00:00Z", std::nullopt, "February 2026 has 28 days"},
      {"2025-02-29", std::nullopt, "February 2025 has 28 days"},
      {"2024-02-30", std::nullopt, "February 2024 has 29 days"},
      {"1900-02-29", std::nullopt, "February 1900 has 28 days"},
      {"2026-04-31", std::nullopt, "April 2026 has 30 days"},
      {"2026-06-31T00:00:00Z", std::nullopt, "June 2026 has 30 days"},
      {"2026-13-01", std::nullopt, "there is no month 13"},
      {"2026-00-10", std::nullopt, "there is no month 0"},
      {"2026-07-00", std::nullopt, "July 2026 has 31 days"},
      {"2026-07-15T24:00:00Z", std::nullopt, "not a time of day"},
      {"2026-07-15T23:60:00Z", std::nullopt, "not a time of day"},
      {"2026-07-15T23:00:60Z", std::nullopt, "not a time of day"},
      {"2026-07-15T 1:00:00Z", std::nullopt, "not a time"},
      {"+026-07-15", std::nullopt, "not a time"},
      {"2026-7-15", std::nullopt, "not a time"},
      {"2026-07-15T10:00:00", std::nullopt, "not a time"},
      {"tomorrow", std::nullopt, "not a time"},
      {"", std::nullopt, "not a time"},
      {"99999999999999999999", std::nullopt, "out of range"},
  };
  for (const auto& c : cases) {
    const ParsedMoment parsed = parseMoment(c.text);
    EXPECT_EQ(parsed.epochSeconds, c.epochSeconds) << c.text;
    EXPECT_EQ(parseClockSetting(c.text), c.epochSeconds) << c.text;
    if (c.epochSeconds) {
      EXPECT_TRUE(parsed.error.empty()) << c.text << ": " << parsed.error;
    } else {
      EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.text << ": " << parsed.error;
    }
  }
}

TEST(CalendarTest, DatesWrittenBackReadTheSame) {
  // Every day of a span with leap years, a century and the 2100 non-leap year.
  for (std::int64_t day = -30 * 365; day < 140 * 365; day += 1) {
    const std::int64_t moment = day * kSecondsPerDay + (day % 86400 + 86400) % 86400;
    const std::string date = utcDateText(moment);
    ASSERT_EQ(parseClockSetting(date), day * kSecondsPerDay) << date;
    const std::string text = utcMomentText(moment);
    ASSERT_EQ(parseClockSetting(text), moment) << text;
  }
  EXPECT_EQ(utcMomentText(1784073600 + 86399), "2026-07-15T23:59:59Z");
  EXPECT_EQ(utcDateText(-1), "1969-12-31");
}

TEST(CalendarTest, TheCommandLineRefusesAnImpossibleDateWithItsReason) {
  const auto day = parseCommandLine({"day", "2026-02-31", "--db", "sqlite:/tmp/x.db"});
  EXPECT_EQ(day.action, CommandLine::Action::kError);
  EXPECT_EQ(day.error, "day: 2026-02-31 is not a date: February 2026 has 28 days");
  const auto clock =
      parseCommandLine({"serve", "--db", "sqlite:/tmp/x.db", "--clock", "2026-02-31T10:00:00Z"});
  EXPECT_EQ(clock.action, CommandLine::Action::kError);
  EXPECT_EQ(clock.error, "--clock: 2026-02-31T10:00:00Z is not a date: February 2026 has 28 days");
  EXPECT_EQ(parseCommandLine({"day", "2024-02-29", "--db", "sqlite:/tmp/x.db"}).dayId, 1709164800);

  // The program itself: refused before anything is opened, with status 2.
  const auto [dayStatus, dayOut] = testing::runProgram("day 2026-02-31 --db sqlite:/nonexistent/x.db");
  EXPECT_EQ(dayStatus, 2);
  EXPECT_NE(dayOut.find("tessarune-server: day: 2026-02-31 is not a date: February 2026 has 28 days"),
            std::string::npos)
      << dayOut;
  const auto [serveStatus, serveOut] =
      testing::runProgram("serve --clock 2026-02-31T10:00:00Z --db sqlite:/nonexistent/x.db");
  EXPECT_EQ(serveStatus, 2);
  EXPECT_NE(serveOut.find("--clock: 2026-02-31T10:00:00Z is not a date"), std::string::npos) << serveOut;
}

}  // namespace
}  // namespace tr::gameserver
