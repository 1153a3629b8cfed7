#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tr::app {
namespace {

ParsedCommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tessarune");
  return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, DefaultsStandInForADesktopPhone) {
  auto p = parse({});
  ASSERT_EQ(p.error, "");
  EXPECT_FALSE(p.options.headless);
  EXPECT_EQ(p.options.screenWidth, 540);
  EXPECT_EQ(p.options.screenHeight, 960);
  EXPECT_FALSE(p.options.serverUrl);
}

TEST(CommandLine, ReadsEverySetting) {
  auto p = parse({"--headless",
                  "--script",
                  "-",
                  "--clock",
                  "2026-07-14T23:30:00Z",
                  "--server",
                  "http://127.0.0.1:9000/",
                  "--data-dir",
                  "/tmp/x",
                  "--screen",
                  "1242x2688",
                  "--insets",
                  "44,0,34,0",
                  "--platform",
                  "iPhone OS",
                  "--device-id",
                  "a&b/c",
                  "--test",
                  "--probe",
                  "example.org:80",
                  "--push-api",
                  "https://push.example/",
                  "--push-record",
                  "not-subscribed"});
  ASSERT_EQ(p.error, "");
  const auto& o = p.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "-");
  EXPECT_DOUBLE_EQ(*o.clockEpochSeconds, 1784071800);
  EXPECT_EQ(o.serverUrl, "http://127.0.0.1:9000/");
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.screenWidth, 1242);
  EXPECT_EQ(o.screenHeight, 2688);
  EXPECT_EQ(o.insetTop, 44);
  EXPECT_EQ(o.insetBottom, 34);
  EXPECT_EQ(o.platform, "iPhone OS");
  EXPECT_EQ(o.deviceId, "a&b/c");
  EXPECT_TRUE(o.test);
  EXPECT_EQ(o.probeHost, "example.org");
  EXPECT_EQ(o.probePort, 80);
  EXPECT_EQ(o.pushApiUrl, "https://push.example/");
  EXPECT_EQ(o.pushRecord, "not-subscribed");
}

TEST(CommandLine, MalformedArgumentsGiveAClearError) {
  struct Case {
    std::vector<const char*> args;
    const char* errorStart;
  } cases[] = {
      {{"--bogus"}, "unknown option: --bogus"},
      {{"--screen", "640"}, "--screen: expected WxH"},
      {{"--screen", "0x960"}, "--screen: expected WxH"},
      {{"--insets", "1,2,3"}, "--insets: expected four"},
      {{"--insets", "1,2,3,-4"}, "--insets: expected four"},
      {{"--clock", "yesterday"}, "--clock: not an ISO 8601"},
      {{"--server", "ftp://x"}, "--server needs"},
      {{"--probe", "host"}, "--probe: expected HOST:PORT"},
      {{"--probe", "host:99999"}, "--probe: expected HOST:PORT"},
      {{"--push-api", "push.example"}, "--push-api needs"},
      {{"--push-record", "maybe"}, "--push-record needs"},
      {{"--script"}, "--script needs"},
  };
  for (const auto& c : cases) {
    auto p = parse(c.args);
    EXPECT_EQ(p.error.rfind(c.errorStart, 0), 0u) << c.args[0] << " gave: " << p.error;
  }
}

}  // namespace
}  // namespace tr::app
