// `tessarune-server backup`: a copy taken while completions keep arriving is whole (integrity
// check), consistent (rows and counters agree) and holds at least every answered completion from
// before it started; it is created 0600 and never replaces a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "child_process.hpp"
#include "gameserver/schema.hpp"
#include "gameserver/server_instance.hpp"
#include "gameserver/sql.hpp"
#include "test_support.hpp"

namespace tr::gameserver {
namespace {

constexpr std::int64_t kDay = 1784073600;  // 2026-07-15

std::int64_t number(SqlConnection& c, const std::string& sql) { return cellInt(c.query(sql, {})[0], 0); }

TEST(BackupTest, AConsistentCopyUnderWriteLoad) {
  testing::TempDir dir;
  const auto dbPath = dir.path() / "game.db";
  auto settings = defaultSettings();
  settings.databaseUrl = "sqlite:" + dbPath.string();
  settings.bankPath = testing::fixtureBankPath();
  settings.port = 0;
  settings.newDevicesPerMinute = 0;
  settings.writesPerMinute = 0;
  settings.clock = std::make_shared<ManualClock>(kDay + 3600);
  settings.locator = std::make_shared<testing::TableLocator>(std::map<std::string, std::string>{});
  ServerInstance server(settings);
  std::thread serving([&] { server.serve(); });
  server.waitUntilServing();

  // Four clients each start and complete devices of their own until told to stop (bounded).
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0};
  std::atomic<int> finished{0};  // clients that gave up or ran out, so the wait below always ends
  std::vector<std::thread> clients;
  for (int t = 0; t < 4; ++t) {
    clients.emplace_back([&, t] {
      testing::Client client(server.port());
      for (int i = 0; i < 5000 && !stop; ++i) {
        const std::string device = "b" + std::to_string(t) + "x" + std::to_string(i);
        if (!client.call("zq_get_current", "DEVICEID=" + device + "&CURRENTID=%2D1").ok()) break;
        const auto r =
            client.call("zq_get_results", "DEVICEID=" + device + "&CURRENTID=" + std::to_string(kDay) +
                                              "&SOLUTION=DANGERS&VERSION=2");
        if (r.ok()) ++answered;
      }
      ++finished;
    });
  }
  while (answered < 300 && finished < 4) std::this_thread::yield();
  const int answeredBefore = answered;
  const auto copy = dir.path() / "copy.db";
  const auto [status, out] = testing::runProgram("backup " + copy.string() + " --db " + settings.databaseUrl);
  const int writtenDuring = answered - answeredBefore;
  stop = true;
  for (auto& c : clients) c.join();
  server.stop();
  serving.join();

  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("integrity ok"), std::string::npos) << out;
  EXPECT_GT(writtenDuring, 0) << "no completion was answered while the copy was made";
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // One file: no log or partial copy beside it.
  EXPECT_FALSE(std::filesystem::exists(copy.string() + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(copy.string() + ".partial"));

  auto c = openSqlite(copy.string());
  EXPECT_EQ(cellText(c->query("PRAGMA integrity_check", {})[0], 0), "ok");
  const std::int64_t completions = number(*c, "SELECT COUNT(*) FROM completions");
  const std::int64_t starts = number(*c, "SELECT COUNT(*) FROM starts");
  // Rows and counters are written in one transaction: a copy from one moment has them agree.
  EXPECT_EQ(number(*c, "SELECT COALESCE(SUM(completed), 0) FROM day_counts"), completions);
  EXPECT_EQ(number(*c, "SELECT COALESCE(SUM(started), 0) FROM day_counts"), starts);
  EXPECT_EQ(number(*c, "SELECT COALESCE(SUM(n), 0) FROM word_counts"), completions);
  EXPECT_EQ(number(*c, "SELECT COALESCE(SUM(n), 0) FROM step_counts"), completions);
  // Every completion answered before the copy began is in it; the ones after it are not all there.
  EXPECT_GE(completions, answeredBefore);
  EXPECT_LE(completions, answered.load());
  EXPECT_GE(starts, completions);
  EXPECT_EQ(number(*c, "SELECT MAX(version) FROM schema_migrations"), latestSchemaVersion());
}

TEST(BackupTest, RefusesWhatItCannotDoSafely) {
  testing::TempDir dir;
  const std::string url = "sqlite:" + (dir.path() / "game.db").string();
  using testing::runProgram;
  ASSERT_EQ(runProgram("migrate --db " + url).first, 0);

  // An existing file is never replaced.
  const auto existing = dir.path() / "existing.db";
  std::ofstream(existing) << "keep me";
  const auto [exists, existsOut] = runProgram("backup " + existing.string() + " --db " + url);
  EXPECT_EQ(exists, 1);
  EXPECT_NE(existsOut.find("exists already; a backup never overwrites a file"), std::string::npos)
      << existsOut;
  std::ifstream kept(existing);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep me");

  // No database: nothing is created at either end.
  const auto [missing, missingOut] = runProgram("backup " + (dir.path() / "c1.db").string() +
                                                " --db sqlite:" + (dir.path() / "none.db").string());
  EXPECT_EQ(missing, 1);
  EXPECT_NE(missingOut.find("no database at"), std::string::npos) << missingOut;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.db"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "c1.db"));

  // PostgreSQL has its own tool.
  const auto [pg, pgOut] =
      runProgram("backup " + (dir.path() / "c2.db").string() + " --db postgresql://x@/y");
  EXPECT_EQ(pg, 2);
  EXPECT_NE(pgOut.find("for PostgreSQL use pg_dump"), std::string::npos) << pgOut;

  // 0600 whatever the umask.
  const auto open = dir.path() / "open.db";
  const mode_t umaskBefore = ::umask(0);
  const auto [umasked, umaskedOut] = testing::runProgram("backup " + open.string() + " --db " + url);
  ::umask(umaskBefore);
  ASSERT_EQ(umasked, 0) << umaskedOut;
  struct stat st {};
  ASSERT_EQ(::stat(open.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace tr::gameserver
