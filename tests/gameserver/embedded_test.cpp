// The server as the game starts it: in its own threads, on a free port, with an SQLite file.
#include <gtest/gtest.h>

#include "gameserver/embedded_server.hpp"
#include "gameserver/schema.hpp"
#include "gameserver/store.hpp"
#include "test_support.hpp"

namespace tr::gameserver {
namespace {

EmbeddedServerOptions optionsIn(const testing::TempDir& dir) {
  EmbeddedServerOptions options;
  options.databasePath = dir.path() / "tessarune.db";
  options.bankPath = testing::fixtureBankPath();
  options.countriesPath = testing::fixtureCountriesPath();
  options.clock = std::make_shared<ManualClock>(1784116800);
  return options;
}

TEST(EmbeddedServerTest, StartsOnAFreePortAndStopsCleanly) {
  testing::TempDir dir;
  EmbeddedServer server(optionsIn(dir));
  ASSERT_TRUE(server.running());
  EXPECT_GT(server.port(), 0);
  EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()) + "/");
  testing::Client client(server.port());
  const auto a = client.call("zq_get_current", "DEVICEID=game&CURRENTID=%2D1");
  ASSERT_TRUE(a.ok()) << a.text;
  EXPECT_EQ(a.body["id"], 1784073600);

  server.stop();
  EXPECT_FALSE(server.running());
  EXPECT_EQ(client.call("zq_check_current", "DEVICEID=game&CURRENTID=%2D1").httpStatus, 0);  // nobody listens
  server.stop();  // a second stop is harmless

  // The file holds what was answered, at the newest schema version.
  auto store = openStore("sqlite:" + (dir.path() / "tessarune.db").string());
  EXPECT_EQ(store->schemaVersion(), latestSchemaVersion());
  EXPECT_TRUE(store->startedAt(1784073600, "game").has_value());
}

TEST(EmbeddedServerTest, TwoServersRunSideBySideAndARestartKeepsTheDay) {
  testing::TempDir dirA, dirB;
  auto a = std::make_unique<EmbeddedServer>(optionsIn(dirA));
  EmbeddedServer b(optionsIn(dirB));
  EXPECT_NE(a->port(), b.port());
  ASSERT_TRUE(testing::Client(a->port()).call("zq_get_current", "DEVICEID=one&CURRENTID=%2D1").ok());
  a.reset();
  a = std::make_unique<EmbeddedServer>(optionsIn(dirA));
  const auto r = testing::Client(a->port()).call(
      "zq_get_results", "DEVICEID=one&CURRENTID=1784073600&SOLUTION=DANGERS&VERSION=2");
  ASSERT_TRUE(r.ok()) << r.text;
  EXPECT_EQ(r.body["started"], 1);
  EXPECT_EQ(r.body["completed"], 1);
  const auto other = testing::Client(b.port()).call(
      "zq_get_results", "DEVICEID=x&CURRENTID=1784073600&SOLUTION=DANGERS&VERSION=2");
  EXPECT_EQ(other.body["started"], 0);
}

TEST(EmbeddedServerTest, ForwardedAddressesAreBelievedOnlyWhenAskedTo) {
  for (bool trusted : {false, true}) {
    testing::TempDir dir;
    auto options = optionsIn(dir);
    options.trustForwardedFor = trusted;
    options.locator =
        std::make_shared<testing::TableLocator>(std::map<std::string, std::string>{{"203.0.113.1", "fr"}});
    EmbeddedServer server(options);
    testing::Client client(server.port());
    ASSERT_TRUE(client.call("zq_get_current", "DEVICEID=p&CURRENTID=%2D1", "203.0.113.1").ok());
    const auto r = client.call("zq_get_results", "DEVICEID=p&CURRENTID=1784073600&SOLUTION=DANGERS&VERSION=2",
                               "198.51.100.1, 203.0.113.1");
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(r.body["c1"], trusted ? "fr" : "XX") << trusted;
  }
}

TEST(EmbeddedServerTest, StartFailuresAreClearErrors) {
  testing::TempDir dir;
  auto noBank = optionsIn(dir);
  noBank.bankPath = dir.path() / "absent.jsonl";
  EXPECT_THROW(EmbeddedServer{noBank}, std::runtime_error);
  auto noFolder = optionsIn(dir);
  noFolder.databasePath = dir.path() / "no" / "such" / "folder.db";
  EXPECT_THROW(EmbeddedServer{noFolder}, std::runtime_error);
}

}  // namespace
}  // namespace tr::gameserver
