// Yesterday's results, the country list and the push registration against a real HTTP server:
// their URLs, callbacks, delays (none, 10 ms) and failures.
#include "server/screen_requests.hpp"

#include <gtest/gtest.h>

#include "game_world.hpp"

namespace tr::testing {
namespace {

using platform::Json;

std::string at(int ms, const std::string& what) { return std::to_string(ms) + " " + what; }

const std::vector<Reply> kFailures = {Reply::dropped(), Reply{"<html>404</html>", 0, false, 404},
                                      Reply{envelope("[]", "OKAY")}, Reply{envelope("[1,")}};

struct Calls {
  std::vector<std::string> seen;  // "success 0", "failure 10"
  std::function<void()> success(GameWorld& w) {
    return [this, &w] { seen.push_back("success " + std::to_string(std::lround(w.nowMs()))); };
  }
  std::function<void()> failure(GameWorld& w) {
    return [this, &w] { seen.push_back("failure " + std::to_string(std::lround(w.nowMs()))); };
  }
};

TEST(DownloadYesterday, CarriesDeviceIdAloneAndCallsBackAtOnce) {
  GameWorld world;
  const std::string record = R"({"id":1752451200,"started":4,"solutions":[]})";
  world.server().script({Reply{envelope(record)}});
  Calls calls;
  world.globals().yesterday = shell::readYesterday(Json{{"started", 1}});
  auto handle = server::downloadYesterday(world.api(), calls.success(world), calls.failure(world));
  EXPECT_FALSE(world.globals().yesterday);
  world.runUntil(1000);
  EXPECT_EQ(world.log(),
            std::vector<std::string>{at(0, "POST zq_get_yesterday.php?DEVICEID=device%2D1 15000")});
  EXPECT_EQ(world.server().requests(),
            std::vector<std::string>{"POST /zq_get_yesterday.php?DEVICEID=device%2D1"});
  EXPECT_EQ(calls.seen, std::vector<std::string>{"success 0"});
  EXPECT_EQ(world.globals().yesterday, shell::readYesterday(Json::parse(record)));
}

TEST(DownloadYesterday, EveryFailureCallsOnlyTheFailureCallbackOnce) {
  for (const Reply& reply : kFailures) {
    GameWorld world;
    world.server().script({reply});
    Calls calls;
    world.globals().yesterday = shell::readYesterday(Json{{"started", 1}});
    auto handle = server::downloadYesterday(world.api(), calls.success(world), calls.failure(world));
    world.runUntil(5000);
    EXPECT_EQ(calls.seen, std::vector<std::string>{"failure 0"}) << reply.body;
    EXPECT_FALSE(world.globals().yesterday) << reply.body;
    EXPECT_EQ(world.server().requests().size(), 1u) << reply.body;
  }
}

TEST(CountryResultsList, StoresTheListAndCallsBack10MsLater) {
  GameWorld world;
  const std::string list =
      R"([{"iso":"us","country":"UNITED STATES","completed":12},{"iso":"fr","country":"FRANCE","completed":3}])";
  world.server().script({Reply{envelope(list)}});
  Calls calls;
  auto handle = server::getCountryResultsList(world.api(), server::ParamValue(std::int64_t{kTodayId}),
                                              calls.success(world), calls.failure(world));
  world.runUntil(9);
  EXPECT_TRUE(calls.seen.empty());
  world.runUntil(1000);
  EXPECT_EQ(world.log(), std::vector<std::string>{at(
                             0, "POST zq_get_countries.php?DEVICEID=device%2D1&CURRENTID=1752537600 15000")});
  EXPECT_EQ(calls.seen, std::vector<std::string>{"success 10"});
  EXPECT_EQ(world.globals().CountryResultsList, Json::parse(list));
}

TEST(CountryResultsList, FailuresAndNonListsCallTheFailureCallback10MsLater) {
  std::vector<Reply> failures = kFailures;
  failures.push_back(Reply{envelope(R"({"iso":"us","country":"UNITED STATES","completed":12})")});
  failures.push_back(Reply{envelope(R"("us")")});
  for (const Reply& reply : failures) {
    GameWorld world;
    world.server().script({reply});
    world.globals().CountryResultsList = Json::array();
    Calls calls;
    auto handle = server::getCountryResultsList(world.api(), server::ParamValue(std::int64_t{kYesterdayId}),
                                                calls.success(world), calls.failure(world));
    EXPECT_FALSE(world.globals().CountryResultsList);
    world.runUntil(5000);
    EXPECT_EQ(calls.seen, std::vector<std::string>{"failure 10"}) << reply.body;
    EXPECT_FALSE(world.globals().CountryResultsList) << reply.body;
  }
}

TEST(CountryResultsListDeathTest, AMissingIdStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the world's server runs a thread
  GameWorld world;
  EXPECT_DEATH((void)server::getCountryResultsList(world.api(), std::nullopt, {}, {}), "No ID");
}

TEST(ScreenRequests, DroppingTheHandleCancelsTheCallbacks) {
  // Dropped before the answer, and (for the country list) between the answer and its 10 ms delay.
  const std::string list = R"([{"iso":"us","country":"UNITED STATES","completed":12}])";
  for (int dropAtMs : {-1, 5}) {
    GameWorld world;
    world.server().script({Reply{envelope(list)}, Reply{envelope(R"({"solutions":[]})")}});
    Calls calls;
    platform::RequestHandle countries = server::getCountryResultsList(
        world.api(), server::ParamValue(std::int64_t{kTodayId}), calls.success(world), calls.failure(world));
    platform::RequestHandle yesterday =
        server::downloadYesterday(world.api(), calls.success(world), calls.failure(world));
    if (dropAtMs < 0) {
      countries = {};
      yesterday.cancel();
    } else {
      world.settle();
      EXPECT_TRUE(countries.running());  // its callback waits 10 ms
      countries = {};
    }
    world.runUntil(2000);
    EXPECT_TRUE(calls.seen.size() == (dropAtMs < 0 ? 0u : 1u)) << dropAtMs;
    EXPECT_FALSE(countries.running());
  }
}

TEST(AddDeviceToPushList, AnyAnswerCountsEvenAnErrorPage) {
  GameWorld world;
  world.server().script({Reply{"<html>500 Internal Server Error</html>", 0, false, 500}});
  Calls calls;
  auto handle = server::addDeviceToPushList(world.api(), "push id/1", "device-1", "iPhone OS", -18000, 7,
                                            calls.success(world));
  world.runUntil(1000);
  EXPECT_EQ(world.log(),
            std::vector<std::string>{at(0,
                                        "POST zq_add_pushID.php?DEVICEID=device%2D1&MINUTES=7&"
                                        "PID=push+id%2F1&PLATFORM=iPhone+OS&TZ=%2D18000 15000")});
  EXPECT_EQ(calls.seen, std::vector<std::string>{"success 0"});
}

TEST(AddDeviceToPushList, ANetworkErrorIsOnlyLogged) {
  GameWorld world;
  world.server().script({Reply::dropped()});
  Calls calls;
  auto handle =
      server::addDeviceToPushList(world.api(), "abc", "device-1", "Android", 3600, 59, calls.success(world));
  world.runUntil(5000);
  EXPECT_TRUE(calls.seen.empty());
  EXPECT_EQ(world.server().requests().size(), 1u);
  ASSERT_FALSE(world.debugLines().empty());
  EXPECT_EQ(world.debugLines().back(), "0, pushID: Error registering pushID");
}

}  // namespace
}  // namespace tr::testing
