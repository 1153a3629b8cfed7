#include "gameserver/reminders.hpp"

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>

#include "gameserver/log.hpp"
#include "gameserver/metrics.hpp"
#include "gameserver/push_service_client.hpp"
#include "gameserver/sql.hpp"
#include "gameserver/store.hpp"

namespace tr::gameserver {

namespace {

enum ReminderStatement : int {
  kPlanDue = 1000,
  kPlanDueAfter,
  kClaimDue,
  kTakeOver,
  kMarkDone,
  kMarkAllSent,
  kMarkInvalidRegistration,
  kMarkRetry,
  kCloseOldClaims,
  kDeleteOldClaims,
};

enum ClaimState : std::int64_t { kClaimed = 0, kSent = 1, kFailed = 2, kInvalid = 3 };

std::unique_ptr<SqlConnection> openConnection(const std::string& url) {
  if (url.rfind("sqlite:", 0) == 0) return openSqlite(url.substr(7));
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return openPostgres(url);
  throw StoreError("database must be sqlite:PATH or postgresql://...");
}

void prepareReminderStatements(SqlConnection& c) {
  // Planning reads the next devices due in key order from where the last claim stopped, so a day is
  // read once however many claims it takes; the claim then meets the primary key, so another server
  // claiming the same devices at the same time takes nothing twice. Devices that started today's
  // puzzle and refused identifiers are left out.
  // Two forms, from the start of a second or after a device in it: SQLite walks the index by both
  // columns only for the row value alone.
  const std::string filters =
      " AND r.invalid_at IS NULL"
      " AND NOT EXISTS (SELECT 1 FROM reminder_claims c WHERE c.day_id = ? AND c.device_id = r.device_id)"
      " AND NOT EXISTS (SELECT 1 FROM starts s WHERE s.day_id = ? AND s.device_id = r.device_id)"
      " ORDER BY r.due_second, r.device_id LIMIT ?";
  c.prepare(kPlanDue,
            "SELECT r.due_second, r.device_id FROM push_registrations r"
            " WHERE r.due_second >= ? AND r.due_second <= ?" +
                filters);
  c.prepare(kPlanDueAfter,
            "SELECT r.due_second, r.device_id FROM push_registrations r"
            " WHERE (r.due_second, r.device_id) > (?, ?) AND r.due_second <= ?" +
                filters);
  c.prepare(
      kClaimDue,
      std::string("INSERT INTO reminder_claims (day_id, device_id, push_id, platform, state, attempts,"
                  " claimed_by, lease_until, updated_at)"
                  " SELECT CAST(? AS BIGINT), r.device_id, r.push_id, r.platform, 0, 0, CAST(? AS TEXT),"
                  " CAST(? AS BIGINT), CAST(? AS BIGINT) FROM push_registrations r"
                  " WHERE r.invalid_at IS NULL AND r.device_id IN ") +
          (c.dialect() == SqlDialect::kSqlite ? "(SELECT value FROM json_each(?))"
                                              : "(SELECT json_array_elements_text(CAST(? AS json)))") +
          " ON CONFLICT (day_id, device_id) DO NOTHING RETURNING device_id, push_id, platform");
  c.prepare(
      kTakeOver,
      "UPDATE reminder_claims SET claimed_by = ?, lease_until = ?, updated_at = ?"
      " WHERE day_id = ? AND state = 0 AND lease_until < ? AND device_id IN"
      " (SELECT device_id FROM reminder_claims WHERE day_id = ? AND state = 0 AND lease_until < ? LIMIT ?)"
      " RETURNING device_id, push_id, platform, attempts");
  c.prepare(kMarkDone,
            "UPDATE reminder_claims SET state = ?, updated_at = ?"
            " WHERE day_id = ? AND device_id = ? AND claimed_by = ? AND state = 0");
  // A whole accepted batch in one statement; the devices come as one JSON array.
  c.prepare(kMarkAllSent,
            std::string("UPDATE reminder_claims SET state = 1, updated_at = ?"
                        " WHERE day_id = ? AND claimed_by = ? AND state = 0 AND device_id IN ") +
                (c.dialect() == SqlDialect::kSqlite ? "(SELECT value FROM json_each(?))"
                                                    : "(SELECT json_array_elements_text(CAST(? AS json)))"));
  c.prepare(kMarkInvalidRegistration,
            "UPDATE push_registrations SET invalid_at = ? WHERE device_id = ? AND push_id = ?");
  // Claims of past days that never finished are given up; those older than the kept days go, a
  // chunk at a time, so no round holds the database for long.
  c.prepare(kCloseOldClaims,
            "UPDATE reminder_claims SET state = 2, updated_at = ? WHERE day_id < ? AND state = 0");
  c.prepare(kDeleteOldClaims,
            "DELETE FROM reminder_claims WHERE day_id < ? AND device_id IN"
            " (SELECT device_id FROM reminder_claims WHERE day_id < ? LIMIT 5000)");
  c.prepare(kMarkRetry,
            "UPDATE reminder_claims SET attempts = attempts + 1, lease_until = ?, state = ?, updated_at = ?"
            " WHERE day_id = ? AND device_id = ? AND claimed_by = ? AND state = 0");
}

std::string randomServerId() {
  std::random_device seed;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 16; ++i) id += kHex[seed() % 16];
  return id;
}

void logLine(const std::string& text) {
  tr::gameserver::logLine(LogPriority::kWarning, "tessarune-server: reminders: " + text);
}

}  // namespace

std::int64_t reminderSecondOfDay(std::int64_t tzOffsetSeconds, std::int64_t minutes,
                                 std::int64_t localSecondOfDay) {
  const std::int64_t s = (localSecondOfDay + minutes * 60 - tzOffsetSeconds) % kSecondsPerDay;
  return s < 0 ? s + kSecondsPerDay : s;
}

ReminderDayCounts readReminderCounts(SqlConnection& connection, std::int64_t dayId) {
  ReminderDayCounts counts;
  auto rows = connection.query("SELECT state, COUNT(*) FROM reminder_claims WHERE day_id = ? GROUP BY state",
                               {dayId});
  for (const auto& row : rows) {
    const auto n = cellInt(row, 1);
    switch (cellInt(row, 0)) {
      case kClaimed:
        counts.claimed = n;
        break;
      case kSent:
        counts.sent = n;
        break;
      case kFailed:
        counts.failed = n;
        break;
      case kInvalid:
        counts.invalid = n;
        break;
      default:
        break;
    }
  }
  return counts;
}

ReminderSender::ReminderSender(const std::string& databaseUrl, const Clock& clock, ReminderSettings settings,
                               Sleep sleep)
    : databaseUrl_(databaseUrl),
      clock_(clock),
      settings_(std::move(settings)),
      sleep_(std::move(sleep)),
      serverId_(randomServerId()) {
  settings_.batchSize = std::clamp(settings_.batchSize, 1, 10000);
  settings_.ratePerSecond = std::max(1, settings_.ratePerSecond);
  settings_.attemptsPerBatch = std::max(1, settings_.attemptsPerBatch);
  settings_.roundsPerClaim = std::max(1, settings_.roundsPerClaim);
  if (!sleep_) sleep_ = [this](std::chrono::milliseconds d) { waitFor(d); };
  if (settings_.pushUrl.rfind("http://", 0) == 0 && settings_.pushUrl.rfind("http://127.", 0) != 0 &&
      settings_.pushUrl.rfind("http://localhost", 0) != 0 &&
      settings_.pushUrl.rfind("http://[::1]", 0) != 0) {
    logLine("the push service is reached without TLS; its API key crosses the network in the clear");
  }
  push_ = std::make_unique<PushServiceClient>(settings_.pushUrl, settings_.apiKey, settings_.timeoutMs);
}

ReminderSender::~ReminderSender() { stop(); }

void ReminderSender::connect() {
  if (connection_ && connection_->healthy()) return;
  connection_.reset();
  auto connection = openConnection(databaseUrl_);
  // Planning looks devices up all over the registrations, starts and claims: with them in memory a
  // claim costs the same at a million devices as at a thousand.
  if (connection->dialect() == SqlDialect::kSqlite) {
    connection->exec("PRAGMA cache_size=-262144");
    // Left to itself SQLite checkpoints inside the commit that takes the log past 1,000 pages, so a
    // claim statement now and then pays for copying the log into the database. The claims land
    // all over their table, and once a day's claims span more pages than the log holds, every page
    // copied is a different one: per claim that cost doubled from 100,000 to 400,000 devices. The
    // store's checkpointer, which runs beside every sender, copies the log off this path instead.
    connection->exec("PRAGMA wal_autocheckpoint=0");
  }
  // A plan made for the cursor's values walks the index from the cursor; a generic plan, which
  // PostgreSQL may switch to after a few runs, may not.
  if (connection->dialect() == SqlDialect::kPostgres)
    connection->exec("SET plan_cache_mode = force_custom_plan");
  prepareReminderStatements(*connection);
  connection_ = std::move(connection);
}

std::vector<ReminderSender::Claim> ReminderSender::claimDue(std::int64_t dayId, std::int64_t now, int limit,
                                                            bool& more) {
  std::vector<Claim> claims;
  more = false;
  const std::int64_t nowSecond = now - dayId;
  if (cursorSecond_ < nowSecond - settings_.maxLateSeconds) {
    cursorSecond_ = nowSecond - settings_.maxLateSeconds;
    cursorDevice_.clear();
  }
  if (cursorSecond_ > nowSecond) return claims;
  // Send seconds are stored as offsets from the operator's reminder time, so the send seconds
  // [cursor, now] are one range of stored offsets, or two where they pass offset 0.
  const std::int64_t shift = settings_.localSecondOfDay % kSecondsPerDay;
  auto back = [&](std::int64_t s) {
    return ((s - shift) % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
  };
  const std::int64_t wrap = shift;  // the send second whose offset is 0
  const std::int64_t end = cursorSecond_ < wrap && wrap <= nowSecond ? wrap - 1 : nowSecond;
  const std::int64_t lo = back(cursorSecond_), hi = back(end);
  const bool fresh = cursorDevice_.empty();
  std::vector<std::pair<std::int64_t, std::string>> planned;
  inTransaction(*connection_, [&] {
    planned.clear();
    claims.clear();
    const auto n = static_cast<std::int64_t>(limit);
    auto rows = fresh ? connection_->run(kPlanDue, {lo, hi, dayId, dayId, n})
                      : connection_->run(kPlanDueAfter, {lo, cursorDevice_, hi, dayId, dayId, n});
    if (rows.empty()) return;
    nlohmann::json devices = nlohmann::json::array();
    for (const auto& row : rows) {
      planned.emplace_back(cellInt(row, 0), cellText(row, 1));
      devices.push_back(planned.back().second);
    }
    // Another server claiming the same devices now makes these wait for its commit, then skip them.
    auto won =
        connection_->run(kClaimDue, {dayId, serverId_, now + settings_.leaseSeconds, now, devices.dump()});
    for (const auto& row : won) claims.push_back({cellText(row, 0), cellText(row, 1), cellText(row, 2), 0});
  });
  // Committed: every device planned is claimed now, by this server or by another, whose claims are
  // taken over if it dies before it sends them. So the cursor moves past them, and past the
  // range once it is read to its end.
  if (static_cast<int>(planned.size()) >= limit) {
    cursorSecond_ = (planned.back().first + shift) % kSecondsPerDay;
    cursorDevice_ = planned.back().second;
    more = true;
  } else {
    cursorSecond_ = end + 1;
    cursorDevice_.clear();
    more = end < nowSecond;
  }
  return claims;
}

std::vector<ReminderSender::Claim> ReminderSender::takeOverExpired(std::int64_t dayId, std::int64_t now,
                                                                   int limit) {
  std::vector<Claim> claims;
  inTransaction(*connection_, [&] {
    auto rows = connection_->run(kTakeOver, {serverId_, now + settings_.leaseSeconds, now, dayId, now, dayId,
                                             now, static_cast<std::int64_t>(limit)});
    for (const auto& row : rows)
      claims.push_back({cellText(row, 0), cellText(row, 1), cellText(row, 2), cellInt(row, 3)});
  });
  return claims;
}

void ReminderSender::tidy(std::int64_t dayId, std::int64_t now) {
  if (dayId != tidiedDay_) {
    inTransaction(*connection_, [&] { connection_->run(kCloseOldClaims, {now, dayId}); });
    tidiedDay_ = dayId;
    oldClaimsLeft_ = true;
  }
  if (!oldClaimsLeft_) return;
  const std::int64_t keepFrom =
      dayId - static_cast<std::int64_t>(std::max(1, settings_.keepDays)) * kSecondsPerDay;
  std::int64_t before = 0;
  inTransaction(*connection_, [&] {
    before = cellInt(connection_->query("SELECT COUNT(*) FROM (SELECT 1 FROM reminder_claims WHERE day_id < ?"
                                        " LIMIT 5001) AS old",
                                        {keepFrom})[0],
                     0);
    if (before > 0) connection_->run(kDeleteOldClaims, {keepFrom, keepFrom});
  });
  oldClaimsLeft_ = before > 5000;
}

void ReminderSender::waitFor(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, duration, [this] { return stopping_; });
}

void ReminderSender::pace(std::size_t messages) {
  const auto now = std::chrono::steady_clock::now();
  if (nextSendAt_ > now) waitFor(std::chrono::duration_cast<std::chrono::milliseconds>(nextSendAt_ - now));
  nextSendAt_ = std::max(nextSendAt_, now) + std::chrono::microseconds(static_cast<std::int64_t>(messages) *
                                                                       1000000 / settings_.ratePerSecond);
}

void ReminderSender::sendClaims(std::int64_t dayId, const std::vector<Claim>& claims, ReminderRound& round) {
  auto& m = metrics();
  for (std::size_t first = 0; first < claims.size(); first += static_cast<std::size_t>(settings_.batchSize)) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;  // the claims left wait out their lease
    }
    const std::size_t end = std::min(claims.size(), first + static_cast<std::size_t>(settings_.batchSize));
    std::vector<PushMessage> messages;
    for (std::size_t i = first; i < end; ++i)
      messages.push_back(
          {std::to_string(dayId) + ":" + claims[i].deviceId, claims[i].pushId, claims[i].platform});
    pace(messages.size());
    PushOutcome outcome;
    for (int attempt = 0; attempt < settings_.attemptsPerBatch; ++attempt) {
      if (attempt > 0) {
        sleep_(std::chrono::milliseconds(static_cast<std::int64_t>(settings_.backoffMs) << (attempt - 1)));
        std::lock_guard lock(mutex_);
        if (stopping_) break;  // the outcome stays a failure, so the claims wait for a later round
      }
      const auto started = std::chrono::steady_clock::now();
      outcome = push_->send(settings_.text, messages);
      m.observe("tessarune_push_request_seconds", {},
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      if (outcome.kind != PushOutcome::Kind::kRetryable) break;
    }
    const std::int64_t now = clock_.nowEpochSeconds();
    if (outcome.kind != PushOutcome::Kind::kAccepted) {
      logLine(outcome.error + "; " + std::to_string(messages.size()) + " reminders wait for a later round");
    }
    inTransaction(*connection_, [&] {
      if (outcome.kind == PushOutcome::Kind::kAccepted) {
        nlohmann::json sent = nlohmann::json::array();
        for (std::size_t i = first; i < end; ++i) {
          const Claim& claim = claims[i];
          if (outcome.invalidIds.count(claim.pushId) == 0) {
            sent.push_back(claim.deviceId);
            continue;
          }
          connection_->run(kMarkDone, {kInvalid, now, dayId, claim.deviceId, serverId_});
          connection_->run(kMarkInvalidRegistration, {now, claim.deviceId, claim.pushId});
          ++round.invalid;
        }
        if (!sent.empty()) connection_->run(kMarkAllSent, {now, dayId, serverId_, sent.dump()});
        round.sent += static_cast<int>(sent.size());
        return;
      }
      for (std::size_t i = first; i < end; ++i) {
        const Claim& claim = claims[i];
        // A failing service delays the reminder: the claim comes round again once its lease runs out,
        // a little later each time, until it has failed too often today.
        const std::int64_t tries = claim.attempts + 1;
        const bool giveUp = tries >= settings_.roundsPerClaim;
        const std::int64_t delay = std::min<std::int64_t>(
            settings_.leaseSeconds, std::int64_t{30} << std::min<std::int64_t>(tries, 10));
        connection_->run(kMarkRetry,
                         {now + delay, giveUp ? kFailed : kClaimed, now, dayId, claim.deviceId, serverId_});
        ++(giveUp ? round.givenUp : round.failed);
      }
    });
  }
}

ReminderRound ReminderSender::runOnce() {
  ReminderRound round;
  const std::int64_t now = clock_.nowEpochSeconds();
  const std::int64_t dayId = dayIdOf(now);
  if (dayId != cursorDay_) {
    cursorDay_ = dayId;
    cursorSecond_ = 0;
    cursorDevice_.clear();
  }
  try {
    connect();
    tidy(dayId, now);
    for (;;) {
      auto claims = takeOverExpired(dayId, now, settings_.batchSize);
      if (claims.empty()) break;
      round.planned += static_cast<int>(claims.size());
      sendClaims(dayId, claims, round);
    }
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
      }
      const auto started = std::chrono::steady_clock::now();
      bool more = false;
      auto claims = claimDue(dayId, now, settings_.batchSize, more);
      metrics().observe("tessarune_reminder_plan_seconds", {},
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      round.planned += static_cast<int>(claims.size());
      // Fewer claims than planned only means another server took the rest; the cursor went on anyway.
      sendClaims(dayId, claims, round);
      if (!more) break;
    }
    if (loggedDbFailure_.exchange(false)) logLine("database reachable again");
  } catch (const StoreError& e) {
    // Claims already written stay; the next round picks up where this one stopped.
    metrics().add("tessarune_db_errors_total", {{"cause", "reminders"}});
    if (!loggedDbFailure_.exchange(true)) logLine(std::string("database failure: ") + e.what());
    connection_.reset();
  }
  auto& m = metrics();
  m.add("tessarune_reminders_planned_total", {}, round.planned);
  m.add("tessarune_reminders_sent_total", {}, round.sent);
  m.add("tessarune_reminders_invalid_total", {}, round.invalid);
  m.add("tessarune_reminders_failed_total", {}, round.failed + round.givenUp);
  return round;
}

void ReminderSender::start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] {
    for (;;) {
      runOnce();
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, std::chrono::milliseconds(settings_.tickMs), [this] { return stopping_; }))
        return;
    }
  });
}

void ReminderSender::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace tr::gameserver
