#include "shell/services.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "platform/clock.hpp"
#include "platform/timers.hpp"
#include "shell/settings.hpp"
#include "temp_dir.hpp"

namespace tr::shell {
namespace {

TEST(DesktopPush, ReportsOneStoredIdentifierLater) {
  testing::TempDir dir;
  platform::Clock clock = platform::Clock::makeVirtual(0);
  platform::Timers timers(clock);
  const std::string idPath = (dir.path() / "push_id").string();

  DesktopPushClient push(timers, idPath);
  push.setAutoRegister(false);
  push.init("app", "104857600123", [](const platform::Json&) {});
  std::vector<PushIdentifiers> reported;
  push.requestIdentifiers([&](const PushIdentifiers& ids) { reported.push_back(ids); });
  EXPECT_TRUE(reported.empty());  // never inside the request
  timers.runDue();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      reported[0].pushId, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_FALSE(push.autoRegister());
  EXPECT_EQ(push.senderId(), "104857600123");

  DesktopPushClient later(timers, idPath);  // the next launch
  later.requestIdentifiers([&](const PushIdentifiers& ids) { reported.push_back(ids); });
  timers.runDue();
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1].pushId, reported[0].pushId);

  std::ofstream(idPath, std::ios::trunc) << "../../etc/passwd\n";  // a tampered file is replaced
  later.requestIdentifiers([&](const PushIdentifiers& ids) { reported.push_back(ids); });
  timers.runDue();
  EXPECT_NE(reported[2].pushId, "../../etc/passwd");
  EXPECT_EQ(reported[2].pushId.size(), 36u);
}

TEST(DesktopAnalytics, OnlyInitialises) {
  auto analytics = makeDesktopAnalytics();
  EXPECT_FALSE(analytics->initialised());
  analytics->init({true, false, "TR-1", "TR-1"});
  EXPECT_TRUE(analytics->initialised());
}

TEST(Settings, ProbeTargetDefaultsToTheGameServer) {
  struct Case {
    std::string url;
    std::string host;
    int port;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/", "127.0.0.1", 8080},
      {"http://games.example/tessarune/", "games.example", 80},
      {"https://games.example/", "games.example", 443},
      {"http://[::1]:9000/", "::1", 9000},
      {"http://user@host.example:81/x?y", "host.example", 81},
      {"http://host.example:notaport/", "host.example", 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Settings s;
    s.serverBaseUrl = c.url;
    const ProbeTarget t = probeTarget(s);
    EXPECT_EQ(t.host, c.host);
    EXPECT_EQ(t.port, c.port);
  }
  Settings publicHost;
  publicHost.probeHost = "www.example.com";
  publicHost.probePort = 80;
  EXPECT_EQ(probeTarget(publicHost).host, "www.example.com");
  EXPECT_EQ(probeTarget(publicHost).port, 80);
}

}  // namespace
}  // namespace tr::shell
