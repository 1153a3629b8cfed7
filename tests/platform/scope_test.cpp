// A Scope over a real headless Runtime: whatever a visit started stops when the scope ends.
#include "platform/scope.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "headless_options.hpp"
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
    rt = makeHeadlessRuntime(testing::headlessOptions(dir));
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

TEST_F(ScopeTest, EndingCancelsOnlyItsOwnTransitions) {
  auto box = rt->stage().add<RectShape>(4, 4);
  Scope mine(*rt), theirs(*rt);
  bool theirsDone = false, directDone = false;
  mine.to(box, {.x = 50}, {.timeMs = 1000});
  theirs.to(box, {.y = 30}, {.timeMs = 1000, .onComplete = [&] { theirsDone = true; }});
  rt->transitions().to(box, {.alpha = 0.5}, {.timeMs = 1000, .onComplete = [&] { directDone = true; }});
  rt->advance(500);
  mine.end();
  EXPECT_EQ(rt->transitions().running(), 2u);
  rt->advance(600);
  EXPECT_TRUE(theirsDone);
  EXPECT_TRUE(directDone);
  EXPECT_DOUBLE_EQ(box->y, 30);
  EXPECT_DOUBLE_EQ(box->alpha, 0.5);
  EXPECT_LT(box->x, 50);  // stopped half way
}

TEST_F(ScopeTest, AChildEndsWithItsParentOrOnItsOwn) {
  auto box = rt->stage().add<RectShape>(4, 4);
  std::vector<std::string> ran;
  auto parent = std::make_unique<Scope>(*rt);
  parent->after(100, [&] { ran.push_back("parent timer"); });
  parent->atEnd([&] { ran.push_back("parent release"); });
  {
    Scope early(*parent);  // ended on its own, before the parent
    early.after(50, [&] { ran.push_back("early timer"); });
    early.atEnd([&] { ran.push_back("early release"); });
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"early release"}));
  auto child = std::make_unique<Scope>(*parent);
  child->after(
      100, [&] { ran.push_back("child timer"); }, 0);
  child->to(box, {.x = 50}, {.timeMs = 1000});
  child->atEnd([&] { ran.push_back("child release"); });
  Scope grandchild(*child);
  grandchild.atEnd([&] { ran.push_back("grandchild release"); });
  rt->advance(150);
  EXPECT_EQ(ran, (std::vector<std::string>{"early release", "parent timer", "child timer"}));
  ran.clear();

  parent->end();
  // The children first, each before its own parent's releases.
  EXPECT_EQ(ran, (std::vector<std::string>{"grandchild release", "child release", "parent release"}));
  EXPECT_TRUE(child->ended());
  EXPECT_TRUE(grandchild.ended());
  EXPECT_EQ(rt->timers().pending(), 0u);
  EXPECT_EQ(rt->transitions().running(), 0u);
  // A child made under an ended parent is ended from the start; the parent may go before its
  // children.
  Scope late(*parent);
  EXPECT_TRUE(late.ended());
  EXPECT_EQ(late.after(10, [&] { ran.push_back("late timer"); }), 0u);
  parent.reset();
  child.reset();
  rt->advance(1000);
  EXPECT_EQ(ran.size(), 3u);
}

TEST(PendingWorkTest, ADetachedRequestStillInFlightWhenTheClientGoesIsDroppedQuietly) {
  // A listener that never answers keeps the request in flight.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x";

  Clock clock = Clock::makeVirtual(1'700'000'000);
  Timers timers(clock);
  auto http = makeHttp();
  bool called = false;
  {
    auto work = std::make_shared<PendingWork>(*http, timers);
    work->request("POST", url, 10000, [&](const HttpResult&) { called = true; });
    RequestHandle(work).detach();  // the push registration's way: it outlives its screen
  }
  for (int i = 0; i < 5; ++i) http->poll();
  http.reset();  // the client's end drops the completion, and with it the last hold on the work
  EXPECT_FALSE(called);
  ::close(listener);
}

}  // namespace
}  // namespace tr::platform
