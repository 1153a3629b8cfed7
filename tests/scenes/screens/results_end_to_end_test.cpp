// The whole game through the scripted driver against the embedded server on the virtual clock:
// solve today's puzzle with keys, see the results with this device's own time and standing,
// refresh, open a definition, close it, and close the results for the countdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/driver.hpp"
#include "app/game_setup.hpp"
#include "app/launch.hpp"
#include "platform/runtime.hpp"
#include "scenes/screens/results_scene.hpp"
#include "screen_world.hpp"

namespace tr::testing {
namespace {

namespace fs = std::filesystem;

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tessarune-results-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    app::AppOptions o;
    o.headless = true;
    o.dataDir = dir_.string();
    o.assetsDir = TESSARUNE_ASSET_DIR;
    o.clockEpochSeconds = 1784019600;  // 2026-07-14 09:00 UTC
    o.platform = "Android";
    o.adverts = app::AppOptions::Adverts::off;
    std::string error;
    auto rt = app::makeRuntime(o, &error);
    ASSERT_TRUE(rt) << error;
    setup_ = std::make_unique<app::GameSetup>(std::move(rt), o);
    driver_ = std::make_unique<app::Driver>(setup_->runtime(), out_);
    driver_->attachTrace();
    setup_->trace = [this](const std::string& line) { driver_->trace(line); };
    ASSERT_TRUE(setup_->start(&error)) << error;
  }
  void TearDown() override {
    driver_.reset();
    setup_.reset();
    fs::remove_all(dir_);
  }
  void run(const std::string& line) { driver_->run(line); }
  platform::Runtime& rt() { return setup_->runtime(); }
  scenes::ResultsScene& results() {
    return *dynamic_cast<scenes::ResultsScene*>(rt().scenes().scene("sceneResults2"));
  }
  std::vector<std::string> viewTexts() { return textStrings(*results().currentView()->getGroup()); }
  void tapAt(const platform::DisplayObject& object) {
    const platform::Bounds b = object.contentBounds();
    std::ostringstream cmd;
    cmd << "tap " << (b.xMin + b.xMax) / 2 << ' ' << (b.yMin + b.yMax) / 2;
    run(cmd.str());
  }

  fs::path dir_;
  std::ostringstream out_;
  std::unique_ptr<app::GameSetup> setup_;
  std::unique_ptr<app::Driver> driver_;
};

TEST_F(EndToEnd, SolveSeeOwnTimeRefreshOpenADefinitionAndClose) {
  run("settle 5000");
  run("advance 1000");
  run("settle 5000");
  run("advance 1000");
  ASSERT_EQ(rt().scenes().currentSceneName(), "sceneGame") << out_.str();
  const auto& puzzle = setup_->game()->globals().puzzle;
  ASSERT_TRUE(puzzle);
  ASSERT_FALSE(puzzle->solutions.empty());
  const std::string word = puzzle->solutions.front();
  ASSERT_EQ(word.size(), 7u);
  run("advance 64000");  // the device's own time: 65 s in the game scene, give or take a frame
  for (char c : word) run(std::string("key ") + c);
  run("advance 500");
  run("key Return");
  run("advance 500");
  run("settle 5000");
  run("advance 1000");
  ASSERT_EQ(rt().scenes().currentSceneName(), "sceneResults2") << out_.str();

  std::vector<std::string> texts = viewTexts();
  ASSERT_GE(texts.size(), 5u);
  EXPECT_EQ(texts[0].rfind("YOU COMPLETED IN 1:0", 0), 0u) << texts[0];  // 1:05 or 1:06
  EXPECT_EQ(texts[1], "100% OF PLAYERS COMPLETED");
  EXPECT_EQ(texts[2], "1 OUT OF 1");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "YOUR TIME - UNDER 1:10"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "SOLUTION"), texts.end());

  // Refresh: the view is built again from a new record, the same standing.
  tapAt(*results().refreshButton()->image1());
  run("advance 500");
  run("settle 5000");
  run("advance 500");
  EXPECT_NE(out_.str().find("zq_get_results.php"), out_.str().rfind("zq_get_results.php"));  // two requests
  EXPECT_EQ(viewTexts(), texts);

  // A definition, then OK.
  auto rows = findNamed(*results().currentView()->getGroup(), "solution");
  ASSERT_FALSE(rows.empty());
  tapAt(*rows.front());
  run("advance 300");
  ASSERT_EQ(rt().scenes().overlayName(), "popup");
  EXPECT_EQ(textStrings(rt().overlayLayer()).front(), word);
  tapAt(*findNamed(rt().overlayLayer(), "popupOkArea").front());
  run("advance 500");
  EXPECT_FALSE(rt().scenes().overlayName());

  tapAt(*results().closeButton()->image1());
  run("advance 1000");
  EXPECT_EQ(rt().scenes().currentSceneName(), "sceneCountdown");
  EXPECT_NE(out_.str().find("share canShowPopup twitter yes"), std::string::npos);  // the rows' trace
}

}  // namespace
}  // namespace tr::testing
