// The game object's start-up on a headless Runtime with the real assets: what it holds once made
// and once started, and that it leaves the scenes to its owner.
#include "app/game.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "support/temp_dir.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace tr::app {
namespace {

// The table reaches the scenes only as a const record: a write is a compile error.
static_assert(
    std::is_const_v<std::remove_reference_t<decltype(std::declval<scenes::SceneContext>().constants)>>);
static_assert(std::is_const_v<std::remove_reference_t<decltype(std::declval<const Game>().constants())>>);

constexpr double kLaunchEpoch = 1'752'550'200;  // 2025-07-15 03:30:00 UTC

// At one pixel per content unit, so the visible size is the content size.
std::unique_ptr<platform::Runtime> headless(const std::string& documentsDir, int contentWidth,
                                            int contentHeight, platform::ContentRule rule = {}) {
  platform::RuntimeOptions ro;
  ro.contentRule = std::move(rule);
  ro.clock = platform::Clock::makeVirtual(kLaunchEpoch);
  ro.area = platform::letterbox(contentWidth, contentHeight, contentWidth, contentHeight);
  ro.device.identifier = "device-1";
  ro.documentsDir = documentsDir;
  ro.assetsDir = TESSARUNE_ASSET_DIR;
  ro.renderEveryFrame = false;
  return platform::makeHeadlessRuntime(std::move(ro));
}

class RecordingAnalytics : public shell::AnalyticsClient {
 public:
  void init(const shell::AnalyticsOptions& options) override { inits.push_back(options); }
  bool initialised() const override { return !inits.empty(); }
  std::vector<shell::AnalyticsOptions> inits;
};

TEST(Game, MadeItHoldsTheConstantsAndTheApiButRunsNothing) {
  testing::TempDir dir;
  auto rt = headless((dir.path() / "docs").string(), 320, 427);
  shell::Settings settings;
  settings.serverBaseUrl = "http://127.0.0.1:1/";
  Game game(*rt, settings);
  EXPECT_EQ(game.globals().SQUASH, true);  // 320 x 427: the height limits the tiles
  EXPECT_DOUBLE_EQ(game.constants().PLAYING_TILE_SIZE, 33);
  EXPECT_EQ(game.api().baseUrl, "http://127.0.0.1:1/");
  EXPECT_EQ(game.api().deviceId, "device-1");
  EXPECT_EQ(game.api().apiVersion, "2");
  EXPECT_EQ(&game.context().globals, &game.globals());
  EXPECT_EQ(game.freshness(), nullptr);
  EXPECT_FALSE(game.globals().textRenderer);
  EXPECT_FALSE(game.globals().settingsStore);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "docs" / "settings"));
}

TEST(Game, StartUpLoadsTheAssetsOpensTheStoresAndStartsTheClients) {
  testing::TempDir dir;
  auto rt = headless((dir.path() / "docs").string(), 270, 480);
  shell::Settings settings;
  settings.test = true;
  settings.analyticsTrackingId = "TR-TEST-7";
  std::vector<std::string> lines;
  Game game(*rt, settings, [&](const std::string& line) { lines.push_back(line); });
  auto analytics = std::make_shared<RecordingAnalytics>();
  auto push = std::make_shared<shell::DesktopPushClient>(rt->timers(), (dir.path() / "push_id").string());
  GameServices services;
  services.analytics = analytics;
  services.push = push;
  services.isNetwork = [] { return true; };
  game.start(services);

  const shell::Globals& g = game.globals();
  EXPECT_EQ(g.SQUASH, false);
  EXPECT_DOUBLE_EQ(game.constants().PLAYING_TILE_SIZE, 36);
  EXPECT_EQ(g.AD_INIT, false);
  // The sounds decode beside the first screen and are in from the second frame.
  EXPECT_FALSE(g.Sounds);
  rt->advance(0);  // the first frame
  EXPECT_FALSE(g.Sounds);
  rt->advance(platform::Runtime::kFrameMs);
  ASSERT_TRUE(g.Sounds);
  EXPECT_TRUE(g.Sounds->has(shell::SoundId::button));
  ASSERT_TRUE(g.textRenderer);
  EXPECT_NO_THROW(g.textRenderer->charset("SmallYellowHead"));
  ASSERT_TRUE(g.gsi);
  EXPECT_TRUE(g.gsi->loadProblems().empty());
  for (const char* name : {"settings", "timerMemory", "didComplete"}) {
    std::ifstream in(dir.path() / "docs" / name);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "CREATED##1752550200\n") << name;
  }
  ASSERT_EQ(analytics->inits.size(), 1u);
  EXPECT_EQ(analytics->inits[0].productionTrackingId, "TR-TEST-7");
  EXPECT_EQ(g.analytics, analytics);
  EXPECT_EQ(g.pushClient, push);
  EXPECT_FALSE(push->autoRegister());
  EXPECT_EQ(push->clears(), 1);
  ASSERT_TRUE(game.freshness());
  EXPECT_EQ(g.doNotCall, 0);
  EXPECT_TRUE(g.updateServerTimer);
  EXPECT_FALSE(g.pushPlayerRecord);
  EXPECT_FALSE(rt->scenes().has("sceneLoading"));  // the owner registers the scenes, then opens it
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find(", T: System Memory usage: "), std::string::npos) << lines.front();

  game.stop();  // what runs on the runtime ends before it
  EXPECT_EQ(game.freshness(), nullptr);
  EXPECT_FALSE(game.globals().pushClient);
  rt->advance(60'000);
}

// A resized window or a turned phone: once the size has rested, the game's layout metrics, the
// squash flag and the text sizes are those of a game started at the new size.
TEST(Game, AResizeLaysTheGameOutForTheNewSize) {
  testing::TempDir dir;
  auto one = [](int w, int h) {
    return platform::ContentSize{static_cast<double>(w), static_cast<double>(h), w, h};
  };
  auto rt = headless((dir.path() / "docs").string(), 320, 427, one);
  Game game(*rt, shell::Settings{});
  game.start();
  ASSERT_EQ(game.globals().SQUASH, true);
  const double scaleBefore = game.globals().textRenderer->charset(ui::SmallYellowHead).scale();

  testing::TempDir other;
  auto fresh = headless((other.path() / "docs").string(), 270, 480);
  Game expected(*fresh, shell::Settings{});
  expected.start();

  rt->resize(270, 480);
  rt->advance(platform::Runtime::kRelayoutDelayMs + 100);
  EXPECT_DOUBLE_EQ(game.constants().PLAYING_TILE_SIZE, expected.constants().PLAYING_TILE_SIZE);
  EXPECT_DOUBLE_EQ(game.context().width(), 270);
  EXPECT_EQ(game.globals().SQUASH, expected.globals().SQUASH);
  EXPECT_DOUBLE_EQ(game.globals().textRenderer->charset(ui::SmallYellowHead).scale(),
                   expected.globals().textRenderer->charset(ui::SmallYellowHead).scale());
  EXPECT_NE(game.globals().textRenderer->charset(ui::SmallYellowHead).scale(), scaleBefore);
  game.stop();
  expected.stop();
  // A stopped game no longer follows the runtime it was lent.
  rt->resize(320, 427);
  rt->advance(platform::Runtime::kRelayoutDelayMs + 100);
  EXPECT_DOUBLE_EQ(game.constants().PLAYING_TILE_SIZE, expected.constants().PLAYING_TILE_SIZE);
}

}  // namespace
}  // namespace tr::app
