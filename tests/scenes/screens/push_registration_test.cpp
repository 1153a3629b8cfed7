// The push step over the whole game on the virtual clock, with the desktop push client standing in
// for each platform and the registration going to a real HTTP server: the platform branches on
// first and later visits, a failed registration sent again until the server takes it, the plea's
// conditions and the zone offset's sign.
#include "scenes/screens/push_registration.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game_world.hpp"
#include "scenes/screens/screens.hpp"
#include "screen_world.hpp"
#include "server/protocol.hpp"
#include "shell/services.hpp"
#include "shell/startup.hpp"

namespace tr::testing {
namespace {

using scenes::kPushIdAcknowledgedKey;
using scenes::kPushIdKey;
using scenes::kRegisterForNotificationsKey;

class PushWorld {
 public:
  explicit PushWorld(const std::string& platformName, std::optional<std::int64_t> utcOffset = 3600)
      : world_(WorldOptions{false, [](const scenes::SceneContext& ctx) { scenes::registerScreens(ctx); },
                            platform::letterbox(270, 480, 540, 960), platformName, utcOffset}) {
    world_.globals().puzzle = heldPuzzle(kTodayId);  // no download at launch
    world_.launch();
    world_.runUntil(0);
    push_ = std::make_shared<shell::DesktopPushClient>(
        rt().timers(), rt().files().documentPath("push_id_standin"), shell::desktopPushOptions(rt()));
    world_.globals().pushClient = push_;
  }

  // One run of the step, then time for popups to fade, identifiers to come and requests to settle.
  void visit(bool ft = true) {
    scenes::runPushStep(world_.ctx(), ft);
    world_.runUntil(world_.nowMs() + 500);
  }
  bool shows(const std::string& text) const {
    const auto texts = world_.visibleTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  void tapNamed(const std::string& name) {
    const auto found = findNamed(rt().stage(), name);
    ASSERT_FALSE(found.empty()) << name;
    const platform::Bounds b = found.back()->contentBounds();
    rt().touch({platform::TouchPhase::began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2});
    rt().touch({platform::TouchPhase::ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2});
    world_.runUntil(world_.nowMs() + 500);
  }
  std::optional<std::string> setting(const std::string& key) {
    auto v = world_.globals().settingsStore->sRead(key);
    if (!v) return std::nullopt;
    return shell::storeValueText(*v);
  }
  void write(const std::string& key, const platform::Json& value) {
    world_.globals().settingsStore->sWrite(key, value);
  }
  std::vector<std::string> registrations() const {
    std::vector<std::string> out;
    for (const auto& r : const_cast<GameWorld&>(world_).server().requests())
      if (r.find("zq_add_pushID") != std::string::npos) out.push_back(r);
    return out;
  }
  std::string expectedRequest(const std::string& platformParam, const std::string& tz) {
    // The request builder writes the parameters in name order.
    return "POST /zq_add_pushID.php?DEVICEID=device%2D1&MINUTES=30&PID=" +
           server::urlEncode(*setting(kPushIdKey)) + "&PLATFORM=" + platformParam + "&TZ=" + tz;
  }

  GameWorld& world() { return world_; }
  platform::Runtime& rt() { return world_.rt(); }
  shell::DesktopPushClient& push() { return *push_; }

 private:
  GameWorld world_;
  std::shared_ptr<shell::DesktopPushClient> push_;
};

struct Branch {
  const char* platformName;
  bool asked;        // "RegisterForNotifications" already written, no "pushID" yet
  bool please;       // the "PLEASE" popup, then the system prompt
  bool allow;        // the prompt's answer
  const char* sent;  // PLATFORM as sent; "" : nothing sent and no "pushID"
};

TEST(PushStep, PlatformBranchesOnFirstAndLaterVisits) {
  const Branch branches[] = {
      {"iPhone OS", false, true, true, "iPhone+OS"},
      {"iPhone OS", false, true, false, "iPhone+OS"},  // declined: stored and sent all the same
      {"iPhone OS", true, false, true, "iPhone+OS"},
      {"Android", false, false, true, "Android"},
      {"Linux", false, false, true, ""},
      {"iPhone OS Simulator", false, false, true, ""},
  };
  for (const Branch& b : branches) {
    SCOPED_TRACE(std::string(b.platformName) + (b.asked ? " asked" : "") + (b.allow ? "" : " declined"));
    PushWorld w(b.platformName);
    if (b.asked) w.write(kRegisterForNotificationsKey, 1);

    w.visit();
    EXPECT_EQ(w.shows(scenes::kPleaseTitle), b.please);
    if (b.please) {
      EXPECT_FALSE(w.push().promptShown());  // only after OK
      EXPECT_FALSE(w.setting(kPushIdKey));
      w.tapNamed("popupOkArea");
      EXPECT_EQ(w.setting(kRegisterForNotificationsKey), "1");
      ASSERT_TRUE(w.push().promptShown());
      EXPECT_TRUE(w.shows("Allow"));
      EXPECT_FALSE(w.setting(kPushIdKey));  // the identifiers wait for the answer
      w.tapNamed(b.allow ? "Allow" : "Don't Allow");
    }
    EXPECT_FALSE(w.push().promptShown());
    EXPECT_EQ(w.push().registrations(), b.please ? 1 : 0);
    const bool sent = *b.sent != '\0';
    EXPECT_EQ(w.setting(kPushIdKey).has_value(), sent);
    if (sent) {
      EXPECT_EQ(w.registrations(), (std::vector<std::string>{w.expectedRequest(b.sent, "3600")}));
      EXPECT_EQ(w.setting(kPushIdAcknowledgedKey), w.setting(kPushIdKey));
    } else {
      EXPECT_TRUE(w.registrations().empty());
    }

    w.visit();  // later visits: no popup, no prompt, nothing sent again
    EXPECT_FALSE(w.shows(scenes::kPleaseTitle));
    EXPECT_FALSE(w.push().promptShown());
    EXPECT_EQ(w.registrations().size(), sent ? 1u : 0u);
    EXPECT_EQ(w.push().registrations(), b.please ? 1 : 0);
  }
}

TEST(PushStep, AFailedRegistrationIsSentAgainUntilTheServerTakesIt) {
  PushWorld w("Android");
  w.world().server().script({Reply::dropped()});
  w.visit();
  ASSERT_TRUE(w.setting(kPushIdKey));
  EXPECT_EQ(w.registrations().size(), 1u);
  EXPECT_FALSE(w.setting(kPushIdAcknowledgedKey));

  w.world().server().script({Reply{"<html>500 Internal Server Error</html>", 0, false, 500}});
  w.visit(false);  // any answer counts: the server has it now
  EXPECT_EQ(w.registrations().size(), 2u);
  EXPECT_EQ(w.registrations()[1], w.expectedRequest("Android", "3600"));
  EXPECT_EQ(w.setting(kPushIdAcknowledgedKey), w.setting(kPushIdKey));

  w.visit();
  EXPECT_EQ(w.registrations().size(), 2u);
  EXPECT_FALSE(w.rt().scenes().overlayName());  // nothing was shown at any point
}

struct Plea {
  const char* what;
  bool registered;
  std::optional<platform::Json> record;
  bool ft;
  bool pleads;
};

TEST(PushStep, PleadsOnlyAfterASolvedPuzzleWhenTheRecordSaysNotSubscribed) {
  const platform::Json invalid = {{"invalid_identifier", true}};
  const Plea pleas[] = {
      {"not subscribed, after a solved puzzle", true, invalid, true, true},
      {"not subscribed, back from countdown or yesterday", true, invalid, false, false},
      {"subscribed", true, platform::Json{{"invalid_identifier", false}}, true, false},
      {"no such field", true, platform::Json{{"id", "x"}}, true, false},
      {"a text, not a boolean", true, platform::Json{{"invalid_identifier", "true"}}, true, false},
      {"no record", true, std::nullopt, true, false},
      {"not registered yet", false, invalid, true, false},
  };
  for (const Plea& p : pleas) {
    SCOPED_TRACE(p.what);
    PushWorld w("Android");
    if (p.registered) {
      w.write(kPushIdKey, "pid-1");
      w.write(kPushIdAcknowledgedKey, "pid-1");
    }
    w.world().globals().pushPlayerRecord = p.record;
    w.visit(p.ft);
    EXPECT_EQ(w.shows(scenes::kConsiderTitle), p.pleads);
    EXPECT_EQ(w.shows(scenes::kConsiderText), p.pleads);
    if (p.pleads) {
      w.tapNamed("popupOkArea");  // OK simply closes it
      EXPECT_FALSE(w.rt().scenes().overlayName());
    }
    EXPECT_EQ(w.registrations().size(), p.registered ? 0u : 1u);
  }
}

TEST(PushStep, ZoneOffsetIsSentAsWholeSecondsWithItsSign) {
  const struct {
    std::int64_t offset;
    const char* sent;
  } zones[] = {{3600, "3600"}, {-18000, "%2D18000"}, {19800, "19800"}, {-12600, "%2D12600"}, {0, "0"}};
  for (const auto& z : zones) {
    SCOPED_TRACE(z.offset);
    PushWorld w("Android", z.offset);
    w.visit();
    EXPECT_EQ(w.registrations(), (std::vector<std::string>{w.expectedRequest("Android", z.sent)}));
  }
}

}  // namespace
}  // namespace tr::testing
