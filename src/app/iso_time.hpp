// ISO 8601 date-times for the command line and the driver: "2026-07-14T23:30:00Z",
// "2026-07-14T23:30:00-04:00", "2026-07-14 23:30", "2026-07-14".
#pragma once

#include <optional>
#include <string>

namespace tr::app {

// Epoch seconds, or nothing when the text is not such a date-time. A time without a zone is UTC.
std::optional<double> parseIsoTime(const std::string& text);

}  // namespace tr::app
