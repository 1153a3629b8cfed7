#include "shell/startup.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "runtime_world.hpp"
#include "shell/app_events.hpp"
#include "shell/day.hpp"
#include "shell/store.hpp"
#include "support/loopback_ports.hpp"

namespace tr::shell {
namespace {

namespace fs = std::filesystem;
using testing::kLaunchEpoch;
using testing::readAll;

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt = testing::makeHeadlessRuntime((dir.path() / "docs").string(), TESSARUNE_ASSET_DIR);
    ASSERT_TRUE(rt) << "no headless backend";
    settings.test = true;
    dbug = Dbug(true, rt->clock());
    dbug.sink = [this](const std::string& line) { lines.push_back(line); };
    rt->http().onSend = [this](platform::RequestId, const std::string& method, const std::string& url) {
      requests.push_back(method + " " + url);
    };
    updateServerCheck = [this] {
      checks.push_back(rt->clock().processMs());
      return false;
    };
    push = std::make_shared<DesktopPushClient>(rt->timers(), (dir.path() / "push_id").string());
    g.pushClient = push;
  }
  void TearDown() override {
    freshness.reset();
    g = Globals{};
    rt.reset();
  }
  bool logged(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // The loop as the game starts it; `isNetwork` empty: the real probe.
  void startFreshness(std::function<bool()> isNetwork = [] { return true; }) {
    freshness = std::make_unique<Freshness>(*rt, settings, g, dbug, updateServerCheck, std::move(isNetwork));
  }

  testing::TempDir dir;
  std::unique_ptr<platform::Runtime> rt;
  Settings settings;
  Dbug dbug;
  Globals g;
  std::function<bool()> updateServerCheck;
  std::shared_ptr<DesktopPushClient> push;
  std::unique_ptr<Freshness> freshness;
  std::vector<std::string> lines, requests;
  std::vector<double> checks;
};

// Keeps what start-up hands the analytics client.
class RecordingAnalytics : public AnalyticsClient {
 public:
  void init(const AnalyticsOptions& options) override { inits.push_back(options); }
  bool initialised() const override { return !inits.empty(); }
  std::vector<AnalyticsOptions> inits;
};

TEST_F(StartUpTest, FreshInstall) {
  openPlayerStores(g, *rt, dbug);
  for (const char* name : {"settings", "timerMemory", "didComplete"})
    EXPECT_EQ(readAll(dir.path() / "docs" / name), "CREATED##1752550200\n") << name;
  RecordingAnalytics analytics;
  settings.analyticsTrackingId = "TR-TEST-7";
  startAnalytics(analytics, settings);
  ASSERT_EQ(analytics.inits.size(), 1u);  // once, live, quiet, with the deployment's tracking id
  EXPECT_TRUE(analytics.inits[0].liveMode);
  EXPECT_FALSE(analytics.inits[0].debugOutput);
  EXPECT_EQ(analytics.inits[0].productionTrackingId, "TR-TEST-7");
  EXPECT_EQ(analytics.inits[0].testTrackingId, "TR-TEST-7");
  startFreshness();
  EXPECT_EQ(g.doNotCall, 0);
  EXPECT_TRUE(g.updateServerTimer);
  startPushClient(*push, settings);
  EXPECT_FALSE(push->autoRegister());
  EXPECT_EQ(push->appId(), settings.pushAppIdTest);
  EXPECT_EQ(push->senderId(), settings.pushSenderId);
  EXPECT_EQ(push->clears(), 1);
  EXPECT_FALSE(fetchPushPlayerRecord(*rt, settings, g, dbug));
  EXPECT_FALSE(g.pushPlayerRecord);
  EXPECT_TRUE(requests.empty());  // no pushID stored: no record requested
  logMemoryReport(*rt, dbug);
  EXPECT_TRUE(logged(", T: System Memory usage: ")) << (lines.empty() ? "" : lines.front());
  EXPECT_TRUE(logged(" MB EFlisteners("));
}

TEST_F(StartUpTest, ReleaseBuildsUseTheReleasePushApplication) {
  settings.test = false;
  startPushClient(*push, settings);
  EXPECT_EQ(push->appId(), settings.pushAppIdRelease);
}

TEST_F(StartUpTest, MissingSoundsAreLoggedAndLeftOut) {
  const SoundSet sounds = SoundLoading(rt->audio(), (dir.path() / "no-assets").string()).take(dbug);
  EXPECT_EQ(sounds.loaded(), 0u);
  EXPECT_TRUE(logged("T: Sound nav_sounds/button.mp3 could not be loaded"));
  EXPECT_TRUE(logged("T: Sound nav_sounds/sonar2.wav could not be loaded"));
}

// Decoded beside the rest of the start: those that could not be loaded are logged by the thread
// that takes them (the log is the event thread's), while another loading goes on beside.
TEST_F(StartUpTest, SoundsLoadedOnAWorkerAreLoggedByTheTaker) {
  std::vector<std::thread::id> loggedBy;
  dbug.sink = [this, &loggedBy](const std::string& line) {
    lines.push_back(line);
    loggedBy.push_back(std::this_thread::get_id());
  };
  SoundLoading missing(rt->audio(), (dir.path() / "no-assets").string());
  SoundLoading present(rt->audio(), TESSARUNE_ASSET_DIR);
  const SoundSet found = present.take(dbug);
  const SoundSet none = missing.take(dbug);
  EXPECT_EQ(none.loaded(), 0u);
  ASSERT_EQ(lines.size(), kSoundAssets.size());
  for (const std::thread::id& id : loggedBy) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(found.loaded(), kSoundAssets.size());
}

TEST_F(StartUpTest, SoundsThatExistAreLoadedUnderTheirKeys) {
  const SoundSet sounds = SoundLoading(rt->audio(), TESSARUNE_ASSET_DIR).take(dbug);
  for (const SoundAsset& a : kSoundAssets) {
    const bool onDisk = fs::exists(fs::path(TESSARUNE_ASSET_DIR) / a.path);
    EXPECT_EQ(sounds.has(a.id), onDisk) << a.key;
    if (sounds.has(a.id)) {
      EXPECT_EQ(sounds.idOf(*sounds.get(a.id)), a.id) << a.key;
    }
  }
}

TEST_F(StartUpTest, StoresSurviveARestart) {
  openPlayerStores(g, *rt, dbug);
  g.settingsStore->sWrite("gamesPlayed", 5);
  Globals again;
  openPlayerStores(again, *rt, dbug);
  EXPECT_EQ(again.settingsStore->sRead("gamesPlayed"), platform::Json("5"));
  EXPECT_EQ(again.settingsStore->sRead("CREATED"), platform::Json("1752550200"));
}

TEST_F(StartUpTest, FreshnessLoopRunsOnTheRuntimeAndFollowsSuspendAndResume) {
  startFreshness();
  startPushClient(*push, settings);
  rt->advance(10'000);
  rt->suspend();  // in the first 30 s: the first tick is cancelled
  rt->advance(40'000);
  EXPECT_TRUE(checks.empty());
  rt->resume();
  EXPECT_EQ(push->clears(), 2);  // start-up, then the resume
  rt->advance(150);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_NEAR(checks[0], 50'100, 1);
  rt->advance(3'000);
  EXPECT_EQ(checks.size(), 4u);
}

TEST_F(StartUpTest, FirstTickAfter30Seconds) {
  startFreshness();
  rt->advance(29'990);
  EXPECT_TRUE(checks.empty());
  rt->advance(20);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_DOUBLE_EQ(checks[0], 30'000);
}

TEST_F(StartUpTest, DestroyingTheFreshnessLoopStopsIt) {
  startFreshness();
  freshness.reset();
  rt->advance(60'000);
  rt->resume();
  rt->advance(1'000);
  EXPECT_TRUE(checks.empty());
}

TEST_F(StartUpTest, AppEventsThroughTheRuntime) {
  rt->advance(1'000);
  std::vector<platform::Json> got;
  const auto id = rt->events().listen("selectedTileToFront",
                                      [&](const platform::AppEvent& e) { got.push_back(e.fields); });
  post(rt->events(), rt->clock(), "selectedTileToFront", platform::Json{{"tile", 4}});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["tile"], 4);
  EXPECT_NEAR(got[0]["time"].get<double>(), 1'000, 40);
  EXPECT_TRUE(rt->events().ignore("selectedTileToFront", id));
  post(rt->events(), rt->clock(), "selectedTileToFront");
  EXPECT_EQ(got.size(), 1u);
}

// The default probe goes to the game server's own host and port.
TEST_F(StartUpTest, DefaultProbeTargetsTheGameServer) {
  testing::Listener server;
  ASSERT_GT(server.port(), 0);
  settings.serverBaseUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  startFreshness(nullptr);  // the real probe
  rt->suspend();
  rt->advance(5'000);
  rt->resume();
  rt->advance(100);  // the first poll starts the probe
  ASSERT_TRUE(freshness->networkProbe());
  ASSERT_TRUE(rt->settle(5'000));                   // the connection opens, virtual time standing still
  rt->advance(FreshnessLoop::kProbeAnswerCheckMs);  // the loop collects the answer on its next look
  EXPECT_EQ(checks.size(), 1u);
  EXPECT_TRUE(logged("TCP: Internet access is available"));
}

// A probe target that silently drops connections holds up neither frames nor timers: the resume
// poll waits for the one probe running and starts no other meanwhile.
TEST_F(StartUpTest, ResumePollAgainstASilentHostKeepsTheEventThreadFree) {
  testing::BlackHole silent;
  settings.probeHost = "127.0.0.1";
  settings.probePort = silent.port();
  startFreshness(nullptr);
  rt->suspend();
  rt->advance(5'000);
  rt->resume();
  bool timerRan = false;
  rt->timers().performWithDelay(500, [&] { timerRan = true; });
  const auto frames = rt->framesRun();
  rt->advance(1'000);
  EXPECT_TRUE(timerRan);
  EXPECT_GE(rt->framesRun() - frames, 29u);
  ASSERT_TRUE(freshness->networkProbe());
  EXPECT_EQ(freshness->networkProbe()->started(), 1);
  EXPECT_TRUE(freshness->networkProbe()->running());
  EXPECT_TRUE(checks.empty());
}

}  // namespace
}  // namespace tr::shell
