// What the game logic asks of the database: each day's fixed puzzle, who started and who completed
// it, the counters behind the statistics, and push registrations. Writes return only once committed.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tr::gameserver {

// A database failure; the request that met it is refused and changes nothing.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::int64_t kSecondsPerStep = 10;
// Completion times are counted per 10-second step up to a day; longer ones share the last step.
constexpr std::int64_t kLastStep = 8640;

inline std::int64_t stepOf(std::int64_t seconds) {
  const std::int64_t step = seconds < 0 ? 0 : seconds / kSecondsPerStep;
  return step > kLastStep ? kLastStep : step;
}

// The figures of one day, read from the counters in one go.
struct DayStats {
  std::int64_t dayId = 0;
  std::int64_t started = 0;
  std::int64_t completed = 0;
  std::vector<std::int64_t> wordCounts;                         // by answer index
  std::vector<std::int64_t> stepCounts;                         // by 10-second step, up to the last used
  std::vector<std::pair<std::string, std::int64_t>> countries;  // most completions first, then by code

  std::int64_t wordCount(int index) const;
  // Completions whose time is under `steps` x 10 seconds.
  std::int64_t completedUnder(std::int64_t steps) const;
  void finish();  // builds the running totals after the counts are filled in

 private:
  std::vector<std::int64_t> runningTotals_;
};

struct CompletionRecord {
  int wordIndex = 0;
  std::int64_t seconds = 0;
};

struct CompletionInput {
  std::int64_t dayId = 0;
  std::string deviceId;
  int wordIndex = 0;
  std::int64_t seconds = 0;
  std::string country;
  std::int64_t nowEpochSeconds = 0;
};

struct CompletionOutcome {
  bool counted = false;                   // false when this device's completion was already stored
  CompletionRecord record;                // the stored completion (the earlier one for a repeat)
  std::shared_ptr<const DayStats> stats;  // the day's figures right after the commit
};

struct StartOutcome {
  std::int64_t startedAtEpochSeconds = 0;
  bool first = false;
};

struct PushRegistration {
  std::string deviceId;
  std::string pushId;
  std::string platform;
  std::int64_t tzOffsetSeconds = 0;
  std::int64_t minutes = 0;
  std::int64_t nowEpochSeconds = 0;
};

// How an asynchronous write answers: with its outcome once committed, or with the error (and an
// empty outcome). Called on the writer's thread, so it must only hand the outcome on.
template <class Outcome>
using Then = std::function<void(Outcome, std::exception_ptr)>;

class Store {
 public:
  virtual ~Store() = default;

  // Stores the candidate as the day's puzzle unless one is stored already; returns the stored one.
  virtual std::string fixDayPuzzle(std::int64_t dayId, const std::string& candidateJson) = 0;
  virtual std::optional<std::string> dayPuzzle(std::int64_t dayId) = 0;

  virtual StartOutcome recordStart(std::int64_t dayId, const std::string& deviceId,
                                   std::int64_t nowEpochSeconds, const std::string& country) = 0;
  virtual std::optional<std::int64_t> startedAt(std::int64_t dayId, const std::string& deviceId) = 0;

  virtual CompletionOutcome recordCompletion(const CompletionInput& input) = 0;
  virtual std::optional<CompletionRecord> completionOf(std::int64_t dayId, const std::string& deviceId) = 0;

  virtual std::shared_ptr<const DayStats> dayStats(std::int64_t dayId) = 0;

  virtual void savePushRegistration(const PushRegistration& registration) = 0;
  virtual std::optional<PushRegistration> pushRegistration(const std::string& deviceId) = 0;

  virtual int schemaVersion() = 0;

  // The writes again, without waiting: `then` is called once, when the write is committed or has
  // failed. By default they run at once on the caller's thread.
  virtual void recordStartThen(std::int64_t dayId, const std::string& deviceId, std::int64_t nowEpochSeconds,
                               const std::string& country, Then<StartOutcome> then) {
    answerNow([&] { return recordStart(dayId, deviceId, nowEpochSeconds, country); }, then);
  }
  virtual void recordCompletionThen(const CompletionInput& input, Then<CompletionOutcome> then) {
    answerNow([&] { return recordCompletion(input); }, then);
  }
  virtual void savePushRegistrationThen(const PushRegistration& registration, Then<bool> then) {
    answerNow(
        [&] {
          savePushRegistration(registration);
          return true;
        },
        then);
  }

 private:
  template <class Work, class Outcome>
  static void answerNow(Work&& work, const Then<Outcome>& then) {
    Outcome outcome{};
    std::exception_ptr error;
    try {
      outcome = work();
    } catch (...) {
      error = std::current_exception();
    }
    then(std::move(outcome), error);
  }
};

// Opens "sqlite:PATH" or "postgresql://..." (also "postgres://..."), applying any pending schema
// migrations. Throws StoreError when the database cannot be opened or the text names no database.
// `readConnections` caps the read connections open at once (0: 10 on PostgreSQL, whose default
// max_connections of 100 is then enough for several servers with their 8 writers; 64 on SQLite).
std::unique_ptr<Store> openStore(const std::string& databaseUrl, int readConnections = 0);

}  // namespace tr::gameserver
