#include "gameserver/game_service.hpp"

#include <chrono>
#include <iostream>

#include "gameserver/envelope.hpp"
#include "gameserver/log.hpp"
#include "gameserver/metrics.hpp"

namespace tr::gameserver {

namespace {

// A push registration's parameters as zq_add_pushID sends them; `in` holds the first bad one.
PushRegistration readPushRegistration(ParamReader& in) {
  PushRegistration registration;
  registration.deviceId = in.deviceId();
  registration.pushId = in.pushId("PID");
  registration.platform = in.platform("PLATFORM");
  registration.tzOffsetSeconds = in.number("TZ", -kSecondsPerDay, kSecondsPerDay);
  registration.minutes = in.number("MINUTES", 0, 59);
  return registration;
}

// Day ids the game may send: -1 (no puzzle held) up to the year 5000.
constexpr std::int64_t kMaxDayId = 95617584000;
constexpr int kTimesInChart = 30;

bool isDayId(std::int64_t id) { return id >= 0 && id % kSecondsPerDay == 0; }

}  // namespace

Reply refusal(int httpStatus, std::string_view reason) { return {httpStatus, errorEnvelope(reason)}; }

namespace {
std::atomic<std::uint64_t> serviceSerials{0};
}  // namespace

GameService::GameService(Store& store, const Clock& clock, const PuzzleBank& bank,
                         const CountryDirectory& countries, ServiceLimits limits)
    : store_(store),
      clock_(clock),
      bank_(bank),
      countries_(countries),
      limits_(std::move(limits)),
      newDevices_(limits_.newDevicesPerMinute, limits_.newDevicesPerMinute),
      writes_(limits_.writesPerMinute, limits_.writesPerMinute),
      serial_(++serviceSerials) {}

void GameService::prepareToday() { today(); }

Reply GameService::handle(std::string_view script, const ParamLookup& params, const std::string& address) {
  const auto started = std::chrono::steady_clock::now();
  Reply reply = answer(script, params, address);
  recordRequest(script, reply.httpStatus,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), address);
  return reply;
}

Reply GameService::answer(std::string_view script, const ParamLookup& params, const std::string& address) {
  ParamReader in(params);
  try {
    if (script == "zq_get_current") return getCurrent(in, address);
    if (script == "zq_check_current") return checkCurrent(in);
    if (script == "zq_get_results") return getResults(in, address);
    if (script == "zq_get_yesterday") return getYesterday(in);
    if (script == "zq_get_countries") return getCountries(in);
    if (script == "zq_add_pushID") return addPushId(in, address);
    if (script == "zq_log" || script == "zq_get_results2") return refusal(400, "NOT SUPPORTED");
  } catch (const StoreError& e) {
    metrics().add("tessarune_db_errors_total", {{"cause", "request"}});
    noteStoreFailure(e.what());
    return refusal(503, "SERVER BUSY, TRY AGAIN");
  }
  return refusal(404, "NO SUCH SCRIPT");
}

Reply GameService::storeFailure(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const StoreError& e) {
    metrics().add("tessarune_db_errors_total", {{"cause", "request"}});
    noteStoreFailure(e.what());
    return refusal(503, "SERVER BUSY, TRY AGAIN");
  } catch (...) {
    return refusal(500, "SERVER ERROR");
  }
}

bool GameService::handleWrite(std::string_view script, const ParamLookup& params, const std::string& address,
                              Deliver deliver) {
  const auto started = std::chrono::steady_clock::now();
  // Timed like handle(), from here to the answer built on the connection's thread.
  auto timed = [this, started, name = std::string(script), address](Answer build) -> Answer {
    return [build = std::move(build), started, name, address] {
      Reply reply = build();
      recordRequest(name, reply.httpStatus,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                    address);
      return reply;
    };
  };
  auto now = [](Reply reply) -> Answer { return [reply = std::move(reply)] { return reply; }; };
  const Today* day = localToday(false);
  if (!day) return false;
  ParamReader in(params);

  if (script == "zq_get_current") {
    const std::string device = in.deviceId();
    const std::int64_t currentId = in.number("CURRENTID", -1, kMaxDayId);
    if (in.error() || currentId == day->dayId || starts_.find(day->dayId, device)) return false;
    const std::int64_t t = clock_.nowEpochSeconds();
    if (!newDevices_.allow(address, t)) return deliver(timed(now(rateLimited(RateLimit::kNewDevices)))), true;
    if (!writes_.allow(address, t)) return deliver(timed(now(rateLimited(RateLimit::kWrites)))), true;
    // The answers of today stay alive with this thread's reference; the write's answer takes its own.
    auto today = today_.load();
    if (!today || today->dayId != day->dayId) return false;
    store_.recordStartThen(
        today->dayId, device, t, countries_.countryOfAddress(address),
        [this, today, device, deliver, timed](StartOutcome start, std::exception_ptr error) {
          deliver(timed([this, today, device, start, error]() -> Reply {
            if (error) return storeFailure(error);
            starts_.remember(today->dayId, device, start.startedAtEpochSeconds);
            return {200, today->puzzleAnswer};
          }));
        });
    return true;
  }

  if (script == "zq_get_results") {
    const std::string device = in.deviceId();
    const std::int64_t dayId = in.number("CURRENTID", -1, kMaxDayId);
    const std::string solution = in.word("SOLUTION");
    in.number("VERSION", 0, 9999);
    if (in.error() || dayId != day->dayId) return false;
    const auto startedAt = starts_.find(dayId, device);
    const auto wordIndex = day->puzzle.answerIndex(solution);
    if (!startedAt || !wordIndex) return false;
    auto today = today_.load();
    if (!today || today->dayId != dayId) return false;
    const std::int64_t t = clock_.nowEpochSeconds();
    if (!writes_.allow(address, t)) return deliver(timed(now(rateLimited(RateLimit::kWrites)))), true;
    CompletionInput completion{dayId,
                               device,
                               *wordIndex,
                               std::max<std::int64_t>(0, t - *startedAt),
                               countries_.countryOfAddress(address),
                               t};
    store_.recordCompletionThen(
        completion, [this, today, deliver, timed](CompletionOutcome outcome, std::exception_ptr error) {
          deliver(timed([this, today, outcome = std::move(outcome), error]() -> Reply {
            if (error) return storeFailure(error);
            return {200, resultsEnvelope(today->dayId, today->puzzle, outcome.stats, outcome.record.seconds)};
          }));
        });
    return true;
  }

  if (script == "zq_add_pushID") {
    PushRegistration registration = readPushRegistration(in);
    if (in.error()) return false;
    registration.nowEpochSeconds = clock_.nowEpochSeconds();
    if (!writes_.allow(address, registration.nowEpochSeconds))
      return deliver(timed(now(rateLimited(RateLimit::kWrites)))), true;
    store_.savePushRegistrationThen(registration, [this, deliver, timed](bool, std::exception_ptr error) {
      deliver(timed([this, error]() -> Reply {
        if (error) return storeFailure(error);
        return {200, okEnvelope(nlohmann::json{{"status", 1}})};
      }));
    });
    return true;
  }
  return false;
}

Reply GameService::rateLimited(RateLimit limit) {
  static Counter& newDevices = metrics().counter("tessarune_rate_limited_total", {{"limit", "new_devices"}});
  static Counter& writes = metrics().counter("tessarune_rate_limited_total", {{"limit", "writes"}});
  (limit == RateLimit::kNewDevices ? newDevices : writes).add();
  return refusal(429, "TOO MANY REQUESTS");
}

void GameService::noteStoreFailure(const std::string& cause) {
  // A failing disk fails every request: one line per period, with how many were not written.
  std::string line;
  {
    std::lock_guard lock(failureMutex_);
    const std::int64_t now = clock_.nowEpochSeconds();
    if (lastFailureLog_ != 0 && now - lastFailureLog_ < limits_.failureLogSeconds && now >= lastFailureLog_) {
      ++failuresUnlogged_;
      return;
    }
    line = "tessarune-server: storage failure: " + cause;
    if (failuresUnlogged_ > 0)
      line += " (and " + std::to_string(failuresUnlogged_) + " more since the last report)";
    lastFailureLog_ = now;
    failuresUnlogged_ = 0;
  }
  if (limits_.log) {
    limits_.log(line);
  } else {
    logLine(LogPriority::kError, line);
  }
}

const GameService::Today& GameService::today() { return *localToday(true); }

const GameService::Today* GameService::localToday(bool build) {
  // Each thread keeps its own reference to today's answers, so the hot path touches no shared
  // reference count or lock; it reloads only when the day (or the service) changes.
  struct Local {
    std::uint64_t serial = 0;
    std::shared_ptr<const Today> today;
  };
  thread_local Local local;
  const std::int64_t dayId = clock_.todayId();
  if (local.serial == serial_ && local.today && local.today->dayId == dayId) return local.today.get();
  auto shared = today_.load();
  if (!shared || shared->dayId != dayId) {
    if (!build) return nullptr;
    shared = sharedToday(dayId);
  }
  local.today = std::move(shared);
  local.serial = serial_;
  return local.today.get();
}

std::optional<Reply> GameService::answerFromMemory(std::string_view script, const ParamLookup& params,
                                                   const std::string& address) {
  // Timed like handle(), so the figures cover requests answered on the I/O thread too.
  const auto started = std::chrono::steady_clock::now();
  std::optional<Reply> reply = memoryAnswer(script, params);
  if (reply)
    recordRequest(script, reply->httpStatus,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), address);
  return reply;
}

std::optional<Reply> GameService::memoryAnswer(std::string_view script, const ParamLookup& params) {
  ParamReader in(params);
  if (script == "zq_check_current") return checkCurrent(in);
  if (script != "zq_get_current") return std::nullopt;
  const std::string device = in.deviceId();
  const std::int64_t currentId = in.number("CURRENTID", -1, kMaxDayId);
  if (in.error()) return refusal(400, in.error()->message);
  const Today* day = localToday(false);
  if (!day) return std::nullopt;
  if (currentId == day->dayId) return Reply{200, day->sameAnswer};
  if (!starts_.find(day->dayId, device)) return std::nullopt;
  return Reply{200, day->puzzleAnswer};
}

std::shared_ptr<const GameService::Today> GameService::sharedToday(std::int64_t dayId) {
  auto current = today_.load();
  if (current && current->dayId == dayId) return current;
  std::lock_guard lock(todayMutex_);
  current = today_.load();
  if (current && current->dayId == dayId) return current;
  auto next = std::make_shared<Today>();
  next->dayId = dayId;
  next->puzzle = puzzleOfDay(dayId);
  nlohmann::json record = puzzleToJson(next->puzzle);
  record["id"] = dayId;
  record["status"] = 1;
  next->puzzleAnswer = okEnvelope(record);
  next->sameAnswer = okEnvelope(nlohmann::json{{"status", 2}});
  today_.store(next);
  return next;
}

std::optional<Puzzle> GameService::storedPuzzle(std::int64_t dayId) {
  auto text = store_.dayPuzzle(dayId);
  if (!text) return std::nullopt;
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return puzzleFromJson(parsed);
}

Puzzle GameService::puzzleOfDay(std::int64_t dayId) {
  if (auto stored = storedPuzzle(dayId)) return *stored;
  const std::string candidate = puzzleToJson(bank_.forDay(dayId)).dump();
  auto parsed = nlohmann::json::parse(store_.fixDayPuzzle(dayId, candidate), nullptr, false);
  auto puzzle = parsed.is_discarded() ? std::nullopt : puzzleFromJson(parsed);
  if (!puzzle) throw StoreError("stored puzzle of day " + std::to_string(dayId) + " is unreadable");
  return *puzzle;
}

std::optional<std::int64_t> GameService::startOf(std::int64_t dayId, const std::string& deviceId) {
  if (auto cached = starts_.find(dayId, deviceId)) return cached;
  auto stored = store_.startedAt(dayId, deviceId);
  if (stored) starts_.remember(dayId, deviceId, *stored);
  return stored;
}

Reply GameService::getCurrent(ParamReader& in, const std::string& address) {
  const std::string device = in.deviceId();
  const std::int64_t currentId = in.number("CURRENTID", -1, kMaxDayId);
  if (in.error()) return refusal(400, in.error()->message);
  const Today& day = today();
  if (currentId == day.dayId) return {200, day.sameAnswer};
  if (!starts_.find(day.dayId, device)) {
    const std::int64_t now = clock_.nowEpochSeconds();
    if (!newDevices_.allow(address, now)) return rateLimited(RateLimit::kNewDevices);
    if (!writes_.allow(address, now)) return rateLimited(RateLimit::kWrites);
    // The first download starts this device's clock; the store keeps an earlier start if there is one.
    auto start =
        store_.recordStart(day.dayId, device, clock_.nowEpochSeconds(), countries_.countryOfAddress(address));
    starts_.remember(day.dayId, device, start.startedAtEpochSeconds);
  }
  return {200, day.puzzleAnswer};
}

Reply GameService::checkCurrent(ParamReader& in) {
  in.deviceId();
  const std::int64_t currentId = in.number("CURRENTID", -1, kMaxDayId);
  if (in.error()) return refusal(400, in.error()->message);
  static const std::string newer = okEnvelope(nlohmann::json{{"status", 1}});
  static const std::string same = okEnvelope(nlohmann::json{{"status", 2}});
  return {200, currentId == clock_.todayId() ? same : newer};
}

Reply GameService::getResults(ParamReader& in, const std::string& address) {
  const std::string device = in.deviceId();
  const std::int64_t dayId = in.number("CURRENTID", -1, kMaxDayId);
  const std::string solution = in.word("SOLUTION");
  in.number("VERSION", 0, 9999);
  if (in.error()) return refusal(400, in.error()->message);

  const Today& day = today();
  // A later day's answers stay hidden, whatever another server may have stored already.
  if (dayId > day.dayId) return refusal(400, "UNKNOWN PUZZLE");
  if (dayId != day.dayId) return endedDayResults(dayId, day.dayId, device, solution, address);

  const auto startedAt = startOf(dayId, device);
  const auto wordIndex = day.puzzle.answerIndex(solution);
  if (startedAt && wordIndex)
    return countCompletion(dayId, day.puzzle, device, *wordIndex, *startedAt, address);
  // Not counted: a device that never downloaded today's puzzle, or a wrong answer.
  const std::int64_t now = clock_.nowEpochSeconds();
  auto stats = store_.dayStats(dayId);
  return {200, okEnvelope(resultsRecord(dayId, day.puzzle, *stats,
                                        uncountedSeconds(dayId, device, startedAt, now)))};
}

Reply GameService::countCompletion(std::int64_t dayId, const Puzzle& puzzle, const std::string& device,
                                   int wordIndex, std::int64_t startedAt, const std::string& address) {
  const std::int64_t now = clock_.nowEpochSeconds();
  if (!writes_.allow(address, now)) return rateLimited(RateLimit::kWrites);
  CompletionInput completion{dayId,
                             device,
                             wordIndex,
                             std::max<std::int64_t>(0, now - startedAt),
                             countries_.countryOfAddress(address),
                             now};
  auto outcome = store_.recordCompletion(completion);
  return {200, resultsEnvelope(dayId, puzzle, outcome.stats, outcome.record.seconds)};
}

Reply GameService::endedDayResults(std::int64_t dayId, std::int64_t todayId, const std::string& device,
                                   const std::string& solution, const std::string& address) {
  auto puzzle = isDayId(dayId) ? storedPuzzle(dayId) : std::nullopt;
  if (!puzzle) return refusal(400, "UNKNOWN PUZZLE");
  // The device's own completion of that day: its figures, read only.
  if (auto own = store_.completionOf(dayId, device)) {
    return {200, okEnvelope(resultsRecord(dayId, *puzzle, *store_.dayStats(dayId), own->seconds))};
  }
  // Finished just before midnight and sent just after: it still counts on its own day.
  const std::int64_t now = clock_.nowEpochSeconds();
  const bool inGrace = dayId + kSecondsPerDay == todayId && now - todayId < limits_.completionGraceSeconds;
  const auto startedAt = inGrace ? store_.startedAt(dayId, device) : std::nullopt;
  if (!startedAt) return refusal(400, "PUZZLE HAS ENDED");
  if (const auto wordIndex = puzzle->answerIndex(solution)) {
    return countCompletion(dayId, *puzzle, device, *wordIndex, *startedAt, address);
  }
  return {200, okEnvelope(resultsRecord(dayId, *puzzle, *store_.dayStats(dayId),
                                        std::max<std::int64_t>(0, now - *startedAt)))};
}

std::int64_t GameService::uncountedSeconds(std::int64_t dayId, const std::string& deviceId,
                                           std::optional<std::int64_t> startedAt, std::int64_t now) {
  // The stored completion if there is one, else the time since the device's download.
  if (auto own = store_.completionOf(dayId, deviceId)) return own->seconds;
  return startedAt ? std::max<std::int64_t>(0, now - *startedAt) : 0;
}

Reply GameService::getYesterday(ParamReader& in) {
  in.deviceId();
  if (in.error()) return refusal(400, in.error()->message);
  const std::int64_t dayId = today().dayId - kSecondsPerDay;
  const Puzzle puzzle = puzzleOfDay(dayId);
  auto stats = store_.dayStats(dayId);
  nlohmann::json record = {{"id", dayId}, {"started", stats->started}, {"completed", stats->completed}};
  addLeadingCountries(record, *stats);
  record["solutions"] = solutions(puzzle, *stats);
  return {200, okEnvelope(record)};
}

Reply GameService::getCountries(ParamReader& in) {
  in.deviceId();
  const std::int64_t dayId = in.number("CURRENTID", -1, kMaxDayId);
  if (in.error()) return refusal(400, in.error()->message);
  if (!isDayId(dayId)) return refusal(400, "CURRENTID INVALID");
  auto stats = store_.dayStats(dayId);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [iso, completed] : stats->countries) {
    if (iso == kNoCountry) continue;
    list.push_back({{"iso", iso}, {"country", countries_.nameOf(iso)}, {"completed", completed}});
  }
  return {200, okEnvelope(list)};
}

Reply GameService::addPushId(ParamReader& in, const std::string& address) {
  PushRegistration registration = readPushRegistration(in);
  if (in.error()) return refusal(400, in.error()->message);
  registration.nowEpochSeconds = clock_.nowEpochSeconds();
  if (!writes_.allow(address, registration.nowEpochSeconds)) return rateLimited(RateLimit::kWrites);
  store_.savePushRegistration(registration);
  return {200, okEnvelope(nlohmann::json{{"status", 1}})};
}

nlohmann::json GameService::solutions(const Puzzle& puzzle, const DayStats& stats) const {
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < puzzle.answers.size(); ++i) {
    list.push_back({{"word", puzzle.answers[i].word},
                    {"def", puzzle.answers[i].definition},
                    {"count", stats.wordCount(static_cast<int>(i))}});
  }
  return list;
}

void GameService::addLeadingCountries(nlohmann::json& record, const DayStats& stats) const {
  std::size_t next = 0;
  for (int place = 1; place <= 3; ++place) {
    while (next < stats.countries.size() && stats.countries[next].first == kNoCountry) ++next;
    const std::string key = "c" + std::to_string(place);
    if (next < stats.countries.size()) {
      const auto& [iso, completed] = stats.countries[next++];
      record[key] = iso;
      record[key + "en"] = countries_.nameOf(iso);
      record[key + "n"] = completed;
    } else {
      record[key] = kNoCountry;
      record[key + "en"] = "";
      record[key + "n"] = 0;
    }
  }
}

nlohmann::json GameService::resultsRecord(std::int64_t dayId, const Puzzle& puzzle, const DayStats& stats,
                                          std::int64_t timeCompleteSeconds) const {
  nlohmann::json record = {{"id", dayId},
                           {"timeComplete", timeCompleteSeconds},
                           {"started", stats.started},
                           {"completed", stats.completed}};
  addLeadingCountries(record, stats);
  record["solutions"] = solutions(puzzle, stats);
  // The player's time is under `under` steps of 10 seconds.
  const std::int64_t under = stepOf(timeCompleteSeconds) + 1;
  record["under"] = under;
  record["underCount"] = stats.completedUnder(under);
  nlohmann::json times = nlohmann::json::array();
  for (int i = 0; i < kTimesInChart; ++i) {
    times.push_back(static_cast<std::size_t>(i) < stats.stepCounts.size() ? stats.stepCounts[i] : 0);
  }
  record["times"] = times;
  return record;
}

std::string GameService::resultsEnvelope(std::int64_t dayId, const Puzzle& puzzle,
                                         const std::shared_ptr<const DayStats>& stats,
                                         std::int64_t timeCompleteSeconds) const {
  // The record without its three per-player keys, written out once. Its keys come out sorted, so
  // "timeComplete" goes right before "times" (the last key) and "under" and "underCount" after it.
  struct Base {
    std::shared_ptr<const DayStats> stats;  // held, so the address is never another's
    const GameService* service = nullptr;   // whose country names it holds
    const Puzzle* puzzle = nullptr;
    std::int64_t dayId = 0;
    std::string text;       // the encoded body, up to its closing brace
    std::size_t times = 0;  // where "times" starts in it
  };
  thread_local Base base;
  if (base.stats != stats || base.service != this || base.puzzle != &puzzle || base.dayId != dayId ||
      base.text.empty()) {
    nlohmann::json record = resultsRecord(dayId, puzzle, *stats, 0);
    record.erase("timeComplete");
    record.erase("under");
    record.erase("underCount");
    std::string text = encodeBody(record);
    const auto times = text.rfind("\"times\":");
    if (times == std::string::npos || text.back() != '}') {
      return okEnvelope(resultsRecord(dayId, puzzle, *stats, timeCompleteSeconds));
    }
    text.pop_back();
    base = {stats, this, &puzzle, dayId, std::move(text), times};
  }
  const std::int64_t under = stepOf(timeCompleteSeconds) + 1;
  std::string out;
  out.reserve(base.text.size() + 80);
  out += "OK###";
  out.append(base.text, 0, base.times);
  out += "\"timeComplete\":" + std::to_string(timeCompleteSeconds) + ",";
  out.append(base.text, base.times, std::string::npos);
  out += ",\"under\":" + std::to_string(under) +
         ",\"underCount\":" + std::to_string(stats->completedUnder(under)) + "}###OK";
  return out;
}

}  // namespace tr::gameserver
