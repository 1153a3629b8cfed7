// Numbers, times and dates as the screens show them. The outputs are meant for the small bitmap
// fonts: ordinal suffixes are the single glyph characters '{' (st), '}' (nd), '[' (rd), ']' (th).
// Pure functions: no state, no drawing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "shell/records.hpp"

namespace tr::ui {

// Month names in capitals; months[0] is January.
extern const std::array<std::string, 12> months;

// A number in its plain decimal form: whole numbers without a fractional part ("5", "1234").
using shell::plainNumber;

// Day of the month followed by its ordinal glyph: 1 -> "1{", 22 -> "22}", 13 -> "13]".
std::string addOrdinalIndicator(int dayOfMonth);

// Commas between groups of three in the leading run of digits: 1234567 -> "1,234,567".
std::string prettyNumber(double value);
std::string prettyNumber(const std::string& digits);

struct HoursMinutesSeconds {
  double hours = 0, minutes = 0, seconds = 0;  // seconds keep any fraction
};
HoursMinutesSeconds secondsAsHMS(double seconds);

// "M:SS" without a leading zero on the minutes; "59:59+" from one hour on.
// Stops with "NO SECONDS" when no value is given (a programming error).
std::string secondsToDisplayNLZ(std::optional<double> seconds);

// A count of ten-second units as "M:SS": 7 -> "1:10".
std::string mkUnderString(int tenSecondUnits);

// `text` repeated count times (a fractional count is cut down; below 1 gives "").
std::string makeString(const std::string& text, double count);

// Largest value, skipping missing entries; absent for a list with no value.
std::optional<double> maxArrayValue(const std::vector<std::optional<double>>& values);
std::optional<double> maxArrayValue(const std::vector<double>& values);

// floor(x * 10^decimals + 0.5) / 10^decimals: halves go towards positive infinity.
double roundToNthDecimal(double x, int decimals = 0);

}  // namespace tr::ui
