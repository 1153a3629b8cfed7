// The daily reminder: once a day per registered device, at the operator's local time in the device's
// standard offset plus its MINUTES, one notification through the push service. Each send is claimed in
// the database first (one row per device and day), so restarts and several servers on one database
// neither lose nor double a reminder; the claim's key also goes to the push service, which drops a
// repeat of a send that was cut off after it had arrived.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gameserver/clock.hpp"

namespace tr::gameserver {

class SqlConnection;
class PushServiceClient;

struct ReminderSettings {
  std::string pushUrl;  // the push service's base URL; no reminders when empty
  std::string apiKey;   // from a file or the environment, never the command line
  std::int64_t localSecondOfDay = 9 * 3600;
  std::string text = "A NEW ANAGRAM IS WAITING";
  int batchSize = 500;              // notifications per request to the push service
  int ratePerSecond = 1000;         // notifications per second at most
  int timeoutMs = 10000;            // per request
  int attemptsPerBatch = 3;         // tries of one request before the batch waits for a later round
  int backoffMs = 500;              // first wait between tries, doubled each time
  int roundsPerClaim = 6;           // rounds a claim may fail before it is given up for the day
  std::int64_t leaseSeconds = 300;  // a claim not finished in this time is taken over (server clock)
  int tickMs = 1000;                // how often the sender looks for due reminders
  // A reminder found this much after its time (the server was down) is not sent late at night.
  std::int64_t maxLateSeconds = 3 * 3600;
  int keepDays = 3;  // claims of older days are deleted, a chunk each round
};

// Seconds after UTC midnight at which a device's reminder falls, given its zone's standard offset,
// its MINUTES and the operator's local time of day.
std::int64_t reminderSecondOfDay(std::int64_t tzOffsetSeconds, std::int64_t minutes,
                                 std::int64_t localSecondOfDay);

struct ReminderRound {
  int planned = 0;  // claims taken this round (new and taken over)
  int sent = 0;     // accepted by the push service
  int invalid = 0;  // identifiers the push service refused
  int failed = 0;   // left for a later round
  int givenUp = 0;  // claims that failed too often today
};

// Figures of one day's reminders, read from the claims.
struct ReminderDayCounts {
  std::int64_t claimed = 0;  // not finished yet
  std::int64_t sent = 0;
  std::int64_t failed = 0;
  std::int64_t invalid = 0;
};

ReminderDayCounts readReminderCounts(SqlConnection& connection, std::int64_t dayId);

class ReminderSender {
 public:
  using Sleep = std::function<void(std::chrono::milliseconds)>;

  // Opens its own connection to the database (the schema must be migrated already). `sleep` waits
  // between tries of a request; the default sleeps, but wakes when the sender stops.
  ReminderSender(const std::string& databaseUrl, const Clock& clock, ReminderSettings settings,
                 Sleep sleep = nullptr);
  ~ReminderSender();
  ReminderSender(const ReminderSender&) = delete;
  ReminderSender& operator=(const ReminderSender&) = delete;

  // Claims and sends everything due by now; returns what it did. Database and push-service failures
  // are logged and counted, never thrown.
  ReminderRound runOnce();

  // Runs rounds on a thread of its own every tickMs until stop().
  void start();
  void stop();

  const std::string& serverId() const { return serverId_; }

 private:
  struct Claim {
    std::string deviceId;
    std::string pushId;
    std::string platform;
    std::int64_t attempts = 0;
  };

  void connect();
  // Claims the next devices due after the cursor, at most `limit`, and moves the cursor past every
  // device it looked at: each was claimed by this call or by another server. `more` is false once
  // everything due by now has been looked at.
  std::vector<Claim> claimDue(std::int64_t dayId, std::int64_t now, int limit, bool& more);
  std::vector<Claim> takeOverExpired(std::int64_t dayId, std::int64_t now, int limit);
  void tidy(std::int64_t dayId, std::int64_t now);
  void sendClaims(std::int64_t dayId, const std::vector<Claim>& claims, ReminderRound& round);
  void pace(std::size_t messages);
  void waitFor(std::chrono::milliseconds duration);

  std::string databaseUrl_;
  const Clock& clock_;
  ReminderSettings settings_;
  Sleep sleep_;
  std::string serverId_;
  std::unique_ptr<SqlConnection> connection_;
  std::unique_ptr<PushServiceClient> push_;
  std::chrono::steady_clock::time_point nextSendAt_{};
  // Planning goes through the day's send seconds in order, and within a second by device: every
  // device before (cursorSecond_, cursorDevice_) has been claimed, by this server or another.
  std::int64_t cursorDay_ = -1;    // the day the cursor belongs to
  std::int64_t cursorSecond_ = 0;  // send second of the UTC day
  std::string cursorDevice_;       // the last device passed in that second; empty: none yet
  std::int64_t tidiedDay_ = -1;
  bool oldClaimsLeft_ = true;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
  std::atomic<bool> loggedDbFailure_{false};
};

}  // namespace tr::gameserver
