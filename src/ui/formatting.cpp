/*
 * Turns numbers, dates and durations into the strings the screens show, with a few small numeric
 * helpers beside them. The functions keep no state and depend only on their arguments. Missing
 * values are passed as empty optionals, which secondsToDisplayNLZ treats as fatal and
 * maxArrayValue skips.
 */
#include "ui/formatting.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "shell/fatal.hpp"

namespace tr::ui {

const std::array<std::string, 12> months = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                            "MAY",       "JUNE",     "JULY",     "AUGUST",
                                            "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};

// The suffix is one bracket character, chosen by the whole day and not by its last digit: 1, 21
// and 31 get "{", while 11, 12 and 13 fall through to "]" like 4.
std::string addOrdinalIndicator(int dayOfMonth) {
  const std::string n = std::to_string(dayOfMonth);
  switch (dayOfMonth) {
    case 1:
    case 21:
    case 31:
      return n + "{";
    case 2:
    case 22:
      return n + "}";
    case 3:
    case 23:
      return n + "[";
    default:
      return n + "]";
  }
}

std::string prettyNumber(double value) { return prettyNumber(plainNumber(value)); }

// Inserting a comma before the last three digits of the leading run, for as long as that run has
// four or more, groups the whole run in threes from its end.
std::string prettyNumber(const std::string& digits) {
  const std::size_t start = (!digits.empty() && digits[0] == '-') ? 1 : 0;
  std::size_t end = start;
  while (end < digits.size() && std::isdigit(static_cast<unsigned char>(digits[end]))) ++end;
  // Only the leading digits are grouped; a sign before them and whatever follows are copied
  // unchanged. For "-1234567.5" the run is 7, so commas fall where 6 and 3 digits remain, giving
  // "-1,234,567.5".
  const std::size_t run = end - start;
  if (run < 4) return digits;
  std::string out = digits.substr(0, start);
  for (std::size_t i = 0; i < run; ++i) {
    if (i > 0 && (run - i) % 3 == 0) out += ',';
    out += digits[start + i];
  }
  out += digits.substr(end);
  return out;
}

// Hours and minutes are whole, and the seconds keep any fraction: 3725.5 becomes 1, 2 and 5.5.
HoursMinutesSeconds secondsAsHMS(double seconds) {
  HoursMinutesSeconds hms;
  hms.hours = std::floor(seconds / 3600);
  const double rest = seconds - 3600 * hms.hours;
  hms.minutes = std::floor(rest / 60);
  hms.seconds = rest - 60 * hms.minutes;
  return hms;
}

std::string secondsToDisplayNLZ(std::optional<double> seconds) {
  if (!seconds) shell::stopProgram("NO SECONDS");
  const double s = *seconds;
  const double h = std::floor(s / 3600);
  // From one hour up the display is capped. Below that, seconds are cut and not rounded, so 125.7
  // shows as "2:05" and 3599.9 as "59:59".
  if (h > 0) return "59:59+";
  const double minutes = std::floor(s / 60 - 60 * h);
  const double secs = std::floor(s - 3600 * h - 60 * minutes);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f:%02.f", minutes, secs);
  return buf;
}

std::string mkUnderString(int tenSecondUnits) {
  const int minutes = static_cast<int>(std::floor(tenSecondUnits / 6.0));
  // Six units make a minute, so 75 gives "12:30". Adding 6 and taking the remainder again keeps
  // the rest within 0 to 5 for negative input, matching the floor above.
  const int rest = ((tenSecondUnits % 6) + 6) % 6;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d", minutes, rest * 10);
  return buf;
}

std::string makeString(const std::string& text, double count) {
  std::string out;
  // A fractional count is cut down, so 2.5 gives two copies, and anything below 1 gives an empty
  // string.
  for (int i = 1; i <= count; ++i) out += text;
  return out;
}

std::optional<double> maxArrayValue(const std::vector<std::optional<double>>& values) {
  std::optional<double> best;
  for (const auto& v : values) {
    // Absent entries are skipped; the result is empty when no value is present.
    if (v && (!best || *v > *best)) best = v;
  }
  return best;
}

std::optional<double> maxArrayValue(const std::vector<double>& values) {
  std::optional<double> best;
  for (double v : values) {
    if (!best || v > *best) best = v;
  }
  return best;
}

double roundToNthDecimal(double x, int decimals) {
  const double m = std::pow(10.0, decimals);
  // Halves go upwards, also below zero: with no decimals 2.5 becomes 3 and -2.5 becomes -2.
  return std::floor(x * m + 0.5) / m;
}

}  // namespace tr::ui
