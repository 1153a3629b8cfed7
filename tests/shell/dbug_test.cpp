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

TEST(Dbug, PrintsMillisecondsLabelAndMessage) {
  Captured c(true);
  c.clock.advanceMs(1234.5);
  c.dbug.wwprint("hello", Channel::scroll);
  c.clock.advanceMs(0.5);
  c.dbug.wwprint("plain");
  c.dbug.wwprint("pushed", Channel::pid);
  EXPECT_EQ(c.lines, (std::vector<std::string>{"1234.5, scroller: hello", "1235, GENERIC: plain",
                                               "1235, pushID: pushed"}));
}

TEST(Dbug, DisabledChannelAndTestOffPrintNothing) {
  Captured on(true);
  on.dbug.wwprint("image made", Channel::gsi);
  EXPECT_TRUE(on.lines.empty());
  EXPECT_FALSE(on.dbug.enabled(Channel::gsi));

  Captured off(false);
  for (int i = 0; i < kChannelCount; ++i) off.dbug.wwprint("x", static_cast<Channel>(i));
  off.dbug.wwprint("x");
  EXPECT_TRUE(off.lines.empty());
}

TEST(Dbug, TwentyChannelsWithTheirLabels) {
  std::set<std::string_view> keys;
  int enabled = 0;
  for (int i = 0; i < kChannelCount; ++i) {
    const ChannelInfo& info = channelInfo(static_cast<Channel>(i));
    keys.insert(info.key);
    enabled += info.enabled;
  }
  EXPECT_EQ(keys.size(), 20u);
  EXPECT_EQ(enabled, 19);  // all but gsi
  EXPECT_EQ(channelInfo(Channel::top).label, "T");
  EXPECT_EQ(channelInfo(Channel::gsi).label, "GraphicSheetInterface");
  EXPECT_EQ(channelInfo(Channel::zq_yes).label, "Yesterday");
  EXPECT_EQ(channelInfo(Channel::tcp).label, "TCP");
  EXPECT_EQ(channelInfo(Channel::zq_result).key, "zq_result");
}

}  // namespace
}  // namespace tr::shell
