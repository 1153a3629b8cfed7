// The day identifier and clock arithmetic (utils.todayId, needToDownload, tzOffset, gmtNow,
// minutes, getSecondsCountdownGMT, dateParts). Every time read goes through the platform clock;
// the zone arithmetic uses the C library's zone (the process's TZ).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "shell/records.hpp"

namespace tr::platform {
class Clock;
struct DeviceInfo;
}  // namespace tr::platform

namespace tr::shell {

inline constexpr std::int64_t kDaySeconds = 86400;

struct DateParts {
  int year = 0, month = 0, day = 0, hour = 0, min = 0;
  double sec = 0;
};

// "YYYY-MM-DDTHH:MM:SS[.fff](Z|punct)[hh[:]mm]"; nullopt when the text does not fit.
std::optional<DateParts> dateParts(std::string_view timestamp);

// The clock's UTC time as "YYYY-MM-DDTHH:MM:SSZ".
std::string utcTimestamp(const platform::Clock& clock);

// Epoch seconds of 00:00:00 UTC of the clock's UTC date; the same in every zone.
std::int64_t todayId(const platform::Clock& clock);
// True when no puzzle is held or the one held is not today's.
bool needToDownload(const std::optional<Puzzle>& puzzle, const platform::Clock& clock);
// The zone's standard offset from UTC in seconds, east positive, without summer time.
std::int64_t tzOffset(const platform::Clock& clock);
// The device's own offset when it names one (a desktop standing in for a phone elsewhere).
std::int64_t tzOffset(const platform::DeviceInfo& device, const platform::Clock& clock);
std::int64_t gmtNow(const platform::Clock& clock);  // whole epoch seconds
int minutes(const platform::Clock& clock);          // minute of the UTC time, 0..59
// Seconds to the next UTC midnight: 86400 at midnight down to 1.
std::int64_t getSecondsCountdownGMT(const platform::Clock& clock);

}  // namespace tr::shell
