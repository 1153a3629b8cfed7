// The game's scripts, independent of HTTP: each request's parameters are checked, the day is the
// server clock's, and every answer is a finished envelope with its HTTP status.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "gameserver/clock.hpp"
#include "gameserver/countries.hpp"
#include "gameserver/params.hpp"
#include "gameserver/puzzle_bank.hpp"
#include "gameserver/rate_limit.hpp"
#include "gameserver/start_cache.hpp"
#include "gameserver/store.hpp"

namespace tr::gameserver {

struct Reply {
  int httpStatus = 200;
  std::string body;
};

struct ServiceLimits {
  // A completion for the day just ended still counts on it this long after midnight, when the
  // device started that day.
  std::int64_t completionGraceSeconds = 900;
  // Per client address, in requests a minute (the burst is one minute's worth); 0 is no limit. A
  // new device is a day's first download from a device; writes are starts, completions and
  // push registrations.
  double newDevicesPerMinute = 300;
  double writesPerMinute = 1200;
  // Storage failures, at most one line per `failureLogSeconds`; standard error when empty.
  std::function<void(const std::string&)> log;
  std::int64_t failureLogSeconds = 10;
};

class GameService {
 public:
  // Borrows everything; the owner keeps them alive for the service's life.
  GameService(Store& store, const Clock& clock, const PuzzleBank& bank, const CountryDirectory& countries,
              ServiceLimits limits = {});

  // `script` is the name without ".php"; `address` the client's IP address.
  Reply handle(std::string_view script, const ParamLookup& params, const std::string& address);

  // The answer when it needs nothing from the database (a check, today's puzzle for a device that
  // already started, a parameter refused); nothing when handle() must be called instead.
  std::optional<Reply> answerFromMemory(std::string_view script, const ParamLookup& params,
                                        const std::string& address = {});

  // Builds an answer; run on the thread that owns the connection.
  using Answer = std::function<Reply()>;
  // Called once with the answer's builder, from whichever thread finished the request (the writer's,
  // once the write is committed, or the caller's for a refusal).
  using Deliver = std::function<void(Answer)>;

  // Starts a request whose only wait is a write (a first download, a completion of today's puzzle
  // by a device whose start is known, a push registration) without blocking: the write goes
  // straight to the store's writer and `deliver` gets the answer once it is committed. False, with
  // nothing started, when the request needs a read first: handle() it instead.
  bool handleWrite(std::string_view script, const ParamLookup& params, const std::string& address,
                   Deliver deliver);

  // Fixes today's puzzle in the store and prepares its answers now rather than at the first request.
  void prepareToday();

  // The results record of a day as a completion is answered, for a player's time.
  nlohmann::json resultsRecord(std::int64_t dayId, const Puzzle& puzzle, const DayStats& stats,
                               std::int64_t timeCompleteSeconds) const;
  // resultsRecord in its envelope, the same bytes, with the part that depends on the day's figures
  // alone built once per figures and thread: a group's completions share one set of figures.
  std::string resultsEnvelope(std::int64_t dayId, const Puzzle& puzzle,
                              const std::shared_ptr<const DayStats>& stats,
                              std::int64_t timeCompleteSeconds) const;

 private:
  // Today's answers, built once per day.
  struct Today {
    std::int64_t dayId = 0;
    Puzzle puzzle;
    std::string puzzleAnswer;  // status 1 with the puzzle record
    std::string sameAnswer;    // status 2: the named puzzle is still today's
  };

  Reply answer(std::string_view script, const ParamLookup& params, const std::string& address);
  std::optional<Reply> memoryAnswer(std::string_view script, const ParamLookup& params);
  enum class RateLimit { kNewDevices, kWrites };
  // A 429, counted on /metrics by the bucket that refused it.
  Reply rateLimited(RateLimit limit);

  // Valid until this thread next asks, so take it once per request.
  const Today& today();
  // This thread's answers for today; nothing if they are not built yet and `build` is false.
  const Today* localToday(bool build);
  std::shared_ptr<const Today> sharedToday(std::int64_t dayId);
  Puzzle puzzleOfDay(std::int64_t dayId);
  std::optional<Puzzle> storedPuzzle(std::int64_t dayId);
  std::optional<std::int64_t> startOf(std::int64_t dayId, const std::string& deviceId);
  // The time a results answer shows when nothing is counted by the request.
  std::int64_t uncountedSeconds(std::int64_t dayId, const std::string& deviceId,
                                std::optional<std::int64_t> startedAt, std::int64_t now);

  Reply getCurrent(ParamReader& in, const std::string& address);
  Reply checkCurrent(ParamReader& in);
  Reply getResults(ParamReader& in, const std::string& address);
  Reply endedDayResults(std::int64_t dayId, std::int64_t todayId, const std::string& device,
                        const std::string& solution, const std::string& address);
  Reply countCompletion(std::int64_t dayId, const Puzzle& puzzle, const std::string& device, int wordIndex,
                        std::int64_t startedAt, const std::string& address);
  void noteStoreFailure(const std::string& cause);
  // The answer to a write that failed: logged, counted and refused 503.
  Reply storeFailure(std::exception_ptr error);
  Reply getYesterday(ParamReader& in);
  Reply getCountries(ParamReader& in);
  Reply addPushId(ParamReader& in, const std::string& address);

  void addLeadingCountries(nlohmann::json& record, const DayStats& stats) const;
  nlohmann::json solutions(const Puzzle& puzzle, const DayStats& stats) const;

  Store& store_;
  const Clock& clock_;
  const PuzzleBank& bank_;
  const CountryDirectory& countries_;
  StartCache starts_;
  ServiceLimits limits_;
  RateLimiter newDevices_;
  RateLimiter writes_;
  std::mutex failureMutex_;
  std::int64_t lastFailureLog_ = 0;
  std::int64_t failuresUnlogged_ = 0;
  std::mutex todayMutex_;
  std::atomic<std::shared_ptr<const Today>> today_;
  const std::uint64_t serial_;  // tells this service's answers from an earlier one's in thread caches
};

Reply refusal(int httpStatus, std::string_view reason);

}  // namespace tr::gameserver
