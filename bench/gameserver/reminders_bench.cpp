// One day's reminders for many registered devices (a million by default), planned and sent to the
// stand-in push service on 127.0.0.1 by one sender whose clock steps through the day a minute at a
// time, as a running server's would. Prints the planning time (per claim statement and per reminder
// claimed), the send rate and how much the database grew.
//   reminders_bench [sqlite|postgresql://...] [DEVICES]
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gameserver/metrics.hpp"
#include "gameserver/push_standin.hpp"
#include "gameserver/reminders.hpp"
#include "gameserver/sql.hpp"
#include "gameserver/store.hpp"

using namespace tr::gameserver;

namespace {

constexpr std::int64_t kDay = 1784073600;  // 2026-07-15

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::int64_t databaseBytes(SqlConnection& c, const std::string& url) {
  if (c.dialect() == SqlDialect::kPostgres) {
    return cellInt(c.query("SELECT pg_database_size(current_database())", {})[0], 0);
  }
  c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  std::error_code ec;
  const auto size = std::filesystem::file_size(url.substr(7), ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string backend = argc > 1 ? argv[1] : "sqlite";
  const std::int64_t devices = argc > 2 ? std::stoll(argv[2]) : 1000000;
  std::string url = backend;
  std::filesystem::path folder;
  if (backend == "sqlite") {
    folder = std::filesystem::temp_directory_path() / ("tr-reminders-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    url = "sqlite:" + (folder / "game.db").string();
  }
  auto store = openStore(url);  // the schema
  auto c = url.rfind("sqlite:", 0) == 0 ? openSqlite(url.substr(7)) : openPostgres(url);

  // Registrations spread over every quarter-hour offset from -12 h to +14 h and every minute; one
  // device in ten has already started today's puzzle when its reminder comes.
  auto t0 = std::chrono::steady_clock::now();
  const std::string series =
      "WITH RECURSIVE g(n) AS (SELECT CAST(1 AS BIGINT) UNION ALL SELECT n + 1 FROM g WHERE n < " +
      std::to_string(devices) + ")";
  inTransaction(*c, [&] {
    c->exec(series +
            " INSERT INTO push_registrations (device_id, push_id, platform, tz_offset_seconds, minutes,"
            " updated_at, due_second) SELECT 'device-' || n, 'push-' || n, 'Android',"
            " ((n * 7919) % 105) * 900 - 43200, (n * 31) % 60, 0,"
            " (((n * 31) % 60) * 60 - (((n * 7919) % 105) * 900 - 43200) + 86400 * 2) % 86400 FROM g");
    c->exec(series + " INSERT INTO starts (day_id, device_id, started_at, country) SELECT " +
            std::to_string(kDay) + ", 'device-' || n, " + std::to_string(kDay) +
            ", 'XX' FROM g WHERE n % 10 = 0");
  });
  if (c->dialect() == SqlDialect::kPostgres) c->exec("ANALYZE");
  std::printf("%s: %lld registered devices written in %.1f s\n", backend.c_str(),
              static_cast<long long>(devices), seconds(std::chrono::steady_clock::now() - t0));
  const std::int64_t before = databaseBytes(*c, url);

  PushStandin standin({"127.0.0.1", 0, "bench", std::nullopt});
  for (std::int64_t n = 1; n <= devices; n += 100) standin.markInvalid("push-" + std::to_string(n));

  ReminderSettings settings;
  settings.pushUrl = standin.baseUrl();
  settings.apiKey = "bench";
  settings.ratePerSecond = 1000000;
  ManualClock clock(kDay);
  ReminderSender sender(url, clock, settings);
  auto& plan = metrics().histogram("tessarune_reminder_plan_seconds");

  ReminderRound total;
  double worstTick = 0, worstPlan = 0, planSum = 0;
  std::uint64_t planCount = 0;
  t0 = std::chrono::steady_clock::now();
  for (std::int64_t minute = 0; minute < 24 * 60; ++minute) {
    clock.set(kDay + minute * 60 + 59);
    const double sumBefore = plan.sum();
    const auto countBefore = plan.count();
    const auto tick = std::chrono::steady_clock::now();
    const auto round = sender.runOnce();
    worstTick = std::max(worstTick, seconds(std::chrono::steady_clock::now() - tick));
    const double planned = plan.sum() - sumBefore;
    const auto statements = plan.count() - countBefore;
    worstPlan = std::max(worstPlan, statements ? planned / static_cast<double>(statements) : 0);
    planSum += planned;
    planCount += statements;
    total.planned += round.planned;
    total.sent += round.sent;
    total.invalid += round.invalid;
    total.failed += round.failed + round.givenUp;
  }
  const double wall = seconds(std::chrono::steady_clock::now() - t0);
  const std::int64_t after = databaseBytes(*c, url);

  std::printf("day of 1440 one-minute rounds: %d claimed, %d sent, %d invalid, %d failed, in %.1f s\n",
              total.planned, total.sent, total.invalid, total.failed, wall);
  std::printf("send rate: %.0f reminders/s (batches of %d to the stand-in)\n",
              static_cast<double>(total.sent + total.invalid) / wall, settings.batchSize);
  std::printf(
      "planning (claim) statement: %llu runs, %.2f ms mean, %.2f ms worst mean in a round, %.1f s in all\n",
      static_cast<unsigned long long>(planCount), planCount ? planSum * 1000 / planCount : 0.0,
      worstPlan * 1000, planSum);
  // The figure that must not grow with the devices: planning time per reminder claimed.
  std::printf("planning per claim: %.1f us\n", total.planned ? planSum * 1e6 / total.planned : 0.0);
  const auto& push = metrics().histogram("tessarune_push_request_seconds");
  std::printf("push requests: %llu, %.2f ms mean, %.1f s in all\n",
              static_cast<unsigned long long>(push.count()),
              push.count() ? push.sum() * 1000 / static_cast<double>(push.count()) : 0.0, push.sum());
  std::printf("slowest round: %.2f s\n", worstTick);
  std::printf("stand-in: %zu requests, %zu messages, %zu repeats, %zu delivered\n", standin.requests(),
              standin.messagesReceived(), standin.repeats(), standin.delivered().size());
  std::printf("database: %.1f MB before, %.1f MB after: %.0f bytes per claim\n", before / 1e6, after / 1e6,
              total.planned ? static_cast<double>(after - before) / total.planned : 0.0);
  if (!folder.empty()) std::filesystem::remove_all(folder);
  return 0;
}
