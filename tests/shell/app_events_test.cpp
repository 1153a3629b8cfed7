#include "shell/app_events.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.hpp"

namespace tr::shell {
namespace {

TEST(AppEvents, PostCopiesFieldsAndStampsTheTime) {
  platform::Clock clock = platform::Clock::makeVirtual(1'752'550'200);
  platform::AppEvents events;
  std::vector<platform::AppEvent> got;
  const auto id = events.listen("tilesToFront", [&](const platform::AppEvent& e) { got.push_back(e); });
  clock.advanceMs(2500);

  post(events, clock, "tilesToFront", std::nullopt);
  post(events, clock, "tilesToFront", platform::Json{{"tile", 3}, {"time", 7}});
  post(events, clock, "selectedTileToFront", platform::Json{{"tile", 1}});  // nobody listens
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, "tilesToFront");
  EXPECT_EQ(got[0].fields, (platform::Json{{"time", 2500.0}}));
  EXPECT_EQ(got[1].fields, (platform::Json{{"tile", 3}, {"time", 7}}));  // a given time stays

  events.ignore("tilesToFront", id);
  post(events, clock, "tilesToFront", std::nullopt);
  EXPECT_EQ(got.size(), 2u);
}

}  // namespace
}  // namespace tr::shell
