// The countdown screen over the whole game on the virtual clock: its values at chosen moments,
// the step across midnight into the next day's puzzle, its layout, one update loop however often
// it is entered, and its close button.
#include "scenes/screens/countdown_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game_world.hpp"
#include "platform/input.hpp"
#include "scenes/screens/screens.hpp"
#include "ui/bitmap_text.hpp"

namespace tr::testing {
namespace {

// Holds `sceneResults2` and keeps the parameters of every visit.
struct RecordingScene : platform::Scene {
  std::vector<nlohmann::json> visits;
  void show(platform::ScenePhase phase, platform::Group&, const nlohmann::json& params) override {
    if (phase == platform::ScenePhase::will) visits.push_back(params);
  }
};

class Countdown : public ::testing::Test {
 protected:
  Countdown()
      : world_(WorldOptions{false, [this](const scenes::SceneContext& ctx) {
                              ctx.runtime.scenes().registerScene("sceneResults2", results_);
                              scenes::registerScreens(ctx);
                            }}) {
    world_.server().script({Reply{envelope(puzzleJson())}});
    world_.launch();
    world_.runUntil(1000);  // the puzzle is in, the game scene shown
  }

  // Puts the wall clock `secondsToGo` before the next midnight UTC, then opens the countdown.
  void openAt(std::int64_t secondsToGo) {
    rt().clock().setEpochSeconds(static_cast<double>(kTodayId + 86400 - secondsToGo));
    rt().scenes().gotoScene("sceneCountdown");
  }
  // The three values, as shown right of their labels.
  std::vector<std::string> values() const {
    const auto texts = world_.visibleTexts();
    std::vector<std::string> out;
    for (const char* label : {"HOURS:", "MINUTES:", "SECONDS:"}) {
      auto it = std::find(texts.begin(), texts.end(), label);
      out.push_back(it != texts.end() && it + 1 != texts.end() ? *(it + 1) : "<none>");
    }
    return out;
  }
  const platform::DisplayObject* shown(const std::string& text) const {
    const platform::DisplayObject* found = nullptr;
    std::function<void(const platform::DisplayObject&)> walk = [&](const platform::DisplayObject& o) {
      if (o.textContent() == text && o.isShownInTree()) found = &o;
      if (auto* g = dynamic_cast<const platform::Group*>(&o))
        for (const auto& c : g->children()) walk(*c);
    };
    walk(const_cast<GameWorld&>(world_).rt().sceneLayer());
    return found;
  }
  void tap(double x, double y) {
    rt().touch({platform::TouchPhase::began, x, y});
    rt().touch({platform::TouchPhase::ended, x, y});
    world_.runUntil(world_.nowMs() + 200);  // the button's flash and action
  }
  void tapClose() {
    const shell::Constants& k = world_.ctx().constants;
    const double B = k.BAR_BUTTON_SIZE;
    tap(rt().area().width - k.RIGHT_INSET - k.EDGE_GAP - B / 2, k.TOP_INSET + B / 2);
  }
  scenes::CountdownScene& scene() {
    return dynamic_cast<scenes::CountdownScene&>(*rt().scenes().scene("sceneCountdown"));
  }
  platform::Runtime& rt() { return world_.rt(); }

  std::shared_ptr<RecordingScene> results_ = std::make_shared<RecordingScene>();
  GameWorld world_;
};

TEST_F(Countdown, ShowsPlainValuesAtOnce) {
  struct Case {
    std::int64_t secondsToGo;
    std::vector<std::string> shown;
  } cases[] = {
      {3725, {"1", "2", "5"}},
      {1, {"0", "0", "1"}},
      {86399, {"23", "59", "59"}},
      {36000, {"10", "0", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondsToGo);
    openAt(c.secondsToGo);
    EXPECT_EQ(rt().scenes().currentSceneName(), "sceneCountdown");
    EXPECT_EQ(values(), c.shown);  // before any time passes
    rt().scenes().gotoScene("sceneResults2");
  }
}

TEST_F(Countdown, CountsAcrossMidnightThenTheNewPuzzleTakesOver) {
  openAt(3);
  world_.runUntil(world_.nowMs() + 1000);
  EXPECT_EQ(values(), (std::vector<std::string>{"0", "0", "2"}));
  world_.runUntil(world_.nowMs() + 1000);
  EXPECT_EQ(values(), (std::vector<std::string>{"0", "0", "1"}));
  world_.runUntil(world_.nowMs() + 1000);
  EXPECT_EQ(values(), (std::vector<std::string>{"24", "0", "0"}));
  world_.runUntil(world_.nowMs() + 1000);
  EXPECT_EQ(values(), (std::vector<std::string>{"23", "59", "59"}));

  tapClose();  // the new day's puzzle is due: close is deaf
  EXPECT_EQ(rt().scenes().currentSceneName(), "sceneCountdown");
  EXPECT_TRUE(results_->visits.empty());

  // The freshness loop asks once its back-off has run down, and brings the new puzzle.
  world_.server().script({Reply{envelope(R"({"status":1})")}, Reply{envelope(puzzleJson(kTodayId + 86400))}});
  world_.runUntil(100000);
  EXPECT_EQ(rt().scenes().currentSceneName(), "sceneGame");
  ASSERT_TRUE(world_.globals().puzzle);
  EXPECT_EQ(world_.globals().puzzle->id, kTodayId + 86400);
  const auto requests = world_.server().requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].rfind("POST /zq_check_current.php", 0), 0u);
  EXPECT_EQ(requests[2].rfind("POST /zq_get_current.php", 0), 0u);
}

TEST_F(Countdown, ReenteringLeavesOneLoop) {
  openAt(600);
  for (int i = 0; i < 3; ++i) {
    rt().scenes().gotoScene("sceneResults2");
    rt().scenes().gotoScene("sceneCountdown");
  }
  rt().scenes().gotoScene("sceneCountdown");  // the scene already shown, opened again
  const int before = scene().updatesRun();
  world_.runUntil(world_.nowMs() + 5000);
  EXPECT_EQ(scene().updatesRun() - before, 5);
  EXPECT_EQ(values(), (std::vector<std::string>{"0", "9", "55"}));

  rt().scenes().gotoScene("sceneResults2");  // and none while it is not shown
  const int hidden = scene().updatesRun();
  world_.runUntil(world_.nowMs() + 3000);
  EXPECT_EQ(scene().updatesRun(), hidden);
}

TEST_F(Countdown, LaysOutRowsAboutTheCentre) {
  openAt(3725);
  const double W = rt().area().width, H = rt().area().height;
  const double kTrim = 5;  // well under a row's spacing (H / 10)
  const shell::Constants& k = world_.ctx().constants;
  const auto* title = shown("COUNTDOWN");
  ASSERT_TRUE(title);
  const double titleHeight = dynamic_cast<const ui::BitmapText&>(*title).height();
  EXPECT_NEAR(shown("CLOSE APP AND WAIT...")->contentBounds().yMin, k.TOP_INSET + 1.2 * titleHeight, kTrim);
  const auto* next = shown("NEXT ANAGRAM IN:");
  ASSERT_TRUE(next);
  const platform::Bounds nextBox = next->contentBounds();
  EXPECT_NEAR((nextBox.xMin + nextBox.xMax) / 2, W / 2, 1);
  EXPECT_NEAR(nextBox.yMin, H / 2, kTrim);
  const char* rows[][2] = {{"HOURS:", "1"}, {"MINUTES:", "2"}, {"SECONDS:", "5"}};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(rows[row][0]);
    const auto label = shown(rows[row][0])->contentBounds();
    const auto value = shown(rows[row][1])->contentBounds();
    EXPECT_NEAR(label.xMax, W / 2 + W / 16, 1);
    EXPECT_NEAR(value.xMin, W / 2 + W / 8, 1);
    // Glyph images are trimmed, so a text's drawn top sits a little below its layout top.
    EXPECT_NEAR(label.yMin, H / 2 + (row + 1) * H / 10, kTrim);
    EXPECT_NEAR(value.yMin, label.yMin, kTrim);
  }
  // The logo: a third of the width, 85/109 of that high, centred above the middle.
  const platform::Image* logo = nullptr;
  for (const auto& child : rt().scenes().currentView()->children())
    if (auto* image = dynamic_cast<const platform::Image*>(child.get()); image && image->width == W / 3)
      logo = image;
  ASSERT_TRUE(logo);
  EXPECT_DOUBLE_EQ(logo->height, W / 3 * 85 / 109);
  EXPECT_DOUBLE_EQ(logo->x, W / 2);
  EXPECT_DOUBLE_EQ(logo->y, H / 2 - H / 5 + 0.75 * dynamic_cast<const ui::BitmapText&>(*next).height());
}

TEST_F(Countdown, CloseReturnsToTheResultsWithoutAnAdvert) {
  openAt(3725);
  tapClose();
  EXPECT_EQ(rt().scenes().currentSceneName(), "sceneResults2");
  ASSERT_EQ(results_->visits.size(), 1u);
  EXPECT_EQ(results_->visits[0], (nlohmann::json{{"ad", false}}));
  const int after = scene().updatesRun();
  world_.runUntil(world_.nowMs() + 2000);
  EXPECT_EQ(scene().updatesRun(), after);  // its loop ended with the visit
}

}  // namespace
}  // namespace tr::testing
