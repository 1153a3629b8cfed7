// A Scope over a real headless Runtime: whatever a visit started stops when the scope ends.
#include "platform/scope.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime.hpp"

namespace tr::platform {
namespace {

namespace fs = std::filesystem;

// Stands for a request: cancelled or finished.
struct FakeWork : Cancellable {
  bool live = true;
  int cancels = 0;
  void cancel() override {
    live = false;
    ++cancels;
  }
  bool running() const override { return live; }
};

struct ScopeTest : ::testing::Test {
  std::unique_ptr<Runtime> rt;
  void SetUp() override {
    const fs::path dir = fs::path(TESSARUNE_BINARY_DIR) / "test-tmp" / "scope";
    fs::create_directories(dir);
    rt = makeHeadlessRuntime({.clock = Clock::makeVirtual(1'700'000'000),
                              .area = letterbox(32, 48, 64, 96),
                              .device = {},
                              .documentsDir = (dir / "docs").string(),
                              .assetsDir = dir.string(),
                              .renderEveryFrame = false});
  }
};

TEST_F(ScopeTest, EndingStopsEverythingItStarted) {
  std::vector<std::string> ran;
  auto scope = std::make_unique<Scope>(*rt);
  auto box = rt->stage().add<RectShape>(4, 4);
  scope->after(100, [&] { ran.push_back("timer"); });
  scope->to(box, {.x = 50}, {.timeMs = 1000});
  scope->onFrame([&](double) { ran.push_back("frame"); });
  scope->listen("tilesToFront", [&](const AppEvent&) { ran.push_back("event"); });
  scope->onSystem([&](SystemEventType) { ran.push_back("system"); });
  BodyHandle body = scope->addBody(box, BodyDef{});
  scope->onContact([&](const Contact&) { ran.push_back("contact"); });
  auto work = std::make_shared<FakeWork>();
  scope->keep(RequestHandle(work));
  scope->atEnd([&] { ran.push_back("release 1"); });
  scope->atEnd([&] { ran.push_back("release 2"); });
  ASSERT_TRUE(body);

  scope.reset();
  EXPECT_EQ(ran, (std::vector<std::string>{"release 2", "release 1"}));  // newest first
  ran.clear();
  rt->events().post({"tilesToFront"});
  rt->system().post(SystemEventType::applicationSuspend);
  rt->advance(2000);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(box->x, 0);  // the tween never moved it
  EXPECT_FALSE(body);
  EXPECT_EQ(rt->physics().bodyCount(), 0u);
  EXPECT_EQ(rt->physics().contactListenerCount(), 0u);
  EXPECT_EQ(rt->timers().pending(), 0u);
  EXPECT_EQ(rt->frames().count(), 0u);
  EXPECT_EQ(work->cancels, 1);
}

TEST_F(ScopeTest, FinishedTimersAreForgottenAndRepeatsStayUntilTheirLast) {
  Scope scope(*rt);
  int calls = 0;
  for (int i = 0; i < 100; ++i) scope.after(10, [&] { ++calls; });
  scope.after(
      50, [&] { ++calls; }, 3);
  rt->advance(100);
  EXPECT_EQ(calls, 102);
  EXPECT_EQ(scope.timersPending(), 1u);  // the repeat has one call left
  rt->advance(100);
  EXPECT_EQ(calls, 103);
  EXPECT_EQ(scope.timersPending(), 0u);
}

TEST_F(ScopeTest, KeptRequestsByKeyAndAfterTheEnd) {
  Scope scope(*rt);
  auto first = std::make_shared<FakeWork>(), second = std::make_shared<FakeWork>();
  scope.keep(RequestHandle(first), "countries");
  EXPECT_TRUE(scope.running("countries"));
  scope.keep(RequestHandle(second), "countries");  // replaces and cancels the first
  EXPECT_EQ(first->cancels, 1);
  second->live = false;  // finished on its own
  EXPECT_FALSE(scope.running("countries"));
  scope.end();
  auto late = std::make_shared<FakeWork>();
  scope.keep(RequestHandle(late));  // an ended scope cancels at once
  EXPECT_EQ(late->cancels, 1);
  bool released = false;
  scope.atEnd([&] { released = true; });
  EXPECT_TRUE(released);
  EXPECT_EQ(scope.after(10, [] {}), 0u);
}

}  // namespace
}  // namespace tr::platform
