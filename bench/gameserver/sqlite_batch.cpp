// SQLite alone writing what a completion writes (its row and its four counters, then the day's
// figures read back once per transaction) in transactions of BATCH rows, on a fresh file with the
// server's schema and settings: the reference rate for the server's completions.
//   sqlite_batch FOLDER [SECONDS=10] [BATCH=64] [full|normal] [each|grouped]
// `grouped` bumps the counters once per transaction by what it holds, as the server's writer does;
// `each` (the default) bumps them for every row.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "gameserver/schema.hpp"
#include "gameserver/sql.hpp"
#include "gameserver/sql_store.hpp"
#include "gameserver/store.hpp"

using namespace tr::gameserver;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sqlite_batch FOLDER [SECONDS] [BATCH] [full|normal]\n");
    return 2;
  }
  const std::filesystem::path path = std::filesystem::path(argv[1]) / "batch.db";
  const double seconds = argc > 2 ? std::stod(argv[2]) : 10;
  const int batch = argc > 3 ? std::stoi(argv[3]) : 64;
  const std::string sync = argc > 4 ? argv[4] : "full";
  const bool grouped = argc > 5 && std::string(argv[5]) == "grouped";
  std::filesystem::remove(path);
  auto c = openSqlite(path.string());
  migrate(*c);
  prepareStatements(*c);
  c->exec("PRAGMA synchronous=" + std::string(sync == "normal" ? "NORMAL" : "FULL"));
  c->exec("PRAGMA cache_size=-262144");
  // The counters bumped by a transaction's worth at once, as the server's writer does.
  enum { kByCompleted = 9000, kByWord, kByStep, kByCountry };
  c->prepare(
      kByCompleted,
      "INSERT INTO day_counts (day_id, shard, started, completed) VALUES (?, ?, 0, ?)"
      " ON CONFLICT (day_id, shard) DO UPDATE SET completed = day_counts.completed + excluded.completed");
  c->prepare(kByWord,
             "INSERT INTO word_counts (day_id, word_index, shard, n) VALUES (?, ?, ?, ?)"
             " ON CONFLICT (day_id, word_index, shard) DO UPDATE SET n = word_counts.n + excluded.n");
  c->prepare(kByStep,
             "INSERT INTO step_counts (day_id, step, shard, n) VALUES (?, ?, ?, ?)"
             " ON CONFLICT (day_id, step, shard) DO UPDATE SET n = step_counts.n + excluded.n");
  c->prepare(kByCountry,
             "INSERT INTO country_counts (day_id, country, shard, n) VALUES (?, ?, ?, ?)"
             " ON CONFLICT (day_id, country, shard) DO UPDATE SET n = country_counts.n + excluded.n");
  constexpr std::int64_t kDay = 1784073600;
  std::int64_t rows = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    inTransaction(*c, [&] {
      std::int64_t completed = 0;
      std::map<std::int64_t, std::int64_t> steps;
      for (int i = 0; i < batch; ++i, ++rows) {
        const std::string device = "r" + std::to_string(rows);
        const std::int64_t secs = 20 + rows % 300;
        if (c->run(kInsertCompletion, {kDay, device, std::int64_t{0}, secs, std::string("XX"), kDay + secs})
                .empty())
          continue;
        if (grouped) {
          ++completed;
          ++steps[stepOf(secs)];
          continue;
        }
        c->run(kAddCompleted, {kDay, std::int64_t{0}});
        c->run(kAddWord, {kDay, std::int64_t{0}, std::int64_t{0}});
        c->run(kAddStep, {kDay, stepOf(secs), std::int64_t{0}});
        c->run(kAddCountry, {kDay, std::string("XX"), std::int64_t{0}});
      }
      if (completed > 0) {
        const std::int64_t zero = 0;
        c->run(kByCompleted, {kDay, zero, completed});
        c->run(kByWord, {kDay, zero, zero, completed});
        for (const auto& [step, n] : steps) c->run(kByStep, {kDay, step, zero, n});
        c->run(kByCountry, {kDay, std::string("XX"), zero, completed});
      }
      readDayStats(*c, kDay);
    });
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "sqlite alone, %d rows a transaction, synchronous=%s, counters %s: %.0f rows/s (%lld in %.1f s)\n",
      batch, sync.c_str(), grouped ? "once a transaction" : "every row", static_cast<double>(rows) / took,
      static_cast<long long>(rows), took);
  c.reset();
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
  return 0;
}
