// What an operator runs and reads: the command line of the reminder and metrics settings, the
// Prometheus text and its listener, and "tessarune-server day".
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "child_process.hpp"
#include "gameserver/day_report.hpp"
#include "gameserver/metrics.hpp"
#include "gameserver/push_service_client.hpp"
#include "gameserver/server_instance.hpp"
#include "gameserver/server_settings.hpp"
#include "gameserver/store.hpp"
#include "test_support.hpp"

namespace tr::gameserver {
namespace {

using testing::runProgram;

constexpr std::int64_t kDay = 1784073600;  // 2026-07-15

// The value of one sample line ("name{labels} value"), or -1 when it is not there.
double sample(const std::string& text, const std::string& series) {
  const auto at = text.find("\n" + series + " ");
  if (at == std::string::npos) return -1;
  return std::stod(text.substr(at + series.size() + 2));
}

TEST(OperatorSettingsTest, ReminderAndMetricsOptions) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  const std::vector<Case> cases = {
      {{"--push-url", "https://push.example/"}, true},
      {{"--push-url", "push.example"}, false},
      {{"--push-key", "secret"}, false},  // a key never goes on the command line
      {{"--reminder-time", "07:30"}, true},
      {{"--reminder-time", "24:00"}, false},
      {{"--reminder-time", "7:30"}, false},
      {{"--reminder-time", "07:30x"}, false},
      {{"--push-batch", "0"}, false},
      {{"--push-rate", "50"}, true},
      {{"--metrics-listen", "9100"}, true},
      {{"--metrics-listen", "[::1]:9100"}, true},
      {{"--metrics-listen", "host:port"}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"serve", "--db", "sqlite:/tmp/x.db"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto parsed = parseCommandLine(args);
    EXPECT_EQ(parsed.action == CommandLine::Action::kServe, c.ok) << c.args[0] << " " << c.args[1];
  }
  const auto parsed = parseCommandLine({"serve", "--db", "sqlite:/tmp/x.db", "--reminder-time", "07:30",
                                        "--metrics-listen", "[::1]:9100", "--reminder-text", "HI"});
  EXPECT_EQ(parsed.settings.reminders.localSecondOfDay, 7 * 3600 + 30 * 60);
  EXPECT_EQ(parsed.settings.reminders.text, "HI");
  EXPECT_EQ(parsed.settings.metricsHost, "::1");
  EXPECT_EQ(parsed.settings.metricsPort, 9100);
  const auto loopback = parseCommandLine({"serve", "--db", "sqlite:/tmp/x.db", "--metrics-listen", "9100"});
  EXPECT_EQ(loopback.settings.metricsHost, "127.0.0.1");
  EXPECT_EQ(parseCommandLine({"serve", "--db", "sqlite:/tmp/x.db"}).settings.metricsPort, -1);

  const auto day = parseCommandLine({"day", "2026-07-15", "--db", "sqlite:/tmp/x.db"});
  ASSERT_EQ(day.action, CommandLine::Action::kDay);
  EXPECT_EQ(day.dayId, kDay);
  EXPECT_FALSE(parseCommandLine({"day", "--db", "sqlite:/tmp/x.db"}).dayId.has_value());
  EXPECT_EQ(parseCommandLine({"day", "2026-13-01", "--db", "sqlite:/tmp/x.db"}).action,
            CommandLine::Action::kError);

  testing::TempDir dir;
  const auto keyFile = dir.path() / "key";
  std::ofstream(keyFile) << "  k3y \n";
  EXPECT_EQ(readPushApiKey(keyFile), "k3y");
  EXPECT_THROW(readPushApiKey(dir.path() / "missing"), std::runtime_error);
}

TEST(MetricsTest, PrometheusText) {
  Metrics m;
  m.add("t_requests_total", {{"script", "a\"b\\c\nd"}}, 2);
  m.add("t_requests_total", {{"script", "a\"b\\c\nd"}});
  m.gauge("t_depth").set(7);
  auto& h = m.histogram("t_seconds", {{"script", "x"}}, {0.1, 1});
  for (double v : {0.05, 0.1, 0.5, 3.0}) h.observe(v);
  const std::string text = m.render();
  EXPECT_EQ(text,
            "# TYPE t_depth gauge\n"
            "t_depth 7\n"
            "# TYPE t_requests_total counter\n"
            "t_requests_total{script=\"a\\\"b\\\\c\\nd\"} 3\n"
            "# TYPE t_seconds histogram\n"
            "t_seconds_bucket{script=\"x\",le=\"0.1\"} 2\n"
            "t_seconds_bucket{script=\"x\",le=\"1\"} 3\n"
            "t_seconds_bucket{script=\"x\",le=\"+Inf\"} 4\n"
            "t_seconds_sum{script=\"x\"} 3.65\n"
            "t_seconds_count{script=\"x\"} 4\n");
  EXPECT_THROW(m.gauge("t_requests_total"), std::logic_error);
}

TEST(MetricsTest, TheServerCountsRequestsOnItsOwnListener) {
  testing::TempDir dir;
  auto settings = defaultSettings();
  settings.databaseUrl = "sqlite:" + (dir.path() / "game.db").string();
  settings.bankPath = testing::fixtureBankPath();
  settings.port = 0;
  settings.metricsPort = 0;
  settings.clock = std::make_shared<ManualClock>(kDay + 3600);
  settings.locator = std::make_shared<testing::TableLocator>(std::map<std::string, std::string>{});
  ServerInstance server(settings);
  std::thread serving([&] { server.serve(); });
  server.waitUntilServing();
  ASSERT_GT(server.metricsPort(), 0);
  const std::string series = "tessarune_requests_total{script=\"zq_get_current\",status=\"200\"}";
  const std::string scrape = "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string beforeText = testing::rawExchange(server.metricsPort(), scrape);
  const double before = sample(beforeText, series);
  testing::Client client(server.port());
  ASSERT_TRUE(client.call("zq_get_current", "DEVICEID=m1&CURRENTID=%2D1").ok());
  ASSERT_TRUE(client.call("zq_get_current", "DEVICEID=m2&CURRENTID=%2D1").ok());
  EXPECT_EQ(client.call("zq_get_current", "DEVICEID=m3").httpStatus, 400);
  // Answered on the I/O thread, never reaching the workers: counted and timed all the same.
  const std::string checks = "tessarune_request_seconds_count{script=\"zq_check_current\"}";
  const double checksBefore = std::max(sample(beforeText, checks), 0.0);
  ASSERT_TRUE(client.call("zq_check_current", "DEVICEID=m1&CURRENTID=" + std::to_string(kDay)).ok());
  // Refused before any script saw them.
  const std::string tooLong = "tessarune_requests_refused_total{status=\"414\"}";
  const std::string unknown = "tessarune_requests_refused_total{status=\"404\"}";
  const double tooLongBefore = std::max(sample(beforeText, tooLong), 0.0);
  const double unknownBefore = std::max(sample(beforeText, unknown), 0.0);
  EXPECT_EQ(client.call("zq_get_current", "DEVICEID=" + std::string(4096, 'x')).httpStatus, 414);
  EXPECT_NE(testing::rawExchange(server.port(), "GET /nothing.php HTTP/1.0\r\n\r\n").find(" 404 "),
            std::string::npos);
  const std::string after = testing::rawExchange(server.metricsPort(), scrape);
  EXPECT_EQ(after.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
  EXPECT_EQ(sample(after, tooLong), tooLongBefore + 1);
  EXPECT_EQ(sample(after, unknown), unknownBefore + 1);
  EXPECT_EQ(sample(after, series), std::max(before, 0.0) + 2);
  EXPECT_GE(sample(after, "tessarune_requests_total{script=\"zq_get_current\",status=\"400\"}"), 1);
  EXPECT_GE(sample(after, "tessarune_request_seconds_count{script=\"zq_get_current\"}"), 3);
  EXPECT_NE(after.find("# TYPE tessarune_writer_group_size histogram"), std::string::npos);
  EXPECT_EQ(sample(after, checks), checksBefore + 1);
  EXPECT_GE(sample(after, "tessarune_open_connections"), 0);
  EXPECT_EQ(testing::rawExchange(server.metricsPort(), "GET / HTTP/1.0\r\n\r\n").rfind("HTTP/1.0 404", 0),
            0u);
  EXPECT_EQ(
      testing::rawExchange(server.metricsPort(), "POST /metrics HTTP/1.0\r\n\r\n").rfind("HTTP/1.0 405", 0),
      0u);
  server.stop();
  serving.join();
}

TEST(DayCommandTest, ShowsTheDaysPuzzleAndFigures) {
  testing::TempDir dir;
  const std::string url = "sqlite:" + (dir.path() / "game.db").string();
  {
    auto store = openStore(url);
    std::ifstream bank(testing::fixtureBankPath());
    std::string line;
    std::getline(bank, line);
    store->fixDayPuzzle(kDay, line);
    store->recordStart(kDay, "a", kDay + 10, "fr");
    store->recordStart(kDay, "b", kDay + 20, "fr");
    store->recordStart(kDay, "c", kDay + 30, "XX");
    store->recordCompletion({kDay, "a", 1, 42, "fr", kDay + 52});
    store->recordCompletion({kDay, "c", 2, 50, "XX", kDay + 80});
    store->savePushRegistration({"a", "pa", "Android", 0, 0, kDay});
  }
  const auto [status, out] =
      runProgram("day 2026-07-15 --db " + url + " --countries " + testing::fixtureCountriesPath().string());
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("day 2026-07-15 (id 1784073600)"), std::string::npos) << out;
  EXPECT_NE(out.find("puzzle: DRAGENS"), std::string::npos) << out;
  EXPECT_NE(out.find("started: 3\ncompleted: 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  DANGERS         0\n  GANDERS         1\n  GARDENS         1\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("  fr  FRANCE                      1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  XX  (unplaced)                  1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("registered devices: 1 (0 with an invalid identifier)"), std::string::npos) << out;

  const auto [emptyStatus, empty] = runProgram("day 2026-07-16 --db " + url);
  EXPECT_EQ(emptyStatus, 0);
  EXPECT_NE(empty.find("puzzle: not fixed yet"), std::string::npos) << empty;
  EXPECT_NE(empty.find("started: 0\ncompleted: 0\n"), std::string::npos) << empty;
  EXPECT_EQ(runProgram("day 2026-07-15 --db sqlite:" + (dir.path() / "none.db").string()).first, 1);
  EXPECT_EQ(runProgram("day yesterday --db " + url).first, 2);
  EXPECT_EQ(dateText(kDay), "2026-07-15");
  EXPECT_EQ(dateText(951782400), "2000-02-29");
}

TEST(PushStandinProgramTest, ServesWithTheKeyFromAFileAndStopsOnSigterm) {
  testing::TempDir dir;
  const auto keyFile = dir.path() / "key";
  std::ofstream(keyFile) << "s3cret\n";
  testing::ChildProcess standin({"push-standin", "--listen", "127.0.0.1:0", "--key-file", keyFile.string(),
                                 "--record", (dir.path() / "sent.jsonl").string()});
  ASSERT_TRUE(standin.started());
  EXPECT_EQ(standin.firstLine().rfind("push stand-in listening on http://127.0.0.1:", 0), 0u);
  httplib::Client client("127.0.0.1", standin.port());
  const std::string body = notificationsBody("T", {{"1:d", "p", "Android"}});
  auto refused = client.Post("/api/v1/notifications", body, "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  auto sent =
      client.Post("/api/v1/notifications", {{"Authorization", "Bearer s3cret"}}, body, "application/json");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, 200);
  auto stats = client.Get("/control/stats");
  ASSERT_TRUE(stats);
  EXPECT_EQ(nlohmann::json::parse(stats->body)["delivered"], 1);
  const int status = standin.signalAndWait(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace tr::gameserver
