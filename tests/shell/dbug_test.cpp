#include "shell/dbug.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/clock.hpp"

namespace tr::shell {
namespace {

struct Captured {
  Dbug dbug;
  std::vector<std::string> lines;
  platform::Clock clock = platform::Clock::makeVirtual(1'700'000'000);

  explicit Captured(bool test) {
    dbug.test = test;
    dbug.clock = &clock;
    dbug.sink = [this](const std::string& line) { lines.push_back(line); };
  }
};

std::string label(Channel c) { return std::string(channelInfo(c).label); }

TEST(Dbug, PrintsMillisecondsLabelAndMessage) {
  Captured c(true);
  c.clock.advanceMs(1234.5);
  c.dbug.wwprint("hello", Channel::scroll);
  c.clock.advanceMs(0.5);
  c.dbug.wwprint("plain");
  c.dbug.wwprint("pushed", Channel::pid);
  EXPECT_EQ(c.lines,
            (std::vector<std::string>{"1234.5, " + label(Channel::scroll) + ": hello", "1235, GENERIC: plain",
                                      "1235, " + label(Channel::pid) + ": pushed"}));
}

// Whatever the table says: an enabled channel prints under its own label, a disabled one nothing.
TEST(Dbug, EveryChannelPrintsUnderItsLabelExactlyWhenEnabled) {
  Captured c(true);
  std::set<std::string_view> keys;
  for (int i = 0; i < kChannelCount; ++i) {
    const auto channel = static_cast<Channel>(i);
    const ChannelInfo& info = channelInfo(channel);
    SCOPED_TRACE(std::string(info.key));
    EXPECT_FALSE(info.key.empty());
    EXPECT_FALSE(info.label.empty());
    keys.insert(info.key);
    EXPECT_EQ(c.dbug.enabled(channel), info.enabled);
    c.lines.clear();
    c.dbug.wwprint("message", channel);
    if (info.enabled) {
      EXPECT_EQ(c.lines, std::vector<std::string>{"0, " + label(channel) + ": message"});
    } else {
      EXPECT_TRUE(c.lines.empty());
    }
  }
  EXPECT_EQ(keys.size(), static_cast<std::size_t>(kChannelCount));  // no key twice
}

TEST(Dbug, TestOffPrintsNothing) {
  Captured off(false);
  for (int i = 0; i < kChannelCount; ++i) off.dbug.wwprint("x", static_cast<Channel>(i));
  off.dbug.wwprint("x");
  EXPECT_TRUE(off.lines.empty());
}

}  // namespace
}  // namespace tr::shell
