// The tessarune-server program: its command line, and a SIGKILL in the middle of a load that must
// not lose any completion it had answered.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include "child_process.hpp"
#include "gameserver/sql.hpp"
#include "test_support.hpp"

namespace tr::gameserver {
namespace {

using testing::runProgram;

constexpr const char* kDayText = "1784073600";

// A server process on a free port (its first line names it); killed on destruction if running.
using ServerProcess = testing::ChildProcess;

std::vector<std::string> serveArgs(const std::string& databaseUrl) {
  return {"serve",
          "--listen",
          "127.0.0.1:0",
          "--db",
          databaseUrl,
          "--bank",
          testing::fixtureBankPath().string(),
          "--clock",
          "2026-07-15T12:00:00Z"};
}

std::vector<std::string> serveArgs(const testing::TempDir& dir) {
  return serveArgs("sqlite:" + (dir.path() / "game.db").string());
}

TEST(ServerProgramTest, HelpVersionAndBadArguments) {
  auto [helpStatus, help] = runProgram("--help");
  EXPECT_EQ(helpStatus, 0);
  EXPECT_NE(help.find("serve --listen HOST:PORT --db URL"), std::string::npos);
  auto [versionStatus, version] = runProgram("--version");
  EXPECT_EQ(versionStatus, 0);
  EXPECT_EQ(version.rfind("tessarune-server ", 0), 0u);
  EXPECT_EQ(runProgram("serve --listen 127.0.0.1:0").first, 2);
  EXPECT_EQ(runProgram("serve --db sqlite:/tmp/x --clock yesterday").first, 2);
  EXPECT_EQ(runProgram("serve --db sqlite:/tmp/x --clock 99999999999999999999").first, 2);
  EXPECT_EQ(runProgram("serve --listen 127.0.0.1:0 --db sqlite:/tmp/x.db --bank /nonexistent.jsonl").first,
            1);
}

TEST(ServerProgramTest, ClockSettingDecidesTheDayAndSigtermStopsCleanly) {
  testing::TempDir dir;
  ServerProcess server(serveArgs(dir));
  ASSERT_GT(server.port(), 0);
  const auto a = testing::Client(server.port()).call("zq_get_current", "DEVICEID=d&CURRENTID=%2D1");
  ASSERT_TRUE(a.ok()) << a.text;
  EXPECT_EQ(std::to_string(a.body["id"].get<std::int64_t>()), kDayText);
  const int status = server.signalAndWait(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// SIGTERM at different moments of a server's life, again and again: each must stop it, cleanly. A
// watchdog ends a server that ignores it, so a lost signal fails the test instead of hanging it.
TEST(ServerProgramTest, SigtermStopsTheServerEveryTimeWhateverItIsDoing) {
  testing::TempDir dir;
  int ignored = 0;
  for (int round = 0; round < 24; ++round) {
    ServerProcess server(serveArgs(dir));
    ASSERT_GT(server.port(), 0) << "round " << round;
    std::atomic<bool> loading{true};
    std::atomic<int> answered{0};
    std::thread load;
    switch (round % 3) {
      case 0:  // at once, right after it said where it listens
        break;
      case 1: {  // after a request or two
        testing::Client client(server.port());
        ASSERT_TRUE(
            client.call("zq_get_current", "DEVICEID=t" + std::to_string(round) + "&CURRENTID=%2D1").ok());
        break;
      }
      case 2: {  // in the middle of requests that go to the database and back
        load = std::thread([&, port = server.port()] {
          testing::Client client(port);
          for (int i = 0; loading; ++i) {
            if (!client.call("zq_get_current", "DEVICEID=l" + std::to_string(i) + "&CURRENTID=%2D1").ok())
              break;
            ++answered;
          }
        });
        while (answered < 20 && loading) std::this_thread::yield();
        break;
      }
    }
    std::mutex mutex;
    std::condition_variable stopped;
    bool done = false;
    std::thread watchdog([&, pid = server.pid()] {
      std::unique_lock lock(mutex);
      if (!stopped.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) {
        ++ignored;
        kill(pid, SIGKILL);
      }
    });
    const int status = server.signalAndWait(SIGTERM);
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    stopped.notify_all();
    watchdog.join();
    loading = false;
    if (load.joinable()) load.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ", status " << status;
  }
  EXPECT_EQ(ignored, 0);
}

class KillTest : public ::testing::TestWithParam<std::string> {};

TEST_P(KillTest, AKillDuringLoadLosesNoAnsweredCompletion) {
  if (GetParam() == "postgres" && !testing::postgresTestUrl())
    GTEST_SKIP() << "TESSARUNE_TEST_PG_URL not set";
  testing::TempDir dir;
  testing::TestDatabase database(GetParam(), dir.path());
  // The whole load comes from one address.
  auto args = serveArgs(database.url());
  args.insert(args.end(), {"--new-device-rate", "0", "--write-rate", "0"});
  ServerProcess server(args);
  ASSERT_GT(server.port(), 0);
  std::mutex mutex;
  std::set<std::string> answered;
  std::atomic<bool> stop{false};
  std::atomic<int> playing{8};
  std::vector<std::thread> players;
  for (int t = 0; t < 8; ++t) {
    players.emplace_back([&, t] {
      struct Done {
        std::atomic<int>& playing;
        ~Done() { --playing; }
      } done{playing};
      testing::Client client(server.port());
      for (int i = 0; i < 5000 && !stop; ++i) {
        const std::string device = "k" + std::to_string(t) + "-" + std::to_string(i);
        if (!client.call("zq_get_current", "DEVICEID=" + device + "&CURRENTID=%2D1").ok()) return;
        const auto r = client.call("zq_get_results", "DEVICEID=" + device + "&CURRENTID=" + kDayText +
                                                         "&SOLUTION=DANGERS&VERSION=2");
        if (!r.ok()) return;
        std::lock_guard lock(mutex);
        answered.insert(device);
      }
    });
  }
  bool loaded = false;
  while (!loaded && playing > 0) {
    {
      std::lock_guard lock(mutex);
      loaded = answered.size() >= 400;
    }
    std::this_thread::yield();
  }
  server.signalAndWait(SIGKILL);
  stop = true;
  for (auto& p : players) p.join();
  ASSERT_TRUE(loaded) << "the load ended before the kill";

  auto db =
      GetParam() == "sqlite" ? openSqlite((dir.path() / "game.db").string()) : openPostgres(database.url());
  std::set<std::string> stored;
  for (const auto& row :
       db->query("SELECT device_id FROM completions WHERE day_id = ?", {std::int64_t{1784073600}})) {
    stored.insert(cellText(row, 0));
  }
  std::size_t lost = 0;
  for (const auto& device : answered) lost += stored.count(device) == 0;
  EXPECT_EQ(lost, 0u) << "of " << answered.size() << " answered completions";
  EXPECT_GE(stored.size(), answered.size());
  // The counters agree with the rows: each commit wrote both or neither.
  auto counted =
      db->query("SELECT COALESCE(SUM(completed), 0), COALESCE(SUM(started), 0) FROM day_counts", {});
  EXPECT_EQ(static_cast<std::size_t>(cellInt(counted[0], 0)), stored.size());
  auto starts = db->query("SELECT COUNT(*) FROM starts", {});
  EXPECT_EQ(cellInt(counted[0], 1), cellInt(starts[0], 0));
}

INSTANTIATE_TEST_SUITE_P(Backends, KillTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tr::gameserver
