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

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool allDigits(const std::string& s, std::size_t from) {
  if (from >= s.size()) return false;
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

}  // namespace

std::int64_t SystemClock::nowEpochSeconds() const { return systemSeconds(); }

OffsetClock::OffsetClock(std::int64_t startEpochSeconds)
    : offsetSeconds_(startEpochSeconds - systemSeconds()) {}

std::int64_t OffsetClock::nowEpochSeconds() const { return systemSeconds() + offsetSeconds_; }

std::optional<std::int64_t> parseClockSetting(const std::string& text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  // Too many digits is no moment, not a crash (and keeps the clock's arithmetic far from overflow).
  if (allDigits(text, text[0] == '-' ? 1 : 0)) return parseWholeNumber(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  if (text.size() == 10 && std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) == 3 &&
      used == 10) {
  } else if (text.size() == 20 &&
             std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &y, &mo, &d, &h, &mi, &s, &used) == 6 &&
             used == 20) {
  } else {
    return std::nullopt;
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * kSecondsPerDay + h * 3600 +
         mi * 60 + s;
}

}  // namespace tr::gameserver
