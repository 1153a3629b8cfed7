// The house adverts on a headless runtime with a virtual clock: reports at a later loop pass, the
// three behaviours, the trace of every call, and a shown card that holds every touch until closed.
#include "backends/desktop/house_adverts.hpp"

#include <gtest/gtest.h>

#include "platform/runtime.hpp"

namespace tr::desktop {
namespace {

using Mode = HouseAdvertOptions::Mode;
const std::string kId = "1048576001234567_2097152001234567";

class HouseAdvertsTest : public ::testing::Test {
 protected:
  void make(HouseAdvertOptions options = {}) {
    platform::RuntimeOptions ro;
    ro.clock = platform::Clock::makeVirtual(1'752'550'200);
    ro.area = platform::letterbox(270, 480, 600, 960);  // bars on the left and right
    ro.assetsDir = TESSARUNE_ASSET_DIR;
    ro.renderEveryFrame = false;
    rt = platform::makeHeadlessRuntime(std::move(ro));
    adverts = std::make_shared<HouseAdverts>(*rt, std::move(options),
                                             [this](const std::string& line) { trace.push_back(line); });
    adverts->init([this](const platform::AdvertEvent& e) { events.push_back(e); }, {"ab12", "cd34"});
  }
  void pass() { rt->advance(0); }
  void tap(platform::Point p) {
    rt->touch({platform::TouchPhase::began, p.x, p.y, 0});
    rt->touch({platform::TouchPhase::ended, p.x, p.y, 0});
  }
  static platform::Point centre(const platform::DisplayObject& o) {
    const platform::Bounds b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  }
  // A full-screen target in the scene layer that counts what reaches it.
  std::shared_ptr<platform::RectShape> sceneTarget() {
    auto t = rt->sceneLayer().add<platform::RectShape>(270, 480);
    t->x = 135;
    t->y = 240;
    t->onTouch = [this](const platform::TouchEvent&) {
      ++touchesBelow;
      return true;
    };
    t->onTap = [this](const platform::TapEvent&) {
      ++tapsBelow;
      return true;
    };
    return t;
  }
  void loadAndShow() {
    pass();
    adverts->load("interstitial", kId);
    pass();
    adverts->show("interstitial", kId);
  }

  std::unique_ptr<platform::Runtime> rt;
  std::shared_ptr<HouseAdverts> adverts;
  std::vector<std::string> trace;
  std::vector<platform::AdvertEvent> events;
  int touchesBelow = 0, tapsBelow = 0;
};

TEST_F(HouseAdvertsTest, ReportsComeAtTheNextLoopPassAndEveryCallIsTraced) {
  make();
  EXPECT_TRUE(events.empty());  // never inside the call
  pass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].isError);
  EXPECT_EQ(events[0].phase, "init");
  adverts->load("interstitial", kId);
  EXPECT_FALSE(adverts->isLoaded(kId));
  pass();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].phase, "loaded");
  EXPECT_EQ(events[1].type, "interstitial");
  EXPECT_EQ(events[1].placementId, kId);
  EXPECT_TRUE(adverts->isLoaded(kId));
  EXPECT_FALSE(adverts->isLoaded("other"));
  EXPECT_EQ(trace,
            (std::vector<std::string>{"advert init testDevices=ab12,cd34", "advert event init",
                                      "advert load interstitial " + kId, "advert isLoaded " + kId + " false",
                                      "advert event loaded interstitial " + kId,
                                      "advert isLoaded " + kId + " true", "advert isLoaded other false"}));
}

TEST_F(HouseAdvertsTest, OffNeverReportsTheInitialisation) {
  make({Mode::off, {}});
  rt->advance(600000);
  adverts->load("interstitial", kId);
  rt->advance(1000);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(trace.size(), 2u);  // the two calls
}

TEST_F(HouseAdvertsTest, FailReportsAnErrorHoldingTheCodesForEveryLoad) {
  make({Mode::fail, {"1001", "1203"}});
  pass();
  for (int i = 0; i < 2; ++i) adverts->load("interstitial", kId);
  pass();
  ASSERT_EQ(events.size(), 3u);
  for (int i = 1; i < 3; ++i) {
    EXPECT_TRUE(events[i].isError);
    EXPECT_NE(events[i].response.find("1001"), std::string::npos);
    EXPECT_NE(events[i].response.find("1203"), std::string::npos);
  }
  EXPECT_EQ(trace.back(), "advert event error " + events[2].response);
  EXPECT_FALSE(adverts->isLoaded(kId));
}

TEST_F(HouseAdvertsTest, ALoadBeforeTheInitReportFails) {
  make();
  adverts->load("interstitial", kId);
  pass();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].phase, "init");
  EXPECT_TRUE(events[1].isError);
  EXPECT_FALSE(adverts->isLoaded(kId));
}

TEST_F(HouseAdvertsTest, AShownAdvertCoversTheScreenAndHoldsTouchesUntilClosed) {
  make();
  sceneTarget();
  adverts->show("interstitial", kId);  // nothing loaded: nothing shown
  EXPECT_FALSE(adverts->showing());
  loadAndShow();
  ASSERT_TRUE(adverts->showing());
  EXPECT_FALSE(adverts->isLoaded(kId));  // one load, one showing
  // Above the overlay layer, over the letterbox bars as well.
  EXPECT_EQ(rt->stage().children().back(), adverts->card());
  const platform::Bounds box = adverts->card()->contentBounds();
  EXPECT_LE(box.xMin, rt->area().screenOriginX());
  EXPECT_GE(box.xMax, rt->area().screenOriginX() + rt->area().actualWidth());
  EXPECT_LE(box.yMin, 0);
  EXPECT_GE(box.yMax, 480);

  tap({135, 240});
  tap({5, 470});
  rt->touch({platform::TouchPhase::began, 100, 100, 0});
  rt->touch({platform::TouchPhase::moved, 150, 300, 0});
  rt->touch({platform::TouchPhase::ended, 150, 300, 0});
  EXPECT_EQ(touchesBelow, 0);
  EXPECT_EQ(tapsBelow, 0);

  tap(centre(*adverts->closeButton()));
  EXPECT_FALSE(adverts->showing());
  EXPECT_EQ(tapsBelow, 0);  // the close tap stops at the button
  pass();
  EXPECT_EQ(events.back().phase, "closed");
  tap({135, 240});
  EXPECT_EQ(tapsBelow, 1);
  EXPECT_EQ(trace.back(), "advert event closed " + kId);
}

class Blank : public platform::Scene {};

TEST_F(HouseAdvertsTest, AnOverlayOpenedUnderTheAdvertGetsNoTouchesUntilItCloses) {
  make();
  rt->scenes().registerScene("scene", std::make_shared<Blank>());
  rt->scenes().registerScene("popup", std::make_shared<Blank>());
  rt->scenes().gotoScene("scene");
  loadAndShow();
  rt->scenes().showOverlay("popup");
  auto plate = rt->overlayLayer().add<platform::RectShape>(270, 480);
  plate->x = 135;
  plate->y = 240;
  int overlayTaps = 0;
  plate->onTap = [&](const platform::TapEvent&) {
    ++overlayTaps;
    return true;
  };
  rt->advance(100);  // a frame: the card takes the touches back
  tap({135, 240});
  EXPECT_EQ(overlayTaps, 0);
  tap(centre(*adverts->closeButton()));
  EXPECT_EQ(rt->input().modalLayer(), &rt->overlayLayer());
  tap({135, 240});
  EXPECT_EQ(overlayTaps, 1);
}

}  // namespace
}  // namespace tr::desktop
