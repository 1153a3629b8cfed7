// The store on a SQL database. Reads run on a pool of connections; every write goes through a small
// number of writer threads, each with its own connection, that commit whatever has queued up in one
// short transaction (group commit) and only then answer the waiting requests. Each writer bumps its
// own shard of the counters.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gameserver/sql.hpp"
#include "gameserver/store.hpp"

namespace tr::gameserver {

struct SqlStoreOptions {
  int writers = 1;           // SQLite takes one writer at a time: 1 there
  int shardBase = 0;         // first counter shard of this server's writers
  int maxBatch = 512;        // writes per transaction at most
  int maxIdleReaders = 64;   // idle read connections kept open
  int maxReaders = 0;        // read connections open at once, 0 for no cap; more readers queue
  int readerWaitMs = 10000;  // a read waits this long for a connection before it fails
  // SQLite: the write-ahead log's size at which the writer, between batches, has it written again
  // from its start.
  std::int64_t walRestartBytes = 16 << 20;
  // A writer whose connection broke (the database restarted, the file was read-only or the disk
  // failed) opens a new one before a batch, at most this often, the wait doubling up to the most
  // while it keeps failing.
  int reopenMinMs = 100;
  int reopenMaxMs = 2000;
};

class SqlStore : public Store {
 public:
  using ConnectionFactory = std::function<std::unique_ptr<SqlConnection>()>;

  SqlStore(ConnectionFactory factory, SqlStoreOptions options);
  ~SqlStore() override;

  std::string fixDayPuzzle(std::int64_t dayId, const std::string& candidateJson) override;
  std::optional<std::string> dayPuzzle(std::int64_t dayId) override;
  StartOutcome recordStart(std::int64_t dayId, const std::string& deviceId, std::int64_t nowEpochSeconds,
                           const std::string& country) override;
  std::optional<std::int64_t> startedAt(std::int64_t dayId, const std::string& deviceId) override;
  CompletionOutcome recordCompletion(const CompletionInput& input) override;
  std::optional<CompletionRecord> completionOf(std::int64_t dayId, const std::string& deviceId) override;
  std::shared_ptr<const DayStats> dayStats(std::int64_t dayId) override;
  void savePushRegistration(const PushRegistration& registration) override;
  std::optional<PushRegistration> pushRegistration(const std::string& deviceId) override;
  int schemaVersion() override;
  void recordStartThen(std::int64_t dayId, const std::string& deviceId, std::int64_t nowEpochSeconds,
                       const std::string& country, Then<StartOutcome> then) override;
  void recordCompletionThen(const CompletionInput& input, Then<CompletionOutcome> then) override;
  void savePushRegistrationThen(const PushRegistration& registration, Then<bool> then) override;

 private:
  struct WriteOp {
    std::function<void(SqlConnection&, int shard)> apply;
    std::optional<std::int64_t> statsDay;  // figures wanted right after the commit
    std::shared_ptr<const DayStats> stats;
    // Called by the writer once the op is committed (no error) or has failed.
    std::function<void(std::exception_ptr)> finish;
    std::exception_ptr error;  // why it failed, set by the writer
    // A completion, written with the group's others (the counters once per group; on PostgreSQL
    // all in one statement) rather than by `apply`.
    std::shared_ptr<const CompletionInput> completion;
    std::shared_ptr<CompletionOutcome> completionOutcome;
  };

  // Queues the op; throws StoreError when the store is stopping.
  void submit(std::shared_ptr<WriteOp> op);
  // The ops behind the writes, each calling `then` when finished.
  std::shared_ptr<WriteOp> startOp(std::int64_t dayId, const std::string& deviceId, std::int64_t now,
                                   const std::string& country, Then<StartOutcome> then);
  std::shared_ptr<WriteOp> completionOp(const CompletionInput& input, Then<CompletionOutcome> then);
  std::shared_ptr<WriteOp> pushOp(const PushRegistration& registration, Then<bool> then);
  // Runs the op's write and waits for it: its outcome, or its error rethrown.
  template <class Outcome, class MakeOp>
  Outcome wait(MakeOp&& make);
  // Queues the op, or answers `then` with the error when it cannot be queued.
  template <class Outcome>
  void submitOr(std::shared_ptr<WriteOp> op, const Then<Outcome>& then);

  std::unique_ptr<SqlConnection> takeReader();
  void giveBackReader(std::unique_ptr<SqlConnection> connection);
  void dropReader();  // a taken connection was closed instead of given back
  void checkpointLoop(const std::shared_ptr<SqlConnection>& connection);
  void walCheck(SqlConnection& connection);
  // Runs `work` on a pooled read connection, once more on a fresh one if the link had broken.
  template <class Work>
  auto read(Work&& work);
  // When the next attempt to open a writer's connection may be made.
  struct Reopen {
    std::chrono::steady_clock::time_point notBefore{};
    int waitMs = 0;
  };

  void writerLoop(int shard);
  // A group's completions, their outcomes set in their ops.
  static void writePgCompletions(SqlConnection& connection, int shard, const std::vector<WriteOp*>& ops);
  static void writeSqliteCompletions(SqlConnection& connection, int shard, const std::vector<WriteOp*>& ops);
  void runBatch(std::unique_ptr<SqlConnection>& connection, Reopen& reopen, int shard,
                std::vector<std::shared_ptr<WriteOp>>& batch);
  // Opens a fresh connection for a writer unless it is too soon; true when it has one.
  bool reopen(std::unique_ptr<SqlConnection>& connection, Reopen& state);
  std::unique_ptr<SqlConnection> connect();
  std::unique_ptr<SqlConnection> connectWriter();

  ConnectionFactory factory_;
  SqlStoreOptions options_;

  std::mutex readersMutex_;
  std::condition_variable readerFree_;
  std::vector<std::unique_ptr<SqlConnection>> idleReaders_;
  int openReaders_ = 0;

  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<std::shared_ptr<WriteOp>> queue_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<SqlConnection>> writerConnections_;
  std::vector<std::thread> writers_;
  // Batches written, whose ops the finisher answers in order.
  void finisherLoop();
  std::mutex finishMutex_;
  std::condition_variable finishReady_;
  std::deque<std::vector<std::shared_ptr<WriteOp>>> finished_;
  bool finishStopping_ = false;
  std::thread finisher_;
  std::thread checkpointer_;  // SQLite only
  std::condition_variable checkpointWake_;
};

// Reads the day's figures from the counters on one connection.
std::shared_ptr<const DayStats> readDayStats(SqlConnection& connection, std::int64_t dayId);

}  // namespace tr::gameserver
