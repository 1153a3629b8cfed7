// What an operator runs and reads: the command line of the reminder and metrics settings, the
// Prometheus text and its listener, and "tessarune-server day".
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "child_process.hpp"
#include "gameserver/day_report.hpp"
#include "gameserver/metrics.hpp"
#include "gameserver/push_service_client.hpp"
#include "gameserver/schema.hpp"
#include "gameserver/server_instance.hpp"
#include "gameserver/server_settings.hpp"
#include "gameserver/store.hpp"
#include "server_process.hpp"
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

  struct Command {
    std::vector<std::string> args;
    CommandLine::Action action;
  };
  const std::vector<Command> commands = {
      {{"migrate", "--db", "sqlite:/tmp/x.db"}, CommandLine::Action::kMigrate},
      {{"migrate", "--status", "--db", "sqlite:/tmp/x.db"}, CommandLine::Action::kMigrate},
      {{"migrate"}, CommandLine::Action::kError},
      {{"serve", "--status", "--db", "sqlite:/tmp/x.db"}, CommandLine::Action::kError},
      {{"backup", "/tmp/copy.db", "--db", "sqlite:/tmp/x.db"}, CommandLine::Action::kBackup},
      {{"backup", "--db", "sqlite:/tmp/x.db"}, CommandLine::Action::kError},
      {{"backup", "/tmp/copy.db", "--db", "postgresql://u@h/d"}, CommandLine::Action::kError},
      {{"serve", "--db", "sqlite:/tmp/x.db", "--access-log", "/tmp/a.log"}, CommandLine::Action::kServe},
      {{"serve", "--db", "sqlite:/tmp/x.db", "--access-log", ""}, CommandLine::Action::kError},
  };
  for (const auto& c : commands)
    EXPECT_EQ(parseCommandLine(c.args).action, c.action) << c.args[0] << " " << c.args[1];
  EXPECT_TRUE(parseCommandLine({"migrate", "--status", "--db", "sqlite:/tmp/x.db"}).migrateStatusOnly);
  EXPECT_FALSE(parseCommandLine({"migrate", "--db", "sqlite:/tmp/x.db"}).migrateStatusOnly);
  EXPECT_EQ(parseCommandLine({"backup", "/tmp/copy.db", "--db", "sqlite:/tmp/x.db"}).backupPath,
            "/tmp/copy.db");
  EXPECT_EQ(parseCommandLine({"serve", "--db", "sqlite:/tmp/x.db", "--access-log", "/tmp/a.log"})
                .settings.accessLogPath,
            "/tmp/a.log");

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

TEST(MetricsTest, DescribedFamiliesCarryTheirHelp) {
  Metrics m;
  m.describe("t_total", "Things done.\nOn two lines, with a \\.");
  m.counter("t_total");
  m.gauge("t_plain").set(1);
  EXPECT_EQ(m.render(),
            "# TYPE t_plain gauge\n"
            "t_plain 1\n"
            "# HELP t_total Things done.\\nOn two lines, with a \\\\.\n"
            "# TYPE t_total counter\n"
            "t_total 0\n");
  m.includeProcessFigures(true);
  const std::string withProcess = m.render();
  EXPECT_GT(sample(withProcess, "process_resident_memory_bytes"), 1e6);
  EXPECT_GT(sample(withProcess, "process_open_fds"), 2);
  EXPECT_GT(sample(withProcess, "process_max_fds"), 0);
  EXPECT_GE(sample(withProcess, "process_cpu_seconds_total"), 0);
  EXPECT_GT(sample(withProcess, "process_start_time_seconds"), 1.7e9);
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool havePromtool() { return std::system("command -v promtool >/dev/null 2>&1") == 0; }

// promtool's verdict on an exposition text: its exit status and what it said.
std::pair<int, std::string> promtoolCheck(const std::string& text, const std::filesystem::path& folder) {
  const auto input = folder / "scrape.txt";
  std::ofstream(input) << text;
  std::string out;
  FILE* pipe = popen(("promtool check metrics < '" + input.string() + "' 2>&1").c_str(), "r");
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof(buffer), pipe)) out += buffer;
  const int status = pipe ? pclose(pipe) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(MetricsTest, AFreshServerShowsEveryDocumentedSeriesAndPassesPromtool) {
  testing::TempDir dir;
  testing::ServerProcess server(
      {"serve", "--listen", "127.0.0.1:0", "--metrics-listen", "127.0.0.1:0", "--db",
       "sqlite:" + (dir.path() / "game.db").string(), "--bank", testing::fixtureBankPath().string()},
      {}, dir.path() / "err.log");
  const auto listening = server.readLine();
  const auto metricsLine = server.readLine();
  ASSERT_TRUE(listening && metricsLine) << slurp(dir.path() / "err.log");
  const int port = testing::portIn(*listening);
  const int metricsPort = testing::portIn(*metricsLine);
  ASSERT_GT(metricsPort, 0) << *metricsLine;
  const std::string scrape = "GET /metrics HTTP/1.0\r\n\r\n";
  const std::string fresh = testing::rawExchange(metricsPort, scrape);

  // Before any request: every series the README documents, at 0.
  const std::vector<std::string> atZero = {
      "tessarune_requests_total{script=\"zq_get_results\",status=\"200\"}",
      "tessarune_requests_total{script=\"zq_get_results\",status=\"503\"}",
      "tessarune_request_seconds_count{script=\"zq_get_current\"}",
      "tessarune_request_seconds_bucket{script=\"zq_add_pushID\",le=\"+Inf\"}",
      "tessarune_writer_queue_depth",
      "tessarune_db_errors_total{cause=\"request\"}",
      "tessarune_db_errors_total{cause=\"read_failed\"}",
      "tessarune_db_errors_total{cause=\"write_failed\"}",
      "tessarune_db_errors_total{cause=\"connection_lost\"}",
      "tessarune_db_errors_total{cause=\"reminders\"}",
      "tessarune_reminders_planned_total",
      "tessarune_reminders_sent_total",
      "tessarune_reminders_invalid_total",
      "tessarune_reminders_failed_total",
      "tessarune_push_request_seconds_count",
      "tessarune_reminder_plan_seconds_count",
      "tessarune_open_connections",
      "tessarune_connections_refused_total",
      "tessarune_requests_refused_total{status=\"400\"}",
      "tessarune_requests_refused_total{status=\"429\"}",
      "tessarune_requests_refused_total{status=\"431\"}",
      "tessarune_rate_limited_total{limit=\"new_devices\"}",
      "tessarune_rate_limited_total{limit=\"writes\"}",
      "tessarune_rate_limited_total{limit=\"reads\"}",
  };
  for (const auto& series : atZero) EXPECT_EQ(sample(fresh, series), 0) << series;
  // The day's puzzle is fixed through the writer at start, so its first group is there already.
  EXPECT_GE(sample(fresh, "tessarune_writer_group_size_count"), 0);
  // Every family has its HELP and TYPE, each once.
  std::set<std::string> helped, typed;
  std::istringstream lines(fresh.substr(fresh.find("\r\n\r\n") + 4));
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 8 || line[0] != '#') continue;
    const std::string name = line.substr(7, line.find(' ', 7) - 7);
    if (line.rfind("# HELP ", 0) == 0) {
      EXPECT_TRUE(helped.insert(name).second) << line;
    } else if (line.rfind("# TYPE ", 0) == 0) {
      EXPECT_TRUE(typed.insert(name).second) << line;
    }
  }
  EXPECT_EQ(helped, typed);
  EXPECT_GE(typed.size(), 20u);

  std::smatch build;
  const std::regex buildInfo(
      R"re(\ntessarune_build_info\{version="([^"]+)",commit="([0-9a-f]{7,40}|unknown)"\} 1\n)re");
  ASSERT_TRUE(std::regex_search(fresh, build, buildInfo)) << fresh;
  EXPECT_EQ(build[1], TESSARUNE_PROJECT_VERSION);
  EXPECT_GT(sample(fresh, "process_resident_memory_bytes"), 1e6);
  EXPECT_GT(sample(fresh, "process_open_fds"), 3);  // at least the two listeners and the database
  EXPECT_GE(sample(fresh, "process_cpu_seconds_total"), 0);

  // Some traffic, a refusal among it, and the text is still clean.
  testing::Client client(port);
  ASSERT_TRUE(client.call("zq_get_current", "DEVICEID=p1&CURRENTID=%2D1").ok());
  EXPECT_EQ(client.call("zq_get_current", "DEVICEID=p1").httpStatus, 400);
  EXPECT_NE(testing::rawExchange(port, "GET /nothing.php HTTP/1.0\r\n\r\n").find(" 404 "), std::string::npos);
  const std::string busy = testing::rawExchange(metricsPort, scrape);
  EXPECT_EQ(sample(busy, "tessarune_requests_refused_total{status=\"404\"}"), 1);
  EXPECT_EQ(sample(busy, "tessarune_requests_total{script=\"zq_get_current\",status=\"200\"}"), 1);
  if (!havePromtool()) {
    server.signalAndWait(SIGTERM);
    GTEST_SKIP() << "promtool is not installed (Debian's prometheus): the text was not linted";
  }
  for (const auto& text : {fresh, busy}) {
    const auto [status, verdict] = promtoolCheck(text.substr(text.find("\r\n\r\n") + 4), dir.path());
    EXPECT_EQ(status, 0) << verdict;
    EXPECT_EQ(verdict, "") << verdict;
  }
  // The check itself is not blind: a family without help is reported.
  const auto [status, verdict] = promtoolCheck("# TYPE x_total counter\nx_total 1\n", dir.path());
  EXPECT_NE(verdict.find("no help text"), std::string::npos) << status << verdict;
  server.signalAndWait(SIGTERM);
}

// A datagram socket where the server's sd_notify messages arrive, as systemd's NOTIFY_SOCKET.
class NotifySocket {
 public:
  explicit NotifySocket(const std::filesystem::path& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  }
  ~NotifySocket() { ::close(fd_); }
  // The next message, or nothing when none comes within the time-out.
  std::optional<std::string> next(int timeoutMs = 20000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) return std::nullopt;
    char buffer[1024];
    const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
    return n < 0 ? std::nullopt
                 : std::optional<std::string>(std::string(buffer, static_cast<std::size_t>(n)));
  }
  std::string env() const { return "NOTIFY_SOCKET=" + path_.string(); }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

TEST(SystemdTest, ReadinessAndStoppingAreNotifiedAndTheJournalGetsPriorities) {
  testing::TempDir dir;
  const auto journal = dir.path() / "journal.log";
  std::ofstream(journal).close();
  NotifySocket notify(dir.path() / "notify");
  // Standard output and error both go to the "journal" file, as under systemd.
  testing::ServerProcess server(
      {"serve", "--listen", "127.0.0.1:0", "--db", "sqlite:" + (dir.path() / "game.db").string(), "--bank",
       testing::fixtureBankPath().string(), "--push-url", "http://push.invalid"},
      {notify.env(), testing::journalStreamFor(journal)}, journal, journal);
  const auto ready = notify.next();
  ASSERT_TRUE(ready) << slurp(journal);
  EXPECT_NE(ready->find("READY=1"), std::string::npos) << *ready;
  EXPECT_NE(ready->find("MAINPID="), std::string::npos) << *ready;
  // Ready means serving: the address in the journal answers now.
  std::string text = slurp(journal);
  std::smatch listening;
  ASSERT_TRUE(std::regex_search(text, listening,
                                std::regex(R"(<6>tessarune-server listening on http://127.0.0.1:(\d+)/)")))
      << text;
  EXPECT_TRUE(
      testing::Client(std::stoi(listening[1])).call("zq_check_current", "DEVICEID=n&CURRENTID=1").ok());
  const int status = server.signalAndWait(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto stopping = notify.next();
  ASSERT_TRUE(stopping);
  EXPECT_NE(stopping->find("STOPPING=1"), std::string::npos) << *stopping;

  text = slurp(journal);
  EXPECT_NE(text.find("<6>tessarune-server: schema: applied migration 1 ("), std::string::npos) << text;
  EXPECT_NE(text.find("<6>tessarune-server: schema: applied migration 2 ("), std::string::npos) << text;
  EXPECT_NE(text.find("<4>tessarune-server: reminders: the push service is reached without TLS"),
            std::string::npos)
      << text;
  // Every line has its priority.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(std::regex_match(line, std::regex("<[346]>.*"))) << line;

  // An error: the database is newer than the program.
  openDatabase("sqlite:" + (dir.path() / "game.db").string())
      ->query("INSERT INTO schema_migrations (version, applied_at) VALUES (99, 0)", {});
  testing::ServerProcess refused(
      {"serve", "--listen", "127.0.0.1:0", "--db", "sqlite:" + (dir.path() / "game.db").string(), "--bank",
       testing::fixtureBankPath().string()},
      {testing::journalStreamFor(journal)}, journal, journal);
  EXPECT_EQ(refused.wait(), 1 << 8);
  EXPECT_NE(slurp(journal).find("<3>tessarune-server: the database's schema is version 99"),
            std::string::npos)
      << slurp(journal);
}

TEST(SystemdTest, NoPrioritiesWhenTheStreamIsNotTheJournals) {
  testing::TempDir dir;
  const auto other = dir.path() / "other.log";
  std::ofstream(other).close();
  const auto log = dir.path() / "plain.log";
  // The variable names another file: a redirected child of a service, say.
  testing::ServerProcess migrate({"migrate", "--db", "sqlite:" + (dir.path() / "game.db").string()},
                                 {testing::journalStreamFor(other)}, log, log);
  EXPECT_EQ(migrate.wait(), 0);
  const std::string text = slurp(log);
  EXPECT_EQ(text.rfind("tessarune-server: schema: applied migration 1 (", 0), 0u) << text;
  EXPECT_EQ(text.find('<'), std::string::npos) << text;
  // And the same command with its output as the journal's stream.
  const auto journal = dir.path() / "journal.log";
  std::ofstream(journal).close();
  testing::ServerProcess again({"migrate", "--db", "sqlite:" + (dir.path() / "second.db").string()},
                               {testing::journalStreamFor(journal)}, journal, journal);
  EXPECT_EQ(again.wait(), 0);
  EXPECT_EQ(slurp(journal).rfind("<6>tessarune-server: schema: applied migration 1 (", 0), 0u)
      << slurp(journal);
}

TEST(AccessLogTest, OneLinePerGameRequestWithoutTheQuery) {
  testing::TempDir dir;
  const auto accessLog = dir.path() / "access.log";
  testing::ServerProcess server(
      {"serve", "--listen", "127.0.0.1:0", "--db", "sqlite:" + (dir.path() / "game.db").string(), "--bank",
       testing::fixtureBankPath().string(), "--access-log", accessLog.string(), "--new-device-rate", "0",
       "--write-rate", "0"},
      {}, dir.path() / "err.log");
  const auto first = server.readLine();
  ASSERT_TRUE(first) << slurp(dir.path() / "err.log");
  testing::Client client(testing::portIn(*first));
  ASSERT_TRUE(client.call("zq_get_current", "DEVICEID=secretdevice&CURRENTID=%2D1").ok());
  ASSERT_TRUE(client.call("zq_get_current", "DEVICEID=secretdevice&CURRENTID=%2D1").ok());  // from memory
  EXPECT_EQ(client.call("zq_get_results", "DEVICEID=secretdevice").httpStatus, 400);
  ASSERT_TRUE(client.call("zq_check_current", "DEVICEID=secretdevice&CURRENTID=1").ok());
  EXPECT_EQ(server.signalAndWait(SIGTERM), 0);

  const std::string text = slurp(accessLog);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u) << text;
  const std::regex form(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 127\.0\.0\.1 (zq_\w+) (\d{3}) \d+\.\d{6})");
  const std::vector<std::pair<std::string, std::string>> expected = {{"zq_get_current", "200"},
                                                                     {"zq_get_current", "200"},
                                                                     {"zq_get_results", "400"},
                                                                     {"zq_check_current", "200"}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, form)) << lines[i];
    EXPECT_EQ(m[1], expected[i].first) << lines[i];
    EXPECT_EQ(m[2], expected[i].second) << lines[i];
  }
  EXPECT_EQ(text.find("secretdevice"), std::string::npos) << "the query reached the log";
  struct stat st {};
  ASSERT_EQ(::stat(accessLog.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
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
