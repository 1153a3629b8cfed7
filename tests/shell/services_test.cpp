#include "shell/services.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "platform/clock.hpp"
#include "platform/input.hpp"
#include "platform/timers.hpp"
#include "shell/settings.hpp"
#include "support/temp_dir.hpp"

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

// The stand-in permission prompt of an "iPhone OS" device, on a bare stage with its own input.
class PushPrompt : public ::testing::Test {
 protected:
  DesktopPushOptions options(const std::string& platformName) {
    return {platformName,
            stage.get(),
            &input,
            270,
            480,
            {},
            [this](const std::string& l) { trace.push_back(l); }};
  }
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    std::function<void(const platform::DisplayObject&)> walk = [&](const platform::DisplayObject& o) {
      if (auto t = o.textContent()) out.push_back(*t);
      if (auto* g = dynamic_cast<const platform::Group*>(&o))
        for (const auto& c : g->children()) walk(*c);
    };
    walk(*stage);
    return out;
  }
  void tap(double x, double y) {
    input.dispatch({platform::TouchPhase::began, x, y}, 0);
    input.dispatch({platform::TouchPhase::ended, x, y}, 0);
  }
  void tapNamed(const std::string& name) {
    for (const auto& layer : stage->children())
      if (auto* g = dynamic_cast<platform::Group*>(layer.get()))
        for (const auto& o : g->children())
          if (o->name == name) {
            const platform::Bounds b = o->contentBounds();
            return tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
          }
    FAIL() << "nothing named " << name;
  }

  testing::TempDir dir;
  const std::string idPath = (dir.path() / "push_id").string();
  platform::Clock clock = platform::Clock::makeVirtual(0);
  platform::Timers timers{clock};
  std::shared_ptr<platform::Group> stage = std::make_shared<platform::Group>();
  platform::InputDispatcher input{*stage};
  std::vector<std::string> trace;
};

TEST_F(PushPrompt, AnsweredEitherWayThenTheIdentifiersComeOncePerDevice) {
  for (bool allow : {false, true}) {
    SCOPED_TRACE(allow ? "Allow" : "Don't Allow");
    std::filesystem::remove(idPath + ".permission");
    // Something of the game's under the prompt, which must not get the prompt's taps.
    int gameTaps = 0;
    auto below = stage->add<platform::RectShape>(270, 480);
    below->x = 135;
    below->y = 240;
    below->onTap = [&](const platform::TapEvent&) { return ++gameTaps, true; };

    DesktopPushClient push(timers, idPath, options("iPhone OS"));
    push.registerForNotifications();
    ASSERT_TRUE(push.promptShown());
    EXPECT_EQ(captions(), (std::vector<std::string>{"\"Tessarune\" Would Like to", "Send You Notifications",
                                                    "Alerts, sounds and badges.", "Don't Allow", "Allow"}));
    std::vector<std::string> reported;
    push.requestIdentifiers([&](const PushIdentifiers& ids) { reported.push_back(ids.pushId); });
    timers.runDue();
    EXPECT_TRUE(reported.empty());  // the identifiers wait for the answer
    tap(5, 5);                      // off the card: swallowed
    EXPECT_EQ(gameTaps, 0);

    tapNamed(allow ? "Allow" : "Don't Allow");
    EXPECT_FALSE(push.promptShown());
    EXPECT_TRUE(captions().empty());
    EXPECT_EQ(push.permission(), allow);
    timers.runDue();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].size(), 36u);
    tap(5, 5);  // the game takes taps again
    EXPECT_EQ(gameTaps, 1);

    DesktopPushClient nextLaunch(timers, idPath, options("iPhone OS"));
    nextLaunch.registerForNotifications();  // answered once: no prompt again
    EXPECT_FALSE(nextLaunch.promptShown());
    nextLaunch.requestIdentifiers([&](const PushIdentifiers& ids) { reported.push_back(ids.pushId); });
    timers.runDue();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1], reported[0]);
    below->removeSelf();
  }
  EXPECT_NE(std::find(trace.begin(), trace.end(), "push prompt answered Don't Allow"), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "push prompt answered Allow"), trace.end());
}

TEST_F(PushPrompt, OtherPlatformsReportWithoutAPromptAndEveryCallIsTraced) {
  for (const char* platformName : {"Android", "Linux"}) {
    SCOPED_TRACE(platformName);
    trace.clear();
    DesktopPushClient push(timers, idPath, options(platformName));
    push.setAutoRegister(false);
    push.init("app", "104857600123", [](const platform::Json&) {});
    push.clearAllNotifications();
    push.registerForNotifications();
    EXPECT_FALSE(push.promptShown());
    std::string reported;
    push.requestIdentifiers([&](const PushIdentifiers& ids) { reported = ids.pushId; });
    timers.runDue();
    EXPECT_EQ(reported.size(), 36u);
    EXPECT_EQ(trace, (std::vector<std::string>{"push setAutoRegister false", "push init app 104857600123",
                                               "push clearAllNotifications", "push registerForNotifications",
                                               "push requestIdentifiers", "push identifiers " + reported}));
  }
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
