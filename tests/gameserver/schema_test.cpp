// The schema's migrations as an operator meets them: one log line each, `migrate --status`, and a
// database stamped by a newer program refused rather than written to.
#include "gameserver/schema.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "child_process.hpp"
#include "gameserver/sql.hpp"
#include "gameserver/store.hpp"
#include "test_support.hpp"

namespace tr::gameserver {
namespace {

class SchemaTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres" && !testing::postgresTestUrl())
      GTEST_SKIP() << "TESSARUNE_TEST_PG_URL not set";
    database_ = std::make_unique<testing::TestDatabase>(GetParam(), dir_.path());
  }
  testing::TempDir dir_;
  std::unique_ptr<testing::TestDatabase> database_;
};

TEST_P(SchemaTest, EachMigrationIsLoggedOnceAndTheStatusShowsIt) {
  auto connection = openDatabase(database_->url());
  const auto fresh = schemaStatus(*connection);
  ASSERT_EQ(fresh.size(), static_cast<std::size_t>(latestSchemaVersion()));
  for (const auto& state : fresh) EXPECT_FALSE(state.appliedAtEpochSeconds) << state.version;
  const std::string freshText = schemaStatusText(fresh);
  EXPECT_EQ(freshText.rfind("schema version 0 (this program knows up to 3)\n", 0), 0u) << freshText;
  EXPECT_NE(freshText.find("3 pending"), std::string::npos) << freshText;

  std::vector<std::string> lines;
  const auto applied = migrate(*connection, [&](const std::string& line) { lines.push_back(line); });
  ASSERT_EQ(applied.size(), 3u);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("tessarune-server: schema: applied migration 1 (", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("tessarune-server: schema: applied migration 2 (reminders", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("tessarune-server: schema: applied migration 3 (reminders", 0), 0u) << lines[2];
  EXPECT_EQ(currentSchemaVersion(*connection), 3);

  // A second start finds nothing to do and says nothing.
  lines.clear();
  EXPECT_TRUE(migrate(*connection, [&](const std::string& line) { lines.push_back(line); }).empty());
  EXPECT_TRUE(lines.empty());
  const auto done = schemaStatus(*connection);
  for (const auto& state : done) EXPECT_TRUE(state.appliedAtEpochSeconds) << state.version;
  const std::string doneText = schemaStatusText(done);
  EXPECT_NE(doneText.find("schema version 3 (this program knows up to 3)"), std::string::npos) << doneText;
  EXPECT_NE(doneText.find("up to date"), std::string::npos) << doneText;
  EXPECT_EQ(doneText.find("pending"), std::string::npos) << doneText;
}

TEST_P(SchemaTest, ANewerSchemaIsRefusedAndLeftAsItWas) {
  {
    auto store = openStore(database_->url());
    store->fixDayPuzzle(1784073600, "{\"anagram\":\"DRAGENS\"}");
  }
  auto connection = openDatabase(database_->url());
  const int newer = latestSchemaVersion() + 1;
  connection->query("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)",
                    {static_cast<std::int64_t>(newer), std::int64_t{1784073600}});
  try {
    migrate(*connection);
    ADD_FAILURE() << "a newer schema was migrated";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("schema is version 4, newer than this program's 3"),
              std::string::npos)
        << e.what();
  }
  EXPECT_THROW(openStore(database_->url()), StoreError);
  // Nothing was written: the stamp and the day are as they were.
  EXPECT_EQ(currentSchemaVersion(*connection), newer);
  EXPECT_EQ(connection->query("SELECT COUNT(*) FROM days", {})[0][0], "1");
  const auto states = schemaStatus(*connection);
  ASSERT_FALSE(states.empty());
  EXPECT_FALSE(states.back().known);
  EXPECT_EQ(states.back().version, newer);
  EXPECT_NE(schemaStatusText(states).find("newer than this program: it refuses to serve this database"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

TEST(MigrateCommandTest, StatusAppliesNothingAndMigrateApplies) {
  testing::TempDir dir;
  const std::string url = "sqlite:" + (dir.path() / "game.db").string();
  using testing::runProgram;
  EXPECT_EQ(runProgram("migrate --status --db " + url).first, 1);  // no file: nothing created
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "game.db"));
  const auto [status, out] = runProgram("migrate --db " + url);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("applied migration 1 ("), std::string::npos) << out;
  EXPECT_NE(out.find("applied migration 2 ("), std::string::npos) << out;
  EXPECT_NE(out.find("applied migration 3 ("), std::string::npos) << out;
  const auto [again, againOut] = runProgram("migrate --db " + url);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(againOut, "schema version 3: up to date\n");
  const auto [shown, shownOut] = runProgram("migrate --status --db " + url);
  EXPECT_EQ(shown, 0);
  EXPECT_NE(shownOut.find("    1  applied 20"), std::string::npos) << shownOut;
  EXPECT_NE(shownOut.find("up to date"), std::string::npos) << shownOut;

  // Stamped by a newer program: the status says so and fails, and serve refuses to start.
  openDatabase(url)->query("INSERT INTO schema_migrations (version, applied_at) VALUES (9, 0)", {});
  const auto [newer, newerOut] = runProgram("migrate --status --db " + url);
  EXPECT_EQ(newer, 1);
  EXPECT_NE(newerOut.find("    9  unknown to this program"), std::string::npos) << newerOut;
  const auto [serve, serveOut] =
      runProgram("serve --listen 127.0.0.1:0 --db " + url + " --bank " + testing::fixtureBankPath().string());
  EXPECT_EQ(serve, 1);
  EXPECT_NE(
      serveOut.find("tessarune-server: the database's schema is version 9, newer than this program's 3"),
      std::string::npos)
      << serveOut;
}

}  // namespace
}  // namespace tr::gameserver
