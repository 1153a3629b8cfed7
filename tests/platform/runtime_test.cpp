#include "platform/runtime.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "headless_options.hpp"

namespace tr::platform {
namespace {

namespace fs = std::filesystem;

// A 16-bit mono PCM WAV file of silence.
void writeWav(const fs::path& path, double ms) {
  const std::uint32_t rate = 22050;
  const std::uint32_t samples = static_cast<std::uint32_t>(rate * ms / 1000);
  const std::uint32_t dataBytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  const std::vector<char> silence(dataBytes, 0);
  out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

using testing::headlessOptions;

struct RuntimeFixture : ::testing::Test {
  fs::path dir;
  std::unique_ptr<Runtime> rt;

  void SetUp() override {
    dir = fs::path(TESSARUNE_BINARY_DIR) / "test-tmp" / "runtime" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    rt = makeHeadlessRuntime(headlessOptions(dir));
  }
};

TEST_F(RuntimeFixture, TimersFireAtTheirExactDueTimeBetweenFrames) {
  std::vector<double> fired;
  rt->timers().performWithDelay(500, [&] { fired.push_back(rt->clock().processMs()); });
  rt->timers().performWithDelay(510, [&] { fired.push_back(rt->clock().processMs()); });
  rt->timers().performWithDelay(0, [&] { fired.push_back(rt->clock().processMs()); });
  rt->advance(1000);
  EXPECT_EQ(fired, (std::vector<double>{0, 500, 510}));
  EXPECT_EQ(rt->clock().processMs(), 1000);
  EXPECT_DOUBLE_EQ(rt->clock().epochSeconds(), 1'700'000'001);
}

TEST_F(RuntimeFixture, ThirtyFramesASecondInPassOrder) {
  std::vector<double> frameTimes;
  std::vector<std::string> order;
  auto box = rt->stage().add<RectShape>(10, 10);
  TweenTo to;
  to.x = 100;
  rt->transitions().to(box, to, {.timeMs = 100});
  rt->frames().add([&](double now) {
    frameTimes.push_back(now);
    if (now > 60 && now < 70) order.push_back("frame x=" + std::to_string(static_cast<int>(box->x)));
  });
  // Due exactly on the frame boundary at 66.67: the timer runs first, then transitions, then frames.
  rt->timers().performWithDelay(
      2 * Runtime::kFrameMs, [&] { order.push_back("timer x=" + std::to_string(static_cast<int>(box->x))); });
  rt->advance(1000);
  ASSERT_EQ(frameTimes.size(), 31u);  // 0, 33.3, ..., 1000
  EXPECT_EQ(rt->framesRun(), 31u);
  for (std::size_t i = 0; i < frameTimes.size(); ++i) EXPECT_NEAR(frameTimes[i], i * Runtime::kFrameMs, 1e-9);
  EXPECT_EQ(order, (std::vector<std::string>{"timer x=33", "frame x=66"}));
  EXPECT_EQ(rt->framesMissed(), 0u);

  // A process that stalls for a tenth of a second comes back on the next boundary and counts the
  // two it could not draw.
  rt->clock().advanceToMs(1000 + 100 + 1);
  rt->advance(Runtime::kFrameMs);
  EXPECT_EQ(rt->framesMissed(), 2u);
  EXPECT_EQ(rt->framesRun(), 33u);
}

TEST_F(RuntimeFixture, PhysicsStepsOnEveryFrame) {
  auto ball = rt->stage().add<CircleShape>(2);
  rt->physics().setGravity({0, 0});
  BodyDef def;
  def.radius = 2;
  BodyHandle body = rt->physics().addBody(ball, def);
  ASSERT_TRUE(body);
  body->setLinearVelocity({30, 0});
  rt->physics().start();
  rt->advance(1000);
  EXPECT_NEAR(ball->x, 30, 1.5);  // 30 or 31 steps of 1/30 s at 30 units a second
  EXPECT_NEAR(ball->y, 0, 1e-6);
}

TEST_F(RuntimeFixture, AudioRunsOnTheSameVirtualTime) {
  writeWav(dir / "beep.wav", 500);
  std::string error;
  auto sound = rt->audio().load((dir / "beep.wav").string(), &error);
  ASSERT_TRUE(sound) << error;
  std::vector<bool> done;
  ASSERT_GT(rt->audio().play(
                sound, {.durationMs = {}, .onComplete = [&](bool completed) { done.push_back(completed); }}),
            0);
  rt->advance(480);
  EXPECT_TRUE(done.empty());
  rt->advance(60);
  EXPECT_EQ(done, (std::vector<bool>{true}));
}

TEST_F(RuntimeFixture, SuspendAndResumeArePostedAsSystemEvents) {
  std::vector<SystemEventType> seen;
  rt->system().listen([&](SystemEventType t) { seen.push_back(t); });
  rt->suspend();
  rt->resume();
  EXPECT_EQ(seen, (std::vector<SystemEventType>{SystemEventType::applicationSuspend,
                                                SystemEventType::applicationResume}));
}

TEST_F(RuntimeFixture, SceneEffectAndInjectedTapRunOnTheLoop) {
  struct Empty : Scene {};
  rt->scenes().registerScene("a", std::make_shared<Empty>());
  rt->scenes().registerScene("b", std::make_shared<Empty>());
  rt->scenes().gotoScene("a");
  rt->scenes().gotoScene("b", nlohmann::json::object(), {.timeMs = 200});
  EXPECT_TRUE(rt->scenes().changing());
  rt->advance(200);
  EXPECT_FALSE(rt->scenes().changing());
  EXPECT_EQ(rt->sceneLayer().numChildren(), 1u);

  int taps = 0;
  auto button = rt->scenes().currentView()->add<RectShape>(10, 10);
  button->x = button->y = 16;
  button->onTap = [&](const TapEvent&) { return ++taps > 0; };
  rt->touch({TouchPhase::began, 16, 16});
  rt->touch({TouchPhase::ended, 17, 16});
  EXPECT_EQ(taps, 1);
}

TEST_F(RuntimeFixture, CancellingEveryGameTransitionDoesNotStrandASceneChange) {
  // Scenes cancel every running transition of the game when they hide; the scene manager's own
  // cross-fade and overlay fade must still finish.
  struct CancelsAll : Scene {
    Runtime* rt;
    std::vector<std::string>* log;
    void hide(ScenePhase phase, Group&) override {
      if (phase == ScenePhase::will) rt->transitions().cancelAll();
      log->push_back(phase == ScenePhase::will ? "hide will" : "hide did");
    }
  };
  struct Logs : Scene {
    std::vector<std::string>* log;
    void show(ScenePhase phase, Group&, const nlohmann::json&) override {
      log->push_back(phase == ScenePhase::will ? "show will" : "show did");
    }
  };
  std::vector<std::string> log;
  auto a = std::make_shared<CancelsAll>();
  a->rt = rt.get();
  a->log = &log;
  auto b = std::make_shared<Logs>();
  b->log = &log;
  rt->scenes().registerScene("a", a);
  rt->scenes().registerScene("b", b);
  rt->scenes().registerScene("popup", b);
  rt->scenes().gotoScene("a");
  rt->scenes().gotoScene("b", nlohmann::json::object(), {.timeMs = 300});
  rt->advance(300);
  EXPECT_FALSE(rt->scenes().changing());
  EXPECT_EQ(rt->scenes().currentSceneName(), "b");
  EXPECT_EQ(log, (std::vector<std::string>{"hide will", "show will", "hide did", "show did"}));

  rt->scenes().showOverlay("popup", nlohmann::json::object(), 100);
  rt->transitions().cancelAll();
  rt->advance(100);
  EXPECT_EQ(rt->overlayLayer().children().front()->alpha, 1);
}

TEST_F(RuntimeFixture, DeviceIdIsMadeOnceInTheDocumentsFolder) {
  const std::string id = rt->device().identifier;
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(loadOrMakeDeviceId((dir / "docs" / "device_id").string()), id);
}

TEST_F(RuntimeFixture, ScreenshotAndImageSheetVariants) {
  std::string error;
  ASSERT_TRUE(rt->screenshot((dir / "sheet.png").string(), &error)) << error;
  EXPECT_GT(fs::file_size(dir / "sheet.png"), 0u);
  SheetDescription desc;
  desc.frames = {{0, 0, 8, 8}};
  // The content scale is 2: @2_0x is wanted, the base serves while it is missing.
  auto base = rt->loadImageSheet("sheet", desc, true, &error);
  ASSERT_TRUE(base) << error;
  EXPECT_EQ(base->factor(), 1);
  fs::copy_file(dir / "sheet.png", dir / "sheet@2_0x.png");
  auto sharp = rt->loadImageSheet("sheet", desc, true, &error);
  ASSERT_TRUE(sharp);
  EXPECT_EQ(sharp->factor(), 2);
  EXPECT_EQ(rt->loadImageSheet("sheet", desc, false)->factor(), 1);
  EXPECT_FALSE(rt->loadImageSheet("missing", desc, true, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(rt->screenshot((dir / "no" / "such" / "dir" / "x.png").string(), &error));
}

// A missing variant falls back to the next lower one on disk, not straight to the base image.
// A window's loop draws only the frames that differ: timers and frames keep running, the pixels
// are left alone while nothing on the stage changes.
TEST(RuntimeDrawing, OnlyFramesWhereTheStageChangedAreDrawn) {
  const fs::path dir = fs::path(TESSARUNE_BINARY_DIR) / "test-tmp" / "runtime" / "drawing";
  fs::remove_all(dir);
  RuntimeOptions ro{.clock = Clock::makeVirtual(1'700'000'000),
                    .area = letterbox(32, 48, 64, 96),
                    .contentRule = {},
                    .device = {},
                    .documentsDir = (dir / "docs").string(),
                    .assetsDir = dir.string(),
                    .renderEveryFrame = true};
  auto rt = makeHeadlessRuntime(std::move(ro));
  auto box = rt->sceneLayer().add<RectShape>(10, 10);
  int ticks = 0;
  rt->frames().add([&](double) { ++ticks; });

  rt->advance(1000);
  EXPECT_EQ(ticks, 31);  // every frame still runs: at 0, 33, ..., 1000 ms
  EXPECT_EQ(rt->framesDrawn(), 1u) << "a still stage is drawn once";

  // Each kind of change draws one frame more, and then nothing again.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"moved", [&] { box->x = 3; }},
      {"recoloured",
       [&] {
         box->fill = {0, 1, 0, 1};
       }},
      {"faded", [&] { box->alpha = 0.5; }},
      {"resized", [&] { box->width = 12; }},
      {"a sunbeam", [&] { box->sunbeam = SunbeamFill{}; }},
      {"the sunbeam shimmers", [&] { box->sunbeam->seed = 0.25; }},
      {"a new object", [&] { rt->overlayLayer().add<CircleShape>(3); }},
      {"reordered",
       [&] {
         box->toFront();
         rt->sceneLayer().add<RectShape>(1, 1)->toFront();
       }},
      {"hidden", [&] { rt->overlayLayer().isVisible = false; }},
  };
  for (const auto& [what, change] : changes) {
    const auto drawn = rt->framesDrawn();
    change();
    rt->advance(500);
    EXPECT_EQ(rt->framesDrawn(), drawn + 1) << what;
  }
  // Changes under a hidden layer draw nothing.
  const auto drawn = rt->framesDrawn();
  rt->overlayLayer().add<RectShape>(5, 5);
  rt->advance(500);
  EXPECT_EQ(rt->framesDrawn(), drawn);

  // A running transition draws every frame it moves the box, then stops.
  rt->transitions().to(box, TweenTo{.x = 20.0}, TweenOptions{.timeMs = 500});
  rt->advance(1000);
  EXPECT_GE(rt->framesDrawn(), drawn + 14);
  EXPECT_LE(rt->framesDrawn(), drawn + 16);
}

TEST(ImageSheetVariants, AMissingVariantFallsBackToTheNextLowerOne) {
  const fs::path dir = fs::temp_directory_path() / ("tr-variants-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  RuntimeOptions o;
  o.clock = Clock::makeVirtual(1711022400);
  o.area = letterbox(320, 480, 1280, 1920);  // scale 4: @4_0x wanted
  o.documentsDir = (dir / "docs").string();
  o.assetsDir = dir.string();
  o.device.identifier = "variants";
  o.renderEveryFrame = false;
  auto rt = makeHeadlessRuntime(std::move(o));
  ASSERT_TRUE(rt->screenshot((dir / "sheet.png").string()));
  SheetDescription desc;
  desc.frames = {{0, 0, 8, 8}};
  const struct {
    std::vector<std::string> onDisk;
    int factor;
  } cases[] = {{{""}, 1},
               {{"", "@2_0x"}, 2},
               {{"", "@2_0x", "@3_0x"}, 3},
               {{"", "@3_0x", "@4_0x"}, 4},
               {{"", "@3_0x"}, 3}};
  for (const auto& c : cases) {
    for (const char* suffix : {"@2_0x", "@3_0x", "@4_0x"})
      fs::remove(dir / ("sheet" + std::string(suffix) + ".png"));
    for (const std::string& suffix : c.onDisk) {
      if (!suffix.empty()) fs::copy_file(dir / "sheet.png", dir / ("sheet" + suffix + ".png"));
    }
    std::vector<std::string> prefetchPaths{"sheet"};
    rt->prefetchImageSheets(prefetchPaths, true);  // the same choice for the decode started ahead
    auto sheet = rt->loadImageSheet("sheet", desc, true);
    ASSERT_TRUE(sheet) << c.onDisk.size();
    EXPECT_EQ(sheet->factor(), c.factor) << c.onDisk.back();
  }
  rt.reset();
  fs::remove_all(dir);
}

TEST_F(RuntimeFixture, NetworkCompletionsArriveFromTheLoop) {
  std::optional<HttpResult> result;
  rt->http().request("GET", "http://127.0.0.1:1/", 2000, [&](const HttpResult& r) { result = r; });
  // The connection fails in real time; settle waits for it without moving virtual time.
  const double before = rt->clock().processMs();
  ASSERT_TRUE(rt->settle(5000));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->isError);
  EXPECT_EQ(rt->clock().processMs(), before);
  EXPECT_EQ(rt->http().inFlight(), 0u);
}

// A scene that records each visit: the area it was made for and the parameters it was given.
struct RecordingScene : Scene {
  Runtime* rt = nullptr;
  std::vector<std::string>* log = nullptr;
  std::string name;
  bool waiting = false;  // on something a new visit would lose
  bool canShowAgain() const override { return !waiting; }
  void create(Group&, const nlohmann::json& params) override {
    log->push_back(name + " create " + params.dump() + " " +
                   std::to_string(static_cast<int>(rt->area().width)) + "x" +
                   std::to_string(static_cast<int>(rt->area().height)));
  }
  void destroy(Group&) override { log->push_back(name + " destroy"); }
  nlohmann::json paramsToShowAgain(const nlohmann::json& params) const override {
    nlohmann::json again = params;
    again["again"] = true;
    return again;
  }
};

struct RuntimeResize : ::testing::Test {
  fs::path dir;
  std::unique_ptr<Runtime> rt;
  std::vector<std::string> log;

  void SetUp() override {
    dir = fs::path(TESSARUNE_BINARY_DIR) / "test-tmp" / "runtime-resize" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    RuntimeOptions ro = headlessOptions(dir);
    // A rule unlike a plain letterbox: 30 units high, as wide as the screen's shape makes it.
    ro.contentRule = [](int w, int h) { return ContentSize{30.0 * w / h, 30}; };
    ro.device.safeArea = {4, 0, 2, 0};
    rt = makeHeadlessRuntime(std::move(ro));
    for (const char* name : {"a", "b", "card"}) {
      auto scene = std::make_shared<RecordingScene>();
      scene->rt = rt.get();
      scene->log = &log;
      scene->name = name;
      rt->scenes().registerScene(name, scene);
    }
    rt->addLayoutListener([this] {
      log.push_back("layout " + std::to_string(static_cast<int>(rt->area().width)) + "x" +
                    std::to_string(static_cast<int>(rt->area().height)));
    });
  }
};

TEST_F(RuntimeResize, ARestedResizeLaysTheCurrentSceneOutAgainWithItsOverlayKept) {
  rt->scenes().gotoScene("a", {{"n", 1}});
  rt->scenes().showOverlay("card");
  rt->advance(100);
  log.clear();

  // Dragging a corner: sizes come one after another, and only the last, once it has rested, counts.
  rt->resize(300, 400);
  rt->advance(200);
  rt->resize(400, 300);
  rt->advance(Runtime::kRelayoutDelayMs - 20);
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_DOUBLE_EQ(rt->area().width, 32);
  rt->advance(40);
  EXPECT_EQ(
      log, (std::vector<std::string>{"layout 40x30", "a destroy", R"(a create {"again":true,"n":1} 40x30)"}));
  EXPECT_EQ(rt->area().pixelWidth, 400);
  EXPECT_EQ(rt->area().pixelHeight, 300);
  EXPECT_DOUBLE_EQ(rt->area().scale, 10);
  EXPECT_EQ(rt->scenes().currentSceneName(), "a");
  EXPECT_EQ(rt->scenes().overlayName(), "card") << "the overlay stays over the scene laid out again";
  EXPECT_EQ(rt->sceneLayer().numChildren(), 1u);
  // The insets keep their pixels: 4 units at 2 pixels a unit are 8 pixels, now 0.8 units.
  EXPECT_NEAR(rt->device().safeArea.top, 0.8, 1e-9);
  EXPECT_NEAR(rt->device().safeArea.bottom, 0.4, 1e-9);

  // The same shape at twice the pixels, with insets of twice the pixels, lays out as before:
  // drawn sharper, nothing made again.
  log.clear();
  rt->resize(800, 600, Insets{16, 0, 8, 0});
  rt->advance(400);
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_DOUBLE_EQ(rt->area().scale, 20);
  EXPECT_DOUBLE_EQ(rt->area().width, 40);
  EXPECT_NEAR(rt->device().safeArea.top, 0.8, 1e-9);

  // Insets the device reports in pixels are its new ones; a change of them alone lays out again.
  rt->resize(800, 600, Insets{0, 40, 0, 20});
  rt->advance(400);
  EXPECT_EQ(
      log, (std::vector<std::string>{"layout 40x30", "a destroy", R"(a create {"again":true,"n":1} 40x30)"}));
  EXPECT_NEAR(rt->device().safeArea.left, 2, 1e-9);
  EXPECT_NEAR(rt->device().safeArea.right, 1, 1e-9);
  EXPECT_NEAR(rt->device().safeArea.top, 0, 1e-9);

  // A scene waiting on something is left as it is; the area is the new one all the same.
  log.clear();
  static_cast<RecordingScene*>(rt->scenes().scene("a"))->waiting = true;
  rt->resize(400, 300);
  rt->advance(400);
  EXPECT_EQ(log, (std::vector<std::string>{"layout 40x30"}));
  EXPECT_EQ(rt->area().pixelWidth, 400);
  static_cast<RecordingScene*>(rt->scenes().scene("a"))->waiting = false;

  // Nonsense sizes are not a layout.
  log.clear();
  rt->resize(0, 600);
  rt->resize(-5, -5);
  rt->advance(400);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(rt->area().pixelWidth, 400);
}

TEST_F(RuntimeResize, ASceneComingInIsLaidOutAgainOnceItIsInAndAWaitingOneIsMadeForTheNewArea) {
  rt->scenes().gotoScene("a");
  rt->scenes().gotoScene("b", {{"k", "v"}}, {.timeMs = 600});
  log.clear();
  rt->resize(200, 300);
  rt->advance(300);  // the relayout comes during the cross-fade: b was made for the old area
  EXPECT_EQ(log, (std::vector<std::string>{"layout 20x30"}));
  rt->advance(400);  // the fade ends, then b is made again
  EXPECT_EQ(log, (std::vector<std::string>{"layout 20x30", "a destroy", "b destroy",
                                           R"(b create {"again":true,"k":"v"} 20x30)"}));
  EXPECT_EQ(rt->sceneLayer().numChildren(), 1u);

  // A change waiting behind another one is made for the new area anyway: no showing again.
  rt->scenes().gotoScene("a", {}, {.timeMs = 300});
  rt->scenes().gotoScene("b");
  log.clear();
  rt->resize(300, 200);
  rt->advance(1000);
  EXPECT_EQ(log,
            (std::vector<std::string>{"layout 45x30", "b destroy", R"(b create {} 45x30)", "a destroy"}));
  EXPECT_EQ(rt->scenes().currentSceneName(), "b");
}

TEST_F(RuntimeResize, AWindowWiderThanTheRuleTakesIsLaidOutInAColumnOfItsMiddle) {
  RuntimeOptions ro = headlessOptions(dir);
  ro.area = letterbox(30, 40, 300, 400);
  // No wider than 3:4: a wider window shows the game in a column of that shape.
  ro.contentRule = [](int w, int h) {
    const int column = std::min(w, h * 3 / 4);
    return ContentSize{30.0 * column / h, 30, column, h};
  };
  auto wide = makeHeadlessRuntime(std::move(ro));
  wide->resize(900, 400);
  wide->advance(300);
  EXPECT_EQ(wide->area().pixelWidth, 300);
  EXPECT_EQ(wide->area().pixelHeight, 400);
  EXPECT_DOUBLE_EQ(wide->area().width, 22.5);
  EXPECT_DOUBLE_EQ(wide->area().actualWidth(), 22.5) << "the layout never reaches into the bars";
  wide->resize(240, 400);  // narrower than the limit: all of it
  wide->advance(300);
  EXPECT_EQ(wide->area().pixelWidth, 240);
  EXPECT_DOUBLE_EQ(wide->area().width, 18);
}

TEST(RuntimeResizeWithoutARule, TheContentKeepsItsSizeAndIsLetterboxedAnew) {
  const fs::path dir = fs::path(TESSARUNE_BINARY_DIR) / "test-tmp" / "runtime-resize" / "norule";
  fs::remove_all(dir);
  auto rt = makeHeadlessRuntime(headlessOptions(dir));
  rt->resize(320, 96);
  rt->advance(300);
  EXPECT_DOUBLE_EQ(rt->area().width, 32);
  EXPECT_DOUBLE_EQ(rt->area().height, 48);
  EXPECT_DOUBLE_EQ(rt->area().scale, 2);
  EXPECT_DOUBLE_EQ(rt->area().offsetX, 128);  // bars at the sides
  EXPECT_DOUBLE_EQ(rt->area().actualWidth(), 160);
}

}  // namespace
}  // namespace tr::platform
