/*
 * Checks how the listener registries AppEvents, FrameListeners, SystemEvents and KeyEvents deliver
 * to their callbacks. Each test registers lambdas that append to a local vector, posts or runs
 * something, and compares the vector, so both the order and the number of calls are pinned down.
 * Much of it concerns listeners that add or remove listeners while a delivery is under way.
 */
#include "platform/events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tr::platform {
namespace {

TEST(AppEventsTest, DeliversByNameInSubscriptionOrderWithFields) {
  AppEvents events;
  std::vector<std::string> log;
  events.listen("tick", [&](const AppEvent& e) { log.push_back("1:" + e.fields.value("n", std::string())); });
  events.listen("other", [&](const AppEvent&) { log.push_back("other"); });
  events.listen("tick", [&](const AppEvent&) { log.push_back("2"); });
  events.post({"tick", {{"n", "x"}}});
  EXPECT_EQ(log, (std::vector<std::string>{"1:x", "2"}));
  EXPECT_EQ(events.listenerCount("tick"), 2u);
  EXPECT_EQ(events.listenerCount("none"), 0u);
}

TEST(AppEventsTest, ChangesDuringDeliveryAndIgnore) {
  AppEvents events;
  std::vector<std::string> log;
  // Both ids are captured by reference, so the handler sees the values assigned after it was
  // registered. They must be declared before the lambdas and outlive the posts.
  ListenerId second = 0, self = 0;
  self = events.listen("e", [&](const AppEvent&) {
    log.push_back("first");
    events.ignore("e", self);    // removes itself while running
    events.ignore("e", second);  // the next one is not called any more
    events.listen("e", [&](const AppEvent&) { log.push_back("added"); });
  });
  second = events.listen("e", [&](const AppEvent&) { log.push_back("second"); });
  events.post({"e"});
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  // The listener added during the first post was left out of that delivery and runs for the first
  // time here. The other two are gone, so the log gains just "added".
  events.post({"e"});
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
  EXPECT_FALSE(events.ignore("e", self));
  EXPECT_FALSE(events.ignore("nope", 1));
}

TEST(FrameListenersTest, RemoveFromInsideAFrame) {
  FrameListeners frames;
  std::vector<double> seen;
  ListenerId id = 0;
  id = frames.add([&](double now) {
    seen.push_back(now);
    // At 2 the listener removes itself from within its own call, so run(3.0) finds nobody and 3 is
    // never recorded.
    if (now >= 2) frames.remove(id);
  });
  for (double t : {1.0, 2.0, 3.0}) frames.run(t);
  EXPECT_EQ(seen, (std::vector<double>{1, 2}));
  EXPECT_EQ(frames.count(), 0u);
}

// A listener's own state (a mutable lambda's count) lasts from one call to the next, for every
// kind of listener.
TEST(ListenersTest, AListenerKeepsItsOwnStateBetweenCalls) {
  std::vector<int> seen;
  // Each call of counting() makes a separate closure with its own n starting at 0, while all of
  // them write to the same seen. The generic parameter pack lets one lambda fit every listener
  // signature.
  auto counting = [&seen] { return [&seen, n = 0](auto&&...) mutable { seen.push_back(++n); }; };
  AppEvents events;
  events.listen("e", counting());
  FrameListeners frames;
  frames.add(counting());
  SystemEvents system;
  system.listen(counting());
  KeyEvents keys;
  keys.listen(counting());
  for (int i = 0; i < 2; ++i) {
    events.post({"e"});
    frames.run(i);
    system.post(SystemEventType::applicationSuspend);
    keys.post("A");
  }
  // The first round gives four 1s and the second four 2s. A registry that ran a fresh copy of the
  // callback each time would give 1 again.
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2}));
}

TEST(KeyEventsTest, EachListenerInTurnAndNoneIgnoredMeanwhile) {
  KeyEvents keys;
  std::vector<std::string> heard;
  ListenerId second = 0;
  keys.listen([&](const std::string& k) {
    heard.push_back("1" + k);
    keys.ignore(second);  // the game scene going while the key is delivered
  });
  second = keys.listen([&](const std::string& k) { heard.push_back("2" + k); });
  keys.listen([&](const std::string& k) { heard.push_back("3" + k); });
  keys.post("A");
  // Removing the second listener in mid-delivery must not make the third one be skipped.
  EXPECT_EQ(heard, (std::vector<std::string>{"1A", "3A"}));
}

TEST(SystemEventsTest, SuspendAndResumeReachListeners) {
  SystemEvents system;
  std::vector<SystemEventType> seen;
  const ListenerId id = system.listen([&](SystemEventType t) { seen.push_back(t); });
  system.post(SystemEventType::applicationSuspend);
  system.post(SystemEventType::applicationResume);
  EXPECT_TRUE(system.ignore(id));
  // Posted after the listener was removed, so it must not show up in seen.
  system.post(SystemEventType::applicationExit);
  EXPECT_EQ(seen, (std::vector<SystemEventType>{SystemEventType::applicationSuspend,
                                                SystemEventType::applicationResume}));
}

}  // namespace
}  // namespace tr::platform
