#include "gameserver/sql_store.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "gameserver/metrics.hpp"
#include "gameserver/schema.hpp"

namespace tr::gameserver {

namespace {

// The store's own statements, beside the schema's.
enum StoreStatement : int {
  kDayFigures = 2000,           // a day's counters in one go
  kPgStart = 2002,              // PostgreSQL: a start and its counter in one statement
  kPgCompletions = 2003,        // PostgreSQL: a group's completions and their counters in one statement
  kPgStoredCompletions = 2004,  // PostgreSQL: the stored completions of a group's repeats
  kAddCompletedBy = 2005,       // SQLite: the counters, bumped once per group
  kAddWordBy = 2006,
  kAddStepBy = 2007,
  kAddCountryBy = 2008,
};

void prepareStoreStatements(SqlConnection& c) {
  // One statement, so a remote database answers in one round trip rather than four.
  c.prepare(
      kDayFigures,
      "SELECT 0, '', COALESCE(SUM(started), 0), COALESCE(SUM(completed), 0) FROM day_counts WHERE day_id = ?"
      " UNION ALL SELECT 1, CAST(word_index AS TEXT), SUM(n), 0 FROM word_counts WHERE day_id = ?"
      " GROUP BY word_index"
      " UNION ALL SELECT 2, CAST(step AS TEXT), SUM(n), 0 FROM step_counts WHERE day_id = ? GROUP BY step"
      " UNION ALL SELECT 3, country, SUM(n), 0 FROM country_counts WHERE day_id = ? GROUP BY country");
  if (c.dialect() == SqlDialect::kSqlite) {
    // A group's completions bump each counter row once, by how many of them it holds.
    c.prepare(
        kAddCompletedBy,
        "INSERT INTO day_counts (day_id, shard, started, completed) VALUES (?, ?, 0, ?)"
        " ON CONFLICT (day_id, shard) DO UPDATE SET completed = day_counts.completed + excluded.completed");
    c.prepare(kAddWordBy,
              "INSERT INTO word_counts (day_id, word_index, shard, n) VALUES (?, ?, ?, ?)"
              " ON CONFLICT (day_id, word_index, shard) DO UPDATE SET n = word_counts.n + excluded.n");
    c.prepare(kAddStepBy,
              "INSERT INTO step_counts (day_id, step, shard, n) VALUES (?, ?, ?, ?)"
              " ON CONFLICT (day_id, step, shard) DO UPDATE SET n = step_counts.n + excluded.n");
    c.prepare(kAddCountryBy,
              "INSERT INTO country_counts (day_id, country, shard, n) VALUES (?, ?, ?, ?)"
              " ON CONFLICT (day_id, country, shard) DO UPDATE SET n = country_counts.n + excluded.n");
    return;
  }
  // A whole group's completions (a JSON array of rows, each device once) with the counters they
  // bump, in one round trip: a group of 64 costs one statement rather than 64. Answers the rows that
  // were new, by their place in the array.
  c.prepare(
      kPgCompletions,
      "WITH v AS (SELECT * FROM json_to_recordset(CAST($1 AS json)) AS v(i INTEGER, day_id BIGINT,"
      " device_id TEXT, word_index INTEGER, seconds BIGINT, country TEXT, completed_at BIGINT, step "
      "INTEGER)),"
      " ins AS (INSERT INTO completions (day_id, device_id, word_index, seconds, country, completed_at)"
      " SELECT day_id, device_id, word_index, seconds, country, completed_at FROM v"
      " ON CONFLICT (day_id, device_id) DO NOTHING RETURNING day_id, device_id),"
      " n AS (SELECT v.* FROM v JOIN ins ON ins.day_id = v.day_id AND ins.device_id = v.device_id),"
      " a AS (INSERT INTO day_counts (day_id, shard, started, completed)"
      " SELECT day_id, CAST($2 AS INTEGER), 0, COUNT(*) FROM n GROUP BY day_id"
      " ON CONFLICT (day_id, shard) DO UPDATE SET completed = day_counts.completed + excluded.completed),"
      " b AS (INSERT INTO word_counts (day_id, word_index, shard, n)"
      " SELECT day_id, word_index, CAST($2 AS INTEGER), COUNT(*) FROM n GROUP BY day_id, word_index"
      " ON CONFLICT (day_id, word_index, shard) DO UPDATE SET n = word_counts.n + excluded.n),"
      " c AS (INSERT INTO step_counts (day_id, step, shard, n)"
      " SELECT day_id, step, CAST($2 AS INTEGER), COUNT(*) FROM n GROUP BY day_id, step"
      " ON CONFLICT (day_id, step, shard) DO UPDATE SET n = step_counts.n + excluded.n),"
      " d AS (INSERT INTO country_counts (day_id, country, shard, n)"
      " SELECT day_id, country, CAST($2 AS INTEGER), COUNT(*) FROM n GROUP BY day_id, country"
      " ON CONFLICT (day_id, country, shard) DO UPDATE SET n = country_counts.n + excluded.n)"
      " SELECT i FROM n");
  // What the devices that had completed already stored, by their place in the array.
  c.prepare(kPgStoredCompletions,
            "SELECT v.i, c.word_index, c.seconds FROM json_to_recordset(CAST($1 AS json))"
            " AS v(i INTEGER, day_id BIGINT, device_id TEXT)"
            " JOIN completions c ON c.day_id = v.day_id AND c.device_id = v.device_id");
  // A first download's row and its counter; answers the start when it is new, nothing for a repeat.
  c.prepare(
      kPgStart,
      "WITH ins AS (INSERT INTO starts (day_id, device_id, started_at, country) VALUES (CAST($1 AS BIGINT),"
      " CAST($2 AS TEXT), CAST($3 AS BIGINT), CAST($4 AS TEXT)) ON CONFLICT (day_id, device_id) DO NOTHING"
      " RETURNING started_at),"
      " a AS (INSERT INTO day_counts (day_id, shard, started, completed) SELECT $1, CAST($5 AS INTEGER), 1, 0"
      " FROM ins ON CONFLICT (day_id, shard) DO UPDATE SET started = day_counts.started + 1)"
      " SELECT started_at FROM ins");
}

// The figures from rows of (kind, key, n, m): kind 0 the totals, 1 words, 2 steps, 3 countries.
std::shared_ptr<const DayStats> figuresOf(std::int64_t dayId, const SqlRows& rows) {
  auto stats = std::make_shared<DayStats>();
  stats->dayId = dayId;
  for (const auto& row : rows) {
    const auto kind = cellInt(row, 0);
    if (kind == 0) {
      stats->started = cellInt(row, 2);
      stats->completed = cellInt(row, 3);
    } else if (kind == 1) {
      const auto index = cellInt(row, 1);
      if (index < 0 || index >= 64) continue;
      if (stats->wordCounts.size() <= static_cast<std::size_t>(index)) stats->wordCounts.resize(index + 1, 0);
      stats->wordCounts[static_cast<std::size_t>(index)] = cellInt(row, 2);
    } else if (kind == 2) {
      const auto step = cellInt(row, 1);
      if (step < 0 || step > kLastStep) continue;
      if (stats->stepCounts.size() <= static_cast<std::size_t>(step)) stats->stepCounts.resize(step + 1, 0);
      stats->stepCounts[static_cast<std::size_t>(step)] = cellInt(row, 2);
    } else if (kind == 3) {
      stats->countries.emplace_back(cellText(row, 1), cellInt(row, 2));
    }
  }
  std::sort(stats->countries.begin(), stats->countries.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  stats->finish();
  return stats;
}

// The figures on one of the store's own connections.
std::shared_ptr<const DayStats> readFigures(SqlConnection& c, std::int64_t dayId) {
  return figuresOf(dayId, c.run(kDayFigures, {dayId, dayId, dayId, dayId}));
}

}  // namespace

SqlStore::SqlStore(ConnectionFactory factory, SqlStoreOptions options)
    : factory_(std::move(factory)), options_(options) {
  bool sqlite = false;
  {
    auto first = factory_();
    migrate(*first);
    sqlite = first->dialect() == SqlDialect::kSqlite;
  }
  const int writers = std::max(1, options_.writers);
  for (int i = 0; i < writers; ++i) writerConnections_.push_back(connectWriter());
  if (sqlite) {
    checkpointer_ = std::thread(
        [this, connection = std::shared_ptr<SqlConnection>(factory_())] { checkpointLoop(connection); });
  }
  finisher_ = std::thread([this] { finisherLoop(); });
  for (int i = 0; i < writers; ++i) writers_.emplace_back([this, i] { writerLoop(options_.shardBase + i); });
}

void SqlStore::checkpointLoop(const std::shared_ptr<SqlConnection>& connection) {
  // Passive checkpoints copy the log into the database without ever blocking the writer, so the
  // writer's own checkpoints (walCheck) find little left to copy.
  std::unique_lock lock(queueMutex_);
  while (!stopping_) {
    checkpointWake_.wait_for(lock, std::chrono::milliseconds(100));
    if (stopping_) break;
    lock.unlock();
    try {
      connection->exec("PRAGMA wal_checkpoint(PASSIVE)");
    } catch (const StoreError&) {
      // Busy now; the next round catches up.
    }
    lock.lock();
  }
}

void SqlStore::walCheck(SqlConnection& connection) {
  // Under steady writes a passive checkpoint never reaches the log's end, and a log that is never
  // checkpointed to its end is never started again: it would only grow. So from half the limit the
  // writer tries, between two batches, a restarting checkpoint, once each time (it fails at once
  // while a passive round runs); at the limit it keeps trying for up to 1 s. The next commit then
  // writes the log again from its start, over the file's old pages: a sync of pages the file
  // already has costs a fraction of one that also grows the file (no file system journal), and
  // every answered write waits for one.
  const auto bytes = connection.logBytes();
  if (!bytes || *bytes < options_.walRestartBytes / 2) return;
  const bool atLimit = *bytes >= options_.walRestartBytes;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;) {
    try {
      auto rows = connection.query("PRAGMA wal_checkpoint(RESTART)", {});
      if (!rows.empty() && cellInt(rows[0], 0) == 0) return;
    } catch (const StoreError&) {
    }
    // Still busy after a second: the next batch goes through, and tries again after it.
    if (!atLimit || std::chrono::steady_clock::now() >= giveUp) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

SqlStore::~SqlStore() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queueReady_.notify_all();
  checkpointWake_.notify_all();
  for (auto& t : writers_) t.join();
  {
    std::lock_guard lock(finishMutex_);
    finishStopping_ = true;
  }
  finishReady_.notify_all();
  finisher_.join();
  if (checkpointer_.joinable()) checkpointer_.join();
}

std::unique_ptr<SqlConnection> SqlStore::connect() {
  auto connection = factory_();
  prepareStatements(*connection);
  prepareStoreStatements(*connection);
  return connection;
}

std::unique_ptr<SqlConnection> SqlStore::connectWriter() {
  auto c = connect();
  if (c->dialect() == SqlDialect::kSqlite) {
    // Checkpoints would otherwise run inside a writer's commit and stall every request queued
    // behind it; a passive checkpoint on a connection of its own never blocks the writer. The
    // commits tell walCheck how long the log is.
    c->watchLog();
    // A log started again is cut back to this size, so a burst does not leave a big file behind.
    c->exec("PRAGMA journal_size_limit=" + std::to_string(options_.walRestartBytes * 2));
    // The writer keeps a big day's tables in memory, so a write costs the same at a million
    // completions as at a thousand.
    c->exec("PRAGMA cache_size=-262144");
  }
  return c;
}

std::unique_ptr<SqlConnection> SqlStore::takeReader() {
  {
    std::unique_lock lock(readersMutex_);
    // At the cap, wait for a connection to come back rather than open one the database may refuse.
    const bool free = readerFree_.wait_for(lock, std::chrono::milliseconds(options_.readerWaitMs), [this] {
      return !idleReaders_.empty() || options_.maxReaders <= 0 || openReaders_ < options_.maxReaders;
    });
    if (!free) throw StoreError("no database connection free for reading");
    if (!idleReaders_.empty()) {
      auto connection = std::move(idleReaders_.back());
      idleReaders_.pop_back();
      return connection;
    }
    ++openReaders_;
  }
  try {
    return connect();
  } catch (...) {
    dropReader();
    throw;
  }
}

void SqlStore::giveBackReader(std::unique_ptr<SqlConnection> connection) {
  {
    std::lock_guard lock(readersMutex_);
    if (static_cast<int>(idleReaders_.size()) < options_.maxIdleReaders) {
      idleReaders_.push_back(std::move(connection));
    } else {
      --openReaders_;
    }
  }
  readerFree_.notify_one();
}

void SqlStore::dropReader() {
  {
    std::lock_guard lock(readersMutex_);
    --openReaders_;
  }
  readerFree_.notify_one();
}

template <class Work>
auto SqlStore::read(Work&& work) {
  for (int attempt = 0;; ++attempt) {
    auto connection = takeReader();
    try {
      auto result = work(*connection);
      giveBackReader(std::move(connection));
      return result;
    } catch (const StoreError&) {
      if (connection->healthy()) {
        metrics().add("tessarune_db_errors_total", {{"cause", "read_failed"}});
        giveBackReader(std::move(connection));
        throw;
      }
      connection.reset();
      dropReader();
      if (attempt > 0) {
        metrics().add("tessarune_db_errors_total", {{"cause", "read_failed"}});
        throw;
      }
      // The database dropped this link, and so most likely the idle ones too: start afresh once.
      std::lock_guard lock(readersMutex_);
      openReaders_ -= static_cast<int>(idleReaders_.size());
      idleReaders_.clear();
      readerFree_.notify_all();
    }
  }
}

void SqlStore::submit(std::shared_ptr<WriteOp> op) {
  {
    std::lock_guard lock(queueMutex_);
    if (stopping_) throw StoreError("store is shutting down");
    queue_.push_back(std::move(op));
  }
  queueReady_.notify_one();
}

template <class Outcome>
void SqlStore::submitOr(std::shared_ptr<WriteOp> op, const Then<Outcome>& then) {
  try {
    submit(std::move(op));
  } catch (const StoreError&) {
    then(Outcome{}, std::current_exception());
  }
}

template <class Outcome, class MakeOp>
Outcome SqlStore::wait(MakeOp&& make) {
  std::promise<Outcome> promise;
  auto future = promise.get_future();
  submit(make([&promise](Outcome outcome, std::exception_ptr error) {
    if (error) {
      promise.set_exception(error);
    } else {
      promise.set_value(std::move(outcome));
    }
  }));
  return future.get();
}

void SqlStore::writerLoop(int shard) {
  auto& connection = writerConnections_[static_cast<std::size_t>(shard - options_.shardBase)];
  Reopen reopenState;
  std::vector<std::shared_ptr<WriteOp>> batch;
  for (;;) {
    {
      std::unique_lock lock(queueMutex_);
      queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to write
      const std::size_t n = std::min(queue_.size(), static_cast<std::size_t>(options_.maxBatch));
      for (std::size_t i = 0; i < n; ++i) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      static Gauge& depth = metrics().gauge("tessarune_writer_queue_depth");
      static Histogram& groups =
          metrics().histogram("tessarune_writer_group_size", {}, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512});
      depth.set(static_cast<double>(queue_.size()));
      groups.observe(static_cast<double>(n));
    }
    if (!connection->healthy()) reopen(connection, reopenState);
    runBatch(connection, reopenState, shard, batch);
    batch.clear();
    if (connection->healthy()) walCheck(*connection);
  }
}

bool SqlStore::reopen(std::unique_ptr<SqlConnection>& connection, Reopen& state) {
  // The database went away (a restart, a dropped link, a file not writable for a while): a fresh
  // connection gets the writes through once it is back. Tried again after a growing wait, so a
  // database that stays away costs little.
  const auto now = std::chrono::steady_clock::now();
  if (now < state.notBefore) return false;
  try {
    auto fresh = connectWriter();
    if (fresh->healthy()) {
      connection = std::move(fresh);
      state = {};
      return true;
    }
  } catch (const StoreError&) {
  }
  state.waitMs = std::clamp(state.waitMs * 2, options_.reopenMinMs,
                            std::max(options_.reopenMinMs, options_.reopenMaxMs));
  state.notBefore = now + std::chrono::milliseconds(state.waitMs);
  return false;
}

// PostgreSQL: the group's completions in one statement, and the stored records of its repeats in
// one more. A device twice in the group is written once; its second completion is a repeat.
void SqlStore::writePgCompletions(SqlConnection& c, int shard, const std::vector<WriteOp*>& ops) {
  if (ops.empty()) return;
  nlohmann::json rows = nlohmann::json::array();
  std::vector<std::size_t> repeats;
  std::set<std::pair<std::int64_t, std::string>> seen;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const CompletionInput& in = *ops[i]->completion;
    ops[i]->completionOutcome->counted = false;
    if (!seen.emplace(in.dayId, in.deviceId).second) {
      repeats.push_back(i);
      continue;
    }
    rows.push_back({{"i", i},
                    {"day_id", in.dayId},
                    {"device_id", in.deviceId},
                    {"word_index", in.wordIndex},
                    {"seconds", in.seconds},
                    {"country", in.country},
                    {"completed_at", in.nowEpochSeconds},
                    {"step", stepOf(in.seconds)}});
  }
  std::vector<bool> counted(ops.size(), false);
  for (const auto& row : c.run(kPgCompletions, {rows.dump(), static_cast<std::int64_t>(shard)})) {
    const auto i = static_cast<std::size_t>(cellInt(row, 0));
    if (i >= ops.size()) continue;
    counted[i] = true;
    const CompletionInput& in = *ops[i]->completion;
    *ops[i]->completionOutcome = {true, {in.wordIndex, in.seconds}, nullptr};
  }
  nlohmann::json asked = nlohmann::json::array();
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (counted[i]) continue;
    asked.push_back(
        {{"i", i}, {"day_id", ops[i]->completion->dayId}, {"device_id", ops[i]->completion->deviceId}});
  }
  if (asked.empty()) return;
  for (const auto& row : c.run(kPgStoredCompletions, {asked.dump()})) {
    const auto i = static_cast<std::size_t>(cellInt(row, 0));
    if (i >= ops.size() || counted[i]) continue;
    ops[i]->completionOutcome->record = {static_cast<int>(cellInt(row, 1)), cellInt(row, 2)};
  }
}

void SqlStore::writeSqliteCompletions(SqlConnection& c, int shard, const std::vector<WriteOp*>& ops) {
  // Each row on its own (SQLite has no round trips to save), the counters once per group: a group
  // of 64 bumps a handful of counter rows rather than 256.
  const auto s = static_cast<std::int64_t>(shard);
  std::map<std::int64_t, std::int64_t> completed;
  std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> words, steps;
  std::map<std::pair<std::int64_t, std::string>, std::int64_t> countries;
  for (WriteOp* op : ops) {
    const CompletionInput& in = *op->completion;
    CompletionOutcome& outcome = *op->completionOutcome;
    auto inserted = c.run(kInsertCompletion, {in.dayId, in.deviceId, static_cast<std::int64_t>(in.wordIndex),
                                              in.seconds, in.country, in.nowEpochSeconds});
    if (inserted.empty()) {
      auto rows = c.run(kSelectCompletion, {in.dayId, in.deviceId});
      outcome.counted = false;
      if (!rows.empty()) outcome.record = {static_cast<int>(cellInt(rows[0], 0)), cellInt(rows[0], 1)};
      continue;
    }
    outcome.counted = true;
    outcome.record = {in.wordIndex, in.seconds};
    ++completed[in.dayId];
    ++words[{in.dayId, in.wordIndex}];
    ++steps[{in.dayId, stepOf(in.seconds)}];
    ++countries[{in.dayId, in.country}];
  }
  for (const auto& [day, n] : completed) c.run(kAddCompletedBy, {day, s, n});
  for (const auto& [key, n] : words) c.run(kAddWordBy, {key.first, key.second, s, n});
  for (const auto& [key, n] : steps) c.run(kAddStepBy, {key.first, key.second, s, n});
  for (const auto& [key, n] : countries) c.run(kAddCountryBy, {key.first, key.second, s, n});
}

void SqlStore::runBatch(std::unique_ptr<SqlConnection>& connection, Reopen& reopenState, int shard,
                        std::vector<std::shared_ptr<WriteOp>>& batch) {
  auto transaction = [&](std::vector<std::shared_ptr<WriteOp>>& ops) {
    inTransaction(*connection, [&] {
      std::vector<WriteOp*> completions;
      for (auto& op : ops) {
        if (op->completion) {
          completions.push_back(op.get());
        } else {
          op->apply(*connection, shard);
        }
      }
      if (!completions.empty() && connection->dialect() == SqlDialect::kPostgres) {
        writePgCompletions(*connection, shard, completions);
      } else if (!completions.empty()) {
        writeSqliteCompletions(*connection, shard, completions);
      }
      std::vector<std::pair<std::int64_t, std::shared_ptr<const DayStats>>> read;
      for (auto& op : ops) {
        if (!op->statsDay) continue;
        auto it = std::find_if(read.begin(), read.end(), [&](auto& r) { return r.first == *op->statsDay; });
        if (it == read.end()) {
          read.emplace_back(*op->statsDay, readFigures(*connection, *op->statsDay));
          it = read.end() - 1;
        }
        op->stats = it->second;
      }
    });
  };
  try {
    try {
      transaction(batch);
    } catch (const StoreError&) {
      // The link broke (a database restart): a fresh connection gets the batch through.
      if (connection->healthy() || !reopen(connection, reopenState)) throw;
      transaction(batch);
    }
  } catch (const std::exception&) {
    metrics().add("tessarune_db_errors_total",
                  {{"cause", connection->healthy() ? "write_failed" : "connection_lost"}});
    // One bad write must not sink the others: retry each on its own.
    for (auto& op : batch) {
      std::vector<std::shared_ptr<WriteOp>> one{op};
      try {
        transaction(one);
      } catch (...) {
        op->error = std::current_exception();
      }
    }
  }
  // Answered only now, each committed or failed, and on the finisher's thread: waking the threads
  // that wait for the answers costs the writer nothing.
  {
    std::lock_guard lock(finishMutex_);
    finished_.push_back(std::move(batch));
  }
  batch.clear();
  finishReady_.notify_one();
}

void SqlStore::finisherLoop() {
  std::unique_lock lock(finishMutex_);
  for (;;) {
    finishReady_.wait(lock, [this] { return finishStopping_ || !finished_.empty(); });
    if (finished_.empty()) return;  // stopping, and every write answered
    auto batch = std::move(finished_.front());
    finished_.pop_front();
    lock.unlock();
    for (auto& op : batch) {
      try {
        op->finish(op->error);
      } catch (...) {
        // An answer that cannot be handed on (out of memory) is lost; the write stays committed.
      }
    }
    batch.clear();
    lock.lock();
  }
}

std::shared_ptr<const DayStats> readDayStats(SqlConnection& c, std::int64_t dayId) {
  auto stats = std::make_shared<DayStats>();
  stats->dayId = dayId;
  auto totals = c.run(kSumDay, {dayId});
  if (!totals.empty()) {
    stats->started = cellInt(totals[0], 0);
    stats->completed = cellInt(totals[0], 1);
  }
  for (const auto& row : c.run(kSumWords, {dayId})) {
    const auto index = cellInt(row, 0);
    if (index < 0 || index >= 64) continue;
    if (stats->wordCounts.size() <= static_cast<std::size_t>(index)) stats->wordCounts.resize(index + 1, 0);
    stats->wordCounts[static_cast<std::size_t>(index)] = cellInt(row, 1);
  }
  for (const auto& row : c.run(kSumSteps, {dayId})) {
    const auto step = cellInt(row, 0);
    if (step < 0 || step > kLastStep) continue;
    if (stats->stepCounts.size() <= static_cast<std::size_t>(step)) stats->stepCounts.resize(step + 1, 0);
    stats->stepCounts[static_cast<std::size_t>(step)] = cellInt(row, 1);
  }
  for (const auto& row : c.run(kSumCountries, {dayId})) {
    stats->countries.emplace_back(cellText(row, 0), cellInt(row, 1));
  }
  std::sort(stats->countries.begin(), stats->countries.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  stats->finish();
  return stats;
}

std::string SqlStore::fixDayPuzzle(std::int64_t dayId, const std::string& candidateJson) {
  auto stored = std::make_shared<std::string>();
  auto op = std::make_shared<WriteOp>();
  op->apply = [=](SqlConnection& c, int) {
    c.run(kInsertDay, {dayId, candidateJson});
    auto rows = c.run(kSelectDay, {dayId});
    *stored = rows.empty() ? candidateJson : cellText(rows[0], 0);
  };
  wait<bool>([&](Then<bool> then) {
    op->finish = [then = std::move(then)](std::exception_ptr error) { then(true, error); };
    return op;
  });
  return *stored;
}

std::optional<std::string> SqlStore::dayPuzzle(std::int64_t dayId) {
  auto rows = read([&](SqlConnection& c) { return c.run(kSelectDay, {dayId}); });
  if (rows.empty()) return std::nullopt;
  return cellText(rows[0], 0);
}

std::shared_ptr<SqlStore::WriteOp> SqlStore::startOp(std::int64_t dayId, const std::string& deviceId,
                                                     std::int64_t nowEpochSeconds, const std::string& country,
                                                     Then<StartOutcome> then) {
  auto outcome = std::make_shared<StartOutcome>();
  auto op = std::make_shared<WriteOp>();
  op->apply = [=](SqlConnection& c, int shard) {
    const bool postgres = c.dialect() == SqlDialect::kPostgres;
    auto inserted =
        postgres
            ? c.run(kPgStart, {dayId, deviceId, nowEpochSeconds, country, static_cast<std::int64_t>(shard)})
            : c.run(kInsertStart, {dayId, deviceId, nowEpochSeconds, country});
    if (!inserted.empty()) {
      if (!postgres) c.run(kAddStarted, {dayId, static_cast<std::int64_t>(shard)});
      *outcome = {nowEpochSeconds, true};
      return;
    }
    auto rows = c.run(kSelectStart, {dayId, deviceId});
    *outcome = {rows.empty() ? nowEpochSeconds : cellInt(rows[0], 0), false};
  };
  op->finish = [outcome, then = std::move(then)](std::exception_ptr error) {
    then(error ? StartOutcome{} : *outcome, error);
  };
  return op;
}

StartOutcome SqlStore::recordStart(std::int64_t dayId, const std::string& deviceId,
                                   std::int64_t nowEpochSeconds, const std::string& country) {
  return wait<StartOutcome>([&](Then<StartOutcome> then) {
    return startOp(dayId, deviceId, nowEpochSeconds, country, std::move(then));
  });
}

void SqlStore::recordStartThen(std::int64_t dayId, const std::string& deviceId, std::int64_t nowEpochSeconds,
                               const std::string& country, Then<StartOutcome> then) {
  submitOr(startOp(dayId, deviceId, nowEpochSeconds, country, then), then);
}

std::optional<std::int64_t> SqlStore::startedAt(std::int64_t dayId, const std::string& deviceId) {
  auto rows = read([&](SqlConnection& c) { return c.run(kSelectStart, {dayId, deviceId}); });
  if (rows.empty()) return std::nullopt;
  return cellInt(rows[0], 0);
}

std::shared_ptr<SqlStore::WriteOp> SqlStore::completionOp(const CompletionInput& in,
                                                          Then<CompletionOutcome> then) {
  auto outcome = std::make_shared<CompletionOutcome>();
  auto op = std::make_shared<WriteOp>();
  op->statsDay = in.dayId;
  op->completion = std::make_shared<const CompletionInput>(in);
  op->completionOutcome = outcome;  // written by the writer with the group's other completions
  // The op outlives this call inside the writer's batch; the figures are its own, read at the commit.
  op->finish = [outcome, raw = op.get(), then = std::move(then)](std::exception_ptr error) {
    if (error) return then(CompletionOutcome{}, error);
    outcome->stats = raw->stats;
    then(*outcome, nullptr);
  };
  return op;
}

CompletionOutcome SqlStore::recordCompletion(const CompletionInput& in) {
  return wait<CompletionOutcome>(
      [&](Then<CompletionOutcome> then) { return completionOp(in, std::move(then)); });
}

void SqlStore::recordCompletionThen(const CompletionInput& in, Then<CompletionOutcome> then) {
  submitOr(completionOp(in, then), then);
}

std::optional<CompletionRecord> SqlStore::completionOf(std::int64_t dayId, const std::string& deviceId) {
  auto rows = read([&](SqlConnection& c) { return c.run(kSelectCompletion, {dayId, deviceId}); });
  if (rows.empty()) return std::nullopt;
  return CompletionRecord{static_cast<int>(cellInt(rows[0], 0)), cellInt(rows[0], 1)};
}

std::shared_ptr<const DayStats> SqlStore::dayStats(std::int64_t dayId) {
  return read([&](SqlConnection& c) { return readFigures(c, dayId); });
}

std::shared_ptr<SqlStore::WriteOp> SqlStore::pushOp(const PushRegistration& p, Then<bool> then) {
  auto op = std::make_shared<WriteOp>();
  op->apply = [=](SqlConnection& c, int) {
    c.run(kUpsertPush, {p.deviceId, p.pushId, p.platform, p.tzOffsetSeconds, p.minutes, p.nowEpochSeconds,
                        p.minutes, p.tzOffsetSeconds});
  };
  op->finish = [then = std::move(then)](std::exception_ptr error) { then(!error, error); };
  return op;
}

void SqlStore::savePushRegistration(const PushRegistration& p) {
  wait<bool>([&](Then<bool> then) { return pushOp(p, std::move(then)); });
}

void SqlStore::savePushRegistrationThen(const PushRegistration& p, Then<bool> then) {
  submitOr(pushOp(p, then), then);
}

std::optional<PushRegistration> SqlStore::pushRegistration(const std::string& deviceId) {
  auto rows = read([&](SqlConnection& c) { return c.run(kSelectPush, {deviceId}); });
  if (rows.empty()) return std::nullopt;
  return PushRegistration{deviceId,
                          cellText(rows[0], 0),
                          cellText(rows[0], 1),
                          cellInt(rows[0], 2),
                          cellInt(rows[0], 3),
                          cellInt(rows[0], 4)};
}

int SqlStore::schemaVersion() {
  return read([](SqlConnection& c) { return currentSchemaVersion(c); });
}

}  // namespace tr::gameserver
