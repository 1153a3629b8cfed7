// What the headless SDL backend queues reaches the game through Runtime::pass(): touches and taps
// in content units, quit, suspend and resume, all before that pass's timers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime.hpp"
#include "sdl_events.hpp"

namespace tr::platform {
namespace {

namespace fs = std::filesystem;
using namespace sdl::testing;

class RuntimeBackendEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(TESSARUNE_BINARY_DIR) / "test-tmp" / "runtime-events" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Set one by one: GCC 12 takes a defaulted member of a designated initialiser for uninitialised.
    RuntimeOptions ro;
    ro.clock = Clock::makeVirtual(1'700'000'000);
    ro.area = letterbox(32, 48, 64, 96);  // two pixels a content unit
    ro.documentsDir = (dir / "docs").string();
    ro.assetsDir = dir.string();
    ro.renderEveryFrame = false;
    rt = makeHeadlessRuntime(std::move(ro));
    rt->pass();  // whatever SDL queued at start
  }

  fs::path dir;
  std::unique_ptr<Runtime> rt;
  std::vector<std::string> log;
};

TEST_F(RuntimeBackendEvents, MouseTouchesAndTapReachTheObjectUnderThem) {
  auto button = rt->sceneLayer().add<RectShape>(10, 10);
  button->x = button->y = 16;
  button->onTouch = [&](const TouchEvent& e) {
    log.push_back("touch " + std::to_string(static_cast<int>(e.phase)) + " " +
                  std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)));
    return true;
  };
  button->onTap = [&](const TapEvent&) {
    log.push_back("tap");
    return true;
  };
  rt->timers().performWithDelay(0, [&] { log.push_back("timer"); });
  pushMouseButton(SDL_MOUSEBUTTONDOWN, 32, 32);  // content (16, 16)
  pushMouseButton(SDL_MOUSEBUTTONUP, 34, 32);    // moved 1 unit: still a tap
  pushMouseButton(SDL_MOUSEBUTTONDOWN, 2, 2);    // content (1, 1): nothing there
  pushMouseButton(SDL_MOUSEBUTTONUP, 2, 2);
  rt->pass();
  EXPECT_EQ(log, (std::vector<std::string>{"touch 0 16,16", "touch 2 17,16", "tap", "timer"}));
}

TEST_F(RuntimeBackendEvents, SuspendResumeAndQuit) {
  std::vector<SystemEventType> seen;
  rt->system().listen([&](SystemEventType t) { seen.push_back(t); });
  pushPlain(SDL_APP_WILLENTERBACKGROUND);
  pushPlain(SDL_APP_DIDENTERFOREGROUND);
  rt->pass();
  EXPECT_EQ(seen, (std::vector<SystemEventType>{SystemEventType::applicationSuspend,
                                                SystemEventType::applicationResume}));
  EXPECT_FALSE(rt->quitting());
  pushPlain(SDL_QUIT);
  rt->pass();
  EXPECT_TRUE(rt->quitting());
}

}  // namespace
}  // namespace tr::platform
