/*
 * Pins the text and number helpers of the UI to exact results, mostly through tables of input and
 * expected output that a loop walks. The loops stream the input into the failure message, so a
 * broken row names itself. The tests share no state.
 */
#include "ui/formatting.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tr::ui {
namespace {

TEST(Formatting, OrdinalIndicators) {
  // The last digit alone does not decide the mark: 11, 12 and 13 take the one 4 has, while 21, 22
  // and 23 follow 1, 2 and 3.
  const std::pair<int, const char*> cases[] = {
      {1, "1{"},   {2, "2}"},   {3, "3["},   {4, "4]"},   {11, "11]"}, {12, "12]"}, {13, "13]"},
      {20, "20]"}, {21, "21{"}, {22, "22}"}, {23, "23["}, {24, "24]"}, {30, "30]"}, {31, "31{"}};
  for (const auto& [day, expected] : cases) EXPECT_EQ(addOrdinalIndicator(day), expected) << day;
}

TEST(Formatting, PrettyNumberGroupsTheLeadingDigits) {
  // A minus sign does not count as a digit, so -999 gets no comma, and grouping stops at the
  // decimal point.
  const std::pair<double, const char*> numbers[] = {
      {0, "0"},          {999, "999"},        {1000, "1,000"}, {100000, "100,000"}, {1234567, "1,234,567"},
      {-1234, "-1,234"}, {1234.5, "1,234.5"}, {-999, "-999"}};
  for (const auto& [n, expected] : numbers) EXPECT_EQ(prettyNumber(n), expected) << n;
  EXPECT_EQ(prettyNumber(std::string("12345")), "12,345");
  EXPECT_EQ(prettyNumber(std::string("12345.6789")), "12,345.6789");  // decimals left alone
  EXPECT_EQ(prettyNumber(std::string("ABC1234")), "ABC1234");         // no leading digits
  EXPECT_EQ(prettyNumber(std::string("")), "");
}

TEST(Formatting, SecondsToDisplayNLZ) {
  // Fractions are dropped, not rounded: 65.7 gives 1:05. From 3600 on the text stays at 59:59+.
  const std::pair<double, const char*> cases[] = {{0, "0:00"},      {5, "0:05"},     {60, "1:00"},
                                                  {65.7, "1:05"},   {600, "10:00"},  {3599, "59:59"},
                                                  {3600, "59:59+"}, {7325, "59:59+"}};
  for (const auto& [s, expected] : cases) EXPECT_EQ(secondsToDisplayNLZ(s), expected) << s;
}

TEST(FormattingDeathTest, SecondsToDisplayNLZWithoutValueStops) {
  // The call runs in a child process, which must die with this text on its error output; the test
  // process itself goes on.
  EXPECT_DEATH(secondsToDisplayNLZ(std::nullopt), "NO SECONDS");
}

TEST(Formatting, MkUnderString) {
  // One unit is ten seconds: 7 is 70 seconds, shown as 1:10.
  const std::pair<int, const char*> cases[] = {{0, "0:00"}, {1, "0:10"},  {5, "0:50"},  {6, "1:00"},
                                               {7, "1:10"}, {59, "9:50"}, {60, "10:00"}};
  for (const auto& [u, expected] : cases) EXPECT_EQ(mkUnderString(u), expected) << u;
}

TEST(Formatting, SecondsAsHMS) {
  struct Case {
    double s, h, m, sec;
  };
  // Hours do not wrap at a day, so 86400 gives 24, and seconds keep their fraction.
  const Case cases[] = {{3725, 1, 2, 5}, {86399, 23, 59, 59}, {86400, 24, 0, 0}, {61.5, 0, 1, 1.5}};
  for (const Case& c : cases) {
    const HoursMinutesSeconds hms = secondsAsHMS(c.s);
    EXPECT_EQ(hms.hours, c.h) << c.s;
    EXPECT_EQ(hms.minutes, c.m) << c.s;
    EXPECT_DOUBLE_EQ(hms.seconds, c.sec) << c.s;
  }
}

TEST(Formatting, RoundToNthDecimal) {
  EXPECT_EQ(roundToNthDecimal(2.5), 3);
  // Halves go up, towards positive infinity; std::round would give -3 here.
  EXPECT_EQ(roundToNthDecimal(-2.5), -2);
  EXPECT_EQ(roundToNthDecimal(7.5), 8);
  EXPECT_DOUBLE_EQ(roundToNthDecimal(3.14159, 3), 3.142);
  EXPECT_EQ(roundToNthDecimal(1.005, 2), 1);  // 1.005 is stored slightly below itself
}

TEST(Formatting, MakeString) {
  EXPECT_EQ(makeString(" +", 3), " + + +");
  // A fractional count is cut down to whole copies.
  EXPECT_EQ(makeString(" +", 2.9), " + +");
  EXPECT_EQ(makeString(" +", 0), "");
  EXPECT_EQ(makeString(" +", -2), "");
}

TEST(Formatting, MaxArrayValue) {
  EXPECT_EQ(maxArrayValue(std::vector<double>{3, 9, 4}), 9);
  EXPECT_EQ(maxArrayValue(std::vector<double>{}), std::nullopt);
  // Absent entries are skipped, not read as zero, which would beat -1.
  EXPECT_EQ(maxArrayValue(std::vector<std::optional<double>>{std::nullopt, -3, std::nullopt, -1}), -1);
  EXPECT_EQ(maxArrayValue(std::vector<std::optional<double>>{std::nullopt}), std::nullopt);
}

TEST(Formatting, MonthsAndPlainNumbers) {
  // Stops the test here on a wrong size, before the indexing below could run past the end.
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months[0], "JANUARY");
  EXPECT_EQ(months[2], "MARCH");
  EXPECT_EQ(months[11], "DECEMBER");
  EXPECT_EQ(plainNumber(5), "5");
  EXPECT_EQ(plainNumber(1234), "1234");
  EXPECT_EQ(plainNumber(-0.0), "0");
  EXPECT_EQ(plainNumber(0.25), "0.25");
}

}  // namespace
}  // namespace tr::ui
