#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <vector>

#include "support/temp_dir.hpp"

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
                  "https://push.example/"});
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
      {{"--script"}, "--script needs"},
      {{"--tz", "+15:00"}, "--tz: expected"},
      {{"--tz", "1:5"}, "--tz: expected"},
      {{"--tz", "EST"}, "--tz: expected"},
      {{"--tz"}, "--tz needs"},
      {{"--push-record", "maybe"}, "--push-record needs"},
  };
  for (const auto& c : cases) {
    auto p = parse(c.args);
    EXPECT_EQ(p.error.rfind(c.errorStart, 0), 0u) << c.args[0] << " gave: " << p.error;
  }
}

TEST(CommandLine, ZoneOffsetAndPushRecordStandIn) {
  const struct {
    const char* text;
    std::optional<long long> seconds;
  } offsets[] = {{"+01:00", 3600},        {"-05:00", -18000}, {"+05:30", 19800},
                 {"-03:30", -12600},      {"0", 0},           {"-5", -18000},
                 {"+14:00", 50400},       {"-12:00", -43200}, {"-12:01", std::nullopt},
                 {"+1:60", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}};
  for (const auto& o : offsets) EXPECT_EQ(parseUtcOffset(o.text), o.seconds) << o.text;

  auto p = parse({"--tz", "-05:00", "--push-record", "not-subscribed"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.utcOffsetSeconds, -18000);
  EXPECT_EQ(p.options.pushRecord, "not-subscribed");
  EXPECT_FALSE(parse({}).options.utcOffsetSeconds);
}

TEST(CommandLine, AdvertsOnOffOrFailingWithCodes) {
  using A = AppOptions::Adverts;
  EXPECT_EQ(parse({}).options.adverts, A::on);
  EXPECT_EQ(parse({"--adverts", "off"}).options.adverts, A::off);
  auto p = parse({"--adverts", "fail:1001,2000,1203"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.adverts, A::fail);
  EXPECT_EQ(p.options.advertFailCodes, (std::vector<std::string>{"1001", "2000", "1203"}));
  for (const char* bad : {"maybe", "fail:", "fail:1001,", "fail:10 01", "FAIL:1001", "on,off"}) {
    auto q = parse({"--adverts", bad});
    EXPECT_EQ(q.error.rfind("--adverts: expected on, off or fail:CODE", 0), 0u)
        << bad << " gave: " << q.error;
  }
  EXPECT_EQ(parse({"--adverts"}).error.rfind("--adverts needs", 0), 0u);
}

TEST(CommandLine, GnuStyleValuesAfterAnEqualsSign) {
  auto p = parse({"--screen=1242x2688", "--platform=iPhone OS", "--puzzle-bank=/opt/bank.jsonl",
                  "--tz=-05:00", "--server=http://127.0.0.1:9000/?a=b", "--data-dir", "/tmp/x"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.screenWidth, 1242);
  EXPECT_EQ(p.options.screenHeight, 2688);
  EXPECT_EQ(p.options.platform, "iPhone OS");
  EXPECT_EQ(p.options.puzzleBank, "/opt/bank.jsonl");
  EXPECT_EQ(p.options.utcOffsetSeconds, -18000);
  EXPECT_EQ(p.options.serverUrl, "http://127.0.0.1:9000/?a=b");  // only the first '=' splits
  EXPECT_EQ(p.options.dataDir, "/tmp/x");

  const struct {
    std::vector<const char*> args;
    const char* errorStart;
  } bad[] = {
      {{"--help=yes"}, "--help takes no value"},   {{"--headless=1"}, "--headless takes no value"},
      {{"--screen="}, "--screen: expected WxH"},   {{"--data-dir="}, "--data-dir needs"},
      {{"--puzzle-bank="}, "--puzzle-bank needs"}, {{"--puzzle-bank"}, "--puzzle-bank needs"},
      {{"--bogus=1"}, "unknown option: --bogus"},
  };
  for (const auto& c : bad) {
    auto q = parse(c.args);
    EXPECT_EQ(q.error.rfind(c.errorStart, 0), 0u) << c.args[0] << " gave: " << q.error;
  }
  // An equals sign in a value of the two-word form is the value's own.
  EXPECT_EQ(parse({"--device-id", "a=b"}).options.deviceId, "a=b");
}

TEST(CommandLine, VersionNamesTheReleaseAndTheCommit) {
  EXPECT_TRUE(std::regex_match(
      versionText(), std::regex(R"(Tessarune 1\.0 \(release, commit ([0-9a-f]{7,}(-modified)?|unknown)\))")))
      << versionText();
}

// Every option and key in --help is in the man page, so the two cannot drift apart.
TEST(CommandLine, TheManPageDescribesEveryOptionAndKey) {
  const std::string man = testing::readAll(std::string(TESSARUNE_SOURCE_DIR) + "/packaging/tessarune.6");
  ASSERT_FALSE(man.empty());
  const std::string usage = usageText();
  std::set<std::string> options;
  const std::regex option(R"(--[a-z][a-z-]*)");
  for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it)
    options.insert(it->str());
  EXPECT_GT(options.size(), 20u);
  for (std::string o : options) {
    if (o == "--opt") continue;
    std::string roff;
    for (char c : o) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    // An option's own entry: ".B \-\-help", ".BI \-\-script " FILE"" or ".BR \-\-share ...".
    bool described = false;
    for (const char* macro : {".B ", ".BI ", ".BR "})
      for (char after : {'\n', ' '})
        described = described || man.find("\n" + std::string(macro) + roff + after) != std::string::npos;
    EXPECT_TRUE(described) << o << " has no entry in the man page";
  }
  for (const char* key : {"Ctrl+H", "Ctrl+M", "Escape", "F11", "Alt+Enter", "Backspace"}) {
    EXPECT_NE(usage.find(key), std::string::npos) << key << " is not in --help";
    EXPECT_NE(man.find(key), std::string::npos) << key << " is not in the man page";
  }
}

}  // namespace
}  // namespace tr::app
