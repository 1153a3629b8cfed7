#include "app/iso_time.hpp"

#include <gtest/gtest.h>

namespace tr::app {
namespace {

TEST(IsoTime, ReadsTheFormsTheDriverAccepts) {
  struct Case {
    const char* text;
    double epoch;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2026-07-14T23:30:00Z", 1784071800},
      {"2026-07-14T23:30:00-04:00", 1784071800 + 4 * 3600},
      {"2026-07-15T05:00:00+05:30", 1784071800},
      {"2026-07-14 23:30", 1784071800},
      {"2026-07-14", 1784073600 - 86400},
      {"2024-02-29T12:00:00Z", 1709208000},
      {"2026-12-31T23:59:59.5Z", 1798761599.5},
  };
  for (const auto& c : cases) {
    auto t = parseIsoTime(c.text);
    ASSERT_TRUE(t) << c.text;
    EXPECT_DOUBLE_EQ(*t, c.epoch) << c.text;
  }
}

TEST(IsoTime, RejectsMalformedTexts) {
  for (const char* text : {"", "2026", "2026-13-01", "2026-02-30", "2025-02-29", "2026-07-14T24:00:00Z",
                           "2026-07-14T23:30:00+0400", "2026-07-14T23:30:00Zjunk", "tomorrow",
                           "2026-07-14T23", "2026-07-14T23:30:00."}) {
    EXPECT_FALSE(parseIsoTime(text)) << text;
  }
}

}  // namespace
}  // namespace tr::app
