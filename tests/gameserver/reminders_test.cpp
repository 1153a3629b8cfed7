// The daily reminders against the stand-in push service on 127.0.0.1, on both databases, under a
// hand-driven server clock: when each device's reminder goes out, who is left out, failures of the
// push service, two servers on one database, and a server killed in the middle of a batch.
#include "gameserver/reminders.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "child_process.hpp"
#include "gameserver/push_service_client.hpp"
#include "gameserver/push_standin.hpp"
#include "gameserver/sql.hpp"
#include "gameserver/store.hpp"
#include "test_support.hpp"

namespace tr::gameserver {
namespace {

constexpr std::int64_t kDay = 1784073600;  // 2026-07-15
constexpr const char* kKey = "test-key";

std::int64_t at(int hours, int minutes, int seconds = 0) {
  return kDay + hours * 3600 + minutes * 60 + seconds;
}

class ReminderTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres" && !testing::postgresTestUrl())
      GTEST_SKIP() << "TESSARUNE_TEST_PG_URL not set";
    database_ = std::make_unique<testing::TestDatabase>(GetParam(), dir_.path());
    store_ = openStore(database_->url());
    PushStandinOptions options;
    options.apiKey = kKey;
    standin_ = std::make_unique<PushStandin>(options);
  }

  ReminderSettings settings() const {
    ReminderSettings s;
    s.pushUrl = standin_->baseUrl();
    s.apiKey = kKey;
    s.ratePerSecond = 1000000;
    s.timeoutMs = 5000;
    return s;
  }

  std::unique_ptr<ReminderSender> sender(ReminderSettings s) {
    return std::make_unique<ReminderSender>(database_->url(), clock_, std::move(s),
                                            [this](std::chrono::milliseconds d) { waits_.push_back(d); });
  }

  void registerDevice(const std::string& device, const std::string& pushId, std::int64_t tz,
                      std::int64_t minutes) {
    store_->savePushRegistration({device, pushId, "Android", tz, minutes, clock_.nowEpochSeconds()});
  }

  // Devices delivered to for the day, each with how often.
  std::map<std::string, int> deliveredOn(std::int64_t dayId) const {
    std::map<std::string, int> out;
    const std::string prefix = std::to_string(dayId) + ":";
    for (const auto& d : standin_->delivered()) {
      if (d.key.rfind(prefix, 0) == 0) ++out[d.key.substr(prefix.size())];
    }
    return out;
  }

  std::unique_ptr<SqlConnection> sql() const {
    const auto& url = database_->url();
    return url.rfind("sqlite:", 0) == 0 ? openSqlite(url.substr(7)) : openPostgres(url);
  }

  testing::TempDir dir_;
  std::unique_ptr<testing::TestDatabase> database_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<PushStandin> standin_;
  ManualClock clock_{kDay - 3600};
  std::vector<std::chrono::milliseconds> waits_;
};

struct Due {
  std::int64_t tz;
  std::int64_t minutes;
  int utcHour, utcMinute;  // the send moment on kDay, worked out by hand
};

TEST_P(ReminderTest, EachDeviceIsRemindedAtItsLocalTimeOnceADay) {
  const std::vector<std::pair<int, std::vector<Due>>> groups = {
      {9 * 3600,
       {
           {-43200, 0, 21, 0},    // UTC-12
           {-43200, 59, 21, 59},  //
           {-34200, 15, 18, 45},  // UTC-9:30
           {-18000, 5, 14, 5},    // UTC-5
           {-12600, 30, 13, 0},   // UTC-3:30
           {0, 0, 9, 0},          //
           {3600, 59, 8, 59},     // UTC+1
           {19800, 10, 3, 40},    // UTC+5:30
           {20700, 7, 3, 22},     // UTC+5:45
           {31500, 14, 0, 29},    // UTC+8:45
           {32400, 0, 0, 0},      // UTC+9: midnight UTC
           {34200, 45, 0, 15},    // UTC+9:30
           {36000, 0, 23, 0},     // UTC+10
           {45900, 20, 20, 35},   // UTC+12:45
           {50400, 0, 19, 0},     // UTC+14
           {50400, 59, 19, 59},   //
       }},
      {21 * 3600 + 45 * 60,
       {
           {-18000, 0, 2, 45},  // 21:45 at UTC-5 falls after UTC midnight
           {19800, 30, 16, 45},
           {50400, 15, 8, 0},
       }},
  };
  int group = 0;
  for (const auto& [localTime, table] : groups) {
    SCOPED_TRACE("reminder time " + std::to_string(localTime));
    standin_ = std::make_unique<PushStandin>(PushStandinOptions{"127.0.0.1", 0, kKey, std::nullopt});
    auto s = settings();
    s.localSecondOfDay = localTime;
    std::map<std::int64_t, std::set<std::string>> byMoment;
    for (std::size_t i = 0; i < table.size(); ++i) {
      const std::string device = "g" + std::to_string(group) + "-" + std::to_string(i);
      registerDevice(device, "pid-" + device, table[i].tz, table[i].minutes);
      byMoment[at(table[i].utcHour, table[i].utcMinute)].insert(device);
      EXPECT_EQ(reminderSecondOfDay(table[i].tz, table[i].minutes, localTime),
                at(table[i].utcHour, table[i].utcMinute) - kDay)
          << device;
    }
    auto reminders = sender(s);
    std::set<std::string> expected;
    for (const auto& [moment, devices] : byMoment) {
      clock_.set(moment - 1);
      reminders->runOnce();
      std::set<std::string> got;
      for (const auto& [device, times] : deliveredOn(kDay)) {
        if (device.rfind("g" + std::to_string(group) + "-", 0) == 0) got.insert(device);
      }
      EXPECT_EQ(got, expected) << "a second before " << moment - kDay;
      clock_.set(moment);
      reminders->runOnce();
      expected.insert(devices.begin(), devices.end());
    }
    clock_.set(kDay + kSecondsPerDay - 1);
    reminders->runOnce();
    reminders->runOnce();
    const auto final = deliveredOn(kDay);
    EXPECT_EQ(final.size(), table.size());
    for (const auto& [device, times] : final) EXPECT_EQ(times, 1) << device;
    EXPECT_EQ(standin_->repeats(), 0u);
    for (const auto& d : standin_->delivered()) EXPECT_EQ(d.text, "A NEW ANAGRAM IS WAITING");
    ++group;
  }
}

TEST_P(ReminderTest, DevicesThatPlayedFirstOrWereRefusedAreLeftOut) {
  registerDevice("played-before", "p1", 0, 0);
  registerDevice("played-after", "p2", 0, 0);
  registerDevice("refused", "p3", 0, 0);
  registerDevice("moved", "p4-old", 0, 0);
  standin_->markInvalid("p3");
  standin_->markInvalid("p4-old");
  store_->recordStart(kDay, "played-before", at(8, 59), "FR");
  auto reminders = sender(settings());
  clock_.set(at(9, 0));
  const auto round = reminders->runOnce();
  EXPECT_EQ(round.sent, 1);
  EXPECT_EQ(round.invalid, 2);
  store_->recordStart(kDay, "played-after", at(9, 1), "FR");
  EXPECT_EQ(deliveredOn(kDay), (std::map<std::string, int>{{"played-after", 1}}));

  // The answer is stored; the device's record says so, which is what the game reads back.
  auto invalid = sql()->query(
      "SELECT device_id FROM push_registrations WHERE invalid_at IS NOT NULL"
      " ORDER BY device_id",
      {});
  ASSERT_EQ(invalid.size(), 2u);
  EXPECT_EQ(cellText(invalid[0], 0), "moved");
  EXPECT_EQ(cellText(invalid[1], 0), "refused");
  httplib::Client client("127.0.0.1", standin_->port());
  auto record = client.Get("/api/v1/players/p3");
  ASSERT_TRUE(record);
  EXPECT_EQ(nlohmann::json::parse(record->body).value("invalid_identifier", false), true);
  record = client.Get("/api/v1/players/p2");
  ASSERT_TRUE(record);
  EXPECT_EQ(nlohmann::json::parse(record->body).value("invalid_identifier", true), false);

  // The next day: refused identifiers are not tried again, and registering again with the same one
  // keeps the verdict, while a new identifier replaces the old one and is sent to.
  registerDevice("refused", "p3", 0, 0);
  registerDevice("moved", "p4-new", 0, 0);
  const auto messagesBefore = standin_->messagesReceived();
  clock_.set(at(9, 0) + kSecondsPerDay);
  reminders->runOnce();
  EXPECT_EQ(deliveredOn(kDay + kSecondsPerDay),
            (std::map<std::string, int>{{"moved", 1}, {"played-after", 1}, {"played-before", 1}}));
  EXPECT_EQ(standin_->messagesReceived() - messagesBefore, 3u);
  for (const auto& d : standin_->delivered()) EXPECT_NE(d.pushId, "p4-old");
}

TEST_P(ReminderTest, LongOverdueRemindersAreDroppedAndOldClaimsTidied) {
  registerDevice("due-0900", "p1", 0, 0);
  registerDevice("due-1300", "p2", -4 * 3600, 0);
  auto db = sql();
  const std::string insert =
      "INSERT INTO reminder_claims (day_id, device_id, push_id, platform, state, attempts, claimed_by,"
      " lease_until, updated_at) VALUES (?, ?, 'p', 'Android', ?, 0, 'gone', 0, 0)";
  for (int i = 0; i < 3; ++i)
    db->query(insert, {kDay - 4 * kSecondsPerDay, "old" + std::to_string(i), std::int64_t{1}});
  db->query(insert, {kDay - 3 * kSecondsPerDay, "kept", std::int64_t{1}});
  db->query(insert, {kDay - kSecondsPerDay, "yesterday", std::int64_t{0}});
  // The server comes up at 13:30: the 09:00 reminder is too late to send, the 13:00 one is not.
  clock_.set(at(13, 30));
  const auto round = sender(settings())->runOnce();
  EXPECT_EQ(round.sent, 1);
  EXPECT_EQ(deliveredOn(kDay), (std::map<std::string, int>{{"due-1300", 1}}));
  EXPECT_EQ(cellInt(db->query("SELECT COUNT(*) FROM reminder_claims WHERE day_id < ?",
                              {kDay - 3 * kSecondsPerDay})[0],
                    0),
            0);
  EXPECT_EQ(readReminderCounts(*db, kDay - 3 * kSecondsPerDay).sent, 1);
  EXPECT_EQ(readReminderCounts(*db, kDay - kSecondsPerDay).failed, 1);
}

TEST_P(ReminderTest, AFailingPushServiceDelaysRemindersAndNeverLosesThem) {
  for (int i = 0; i < 5; ++i) registerDevice("d" + std::to_string(i), "p" + std::to_string(i), 0, 0);
  auto s = settings();
  s.attemptsPerBatch = 3;
  s.backoffMs = 500;
  auto reminders = sender(s);
  clock_.set(at(9, 0));

  // Two failures, then success: the batch goes through in the same round, after growing waits.
  standin_->failNext(2, 503);
  auto round = reminders->runOnce();
  EXPECT_EQ(round.sent, 5);
  EXPECT_EQ(waits_, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(500),
                                                            std::chrono::milliseconds(1000)}));
  EXPECT_EQ(standin_->requests(), 3u);

  // Down for longer: the round gives up, the claims wait, and a later round sends each once.
  for (int i = 5; i < 8; ++i) registerDevice("d" + std::to_string(i), "p" + std::to_string(i), 0, 1);
  standin_->failNext(3, 500);
  clock_.set(at(9, 1));
  round = reminders->runOnce();
  EXPECT_EQ(round.failed, 3);
  EXPECT_EQ(round.sent, 0);
  clock_.set(at(9, 1, 30));
  EXPECT_EQ(reminders->runOnce().planned, 0) << "retried before its delay";
  clock_.set(at(9, 5));
  round = reminders->runOnce();
  EXPECT_EQ(round.sent, 3);
  const auto delivered = deliveredOn(kDay);
  EXPECT_EQ(delivered.size(), 8u);
  for (const auto& [device, times] : delivered) EXPECT_EQ(times, 1) << device;

  // A refused key is not retried at once; it is logged and the claim waits like any failure.
  registerDevice("late", "p-late", 0, 10);
  auto wrongKey = settings();
  wrongKey.apiKey = "wrong";
  auto refused = sender(wrongKey);
  clock_.set(at(9, 10));
  const auto requestsBefore = standin_->requests();
  round = refused->runOnce();
  EXPECT_EQ(round.failed, 1);
  EXPECT_EQ(standin_->requests() - requestsBefore, 1u);
  clock_.set(at(9, 15));
  EXPECT_EQ(reminders->runOnce().sent, 1);
  EXPECT_EQ(deliveredOn(kDay).count("late"), 1u);
}

TEST_P(ReminderTest, TwoServersOnOneDatabaseSendEachReminderOnce) {
  constexpr int kDevices = 300;
  for (int i = 0; i < kDevices; ++i)
    registerDevice("d" + std::to_string(i), "p" + std::to_string(i), (i % 5) * 1800, i % 3);
  auto s = settings();
  s.batchSize = 7;
  auto a = sender(s);
  auto b = sender(s);
  ASSERT_NE(a->serverId(), b->serverId());
  clock_.set(at(9, 5));
  ReminderRound ra, rb;
  std::thread ta([&] { ra = a->runOnce(); });
  std::thread tb([&] { rb = b->runOnce(); });
  ta.join();
  tb.join();
  EXPECT_EQ(ra.sent + rb.sent, kDevices);
  EXPECT_EQ(standin_->messagesReceived(), static_cast<std::size_t>(kDevices));
  EXPECT_EQ(standin_->repeats(), 0u);
  EXPECT_EQ(deliveredOn(kDay).size(), static_cast<std::size_t>(kDevices));
  const auto counts = readReminderCounts(*sql(), kDay);
  EXPECT_EQ(counts.sent, kDevices);
  EXPECT_EQ(counts.claimed, 0);
}

TEST_P(ReminderTest, AServerThatLosesAClaimRaceStillClaimsEveryReminderDueInThatSecond) {
  // Many reminders in one second; another server is claiming every other one of them when this one
  // plans, and then dies without sending. This server must still claim the rest at once, and take
  // the dead server's claims over when their lease runs out.
  constexpr int kDevices = 1000;
  auto db = sql();
  db->query(
      "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < ?)"
      " INSERT INTO push_registrations (device_id, push_id, platform, tz_offset_seconds, minutes,"
      " updated_at, due_second) SELECT 'd' || CAST(n AS TEXT), 'p' || CAST(n AS TEXT), 'Android',"
      " 0, 0, 0, 0 FROM g",
      {std::int64_t{kDevices}});
  clock_.set(at(9, 0));
  inTransaction(*db, [] {});  // the connection is set up before the other server's claim begins
  auto s = settings();
  s.batchSize = 50;
  auto survivor = sender(s);
  const bool postgres = GetParam() == "postgres";
  db->exec(postgres ? "BEGIN" : "BEGIN IMMEDIATE");
  db->query(
      "INSERT INTO reminder_claims (day_id, device_id, push_id, platform, state, attempts, claimed_by,"
      " lease_until, updated_at) SELECT ?, device_id, push_id, platform, 0, 0, 'dead', ?, ?"
      " FROM push_registrations WHERE CAST(substr(device_id, 2) AS INTEGER) % 2 = 0",
      {kDay, at(9, 5), at(9, 0)});
  ReminderRound round;
  if (postgres) {
    // The survivor plans while the other claim is not committed: its claims wait on it.
    std::thread racing([&] { round = survivor->runOnce(); });
    auto admin = sql();
    for (int i = 0; i < 100000; ++i) {
      if (cellInt(admin->query("SELECT COUNT(*) FROM pg_locks WHERE NOT granted", {})[0], 0) > 0) break;
      std::this_thread::yield();
    }
    db->exec("COMMIT");
    racing.join();
  } else {
    // SQLite takes one writer at a time: the other claim is committed before this one plans.
    db->exec("COMMIT");
    round = survivor->runOnce();
  }
  EXPECT_EQ(round.sent, kDevices / 2);
  EXPECT_EQ(readReminderCounts(*db, kDay).claimed, kDevices / 2) << "only the dead server's are open";
  clock_.set(at(9, 1));
  survivor->runOnce();
  EXPECT_EQ(deliveredOn(kDay).size(), static_cast<std::size_t>(kDevices / 2));
  // Its lease runs out: the survivor sends the dead server's claims too, and everything went once.
  clock_.set(at(9, 6));
  EXPECT_EQ(survivor->runOnce().sent, kDevices / 2);
  const auto delivered = deliveredOn(kDay);
  EXPECT_EQ(delivered.size(), static_cast<std::size_t>(kDevices));
  for (const auto& [device, times] : delivered) EXPECT_EQ(times, 1) << device;
  EXPECT_EQ(readReminderCounts(*db, kDay).sent, kDevices);
}

TEST_P(ReminderTest, PlanningGoesOnFromWhereTheLastClaimStopped) {
  // A second with more devices than a batch, devices left out in between, and (reminder time
  // 23:59:30) one round's send seconds passing offset 0 of the stored offsets.
  auto s = settings();
  s.batchSize = 4;
  s.localSecondOfDay = 23 * 3600 + 59 * 60 + 30;
  const std::vector<std::tuple<std::string, std::int64_t, int>> groups = {
      {"edge", 1, 5},    // 23:59:29 UTC, the last stored offset
      {"early", 0, 9},   // 23:59:30 UTC, offset 0
      {"late", -60, 6},  // 00:00:30 UTC
  };
  for (const auto& [name, tz, n] : groups)
    for (int i = 0; i < n; ++i)
      registerDevice(name + std::to_string(i), "p-" + name + std::to_string(i), tz, 0);
  const std::int64_t next = kDay + kSecondsPerDay;
  store_->recordStart(next, "late2", kDay, "FR");
  standin_->markInvalid("p-early4");
  auto reminders = sender(s);
  clock_.set(kDay + 23 * 3600 + 59 * 60);
  reminders->runOnce();
  clock_.set(kDay + 23 * 3600 + 59 * 60 + 30);
  auto round = reminders->runOnce();
  EXPECT_EQ(round.sent, 13);
  EXPECT_EQ(round.invalid, 1);
  clock_.set(next + 30);
  EXPECT_EQ(reminders->runOnce().sent, 5);
  clock_.set(next + 23 * 3600 + 59 * 60 + 30);
  EXPECT_EQ(reminders->runOnce().sent, 13);
  EXPECT_EQ(reminders->runOnce().planned, 0);
  for (const auto day : {kDay, next}) {
    std::set<std::string> got;
    for (const auto& [device, times] : deliveredOn(day)) {
      got.insert(device);
      EXPECT_EQ(times, 1) << device;
    }
    std::set<std::string> expected;
    for (const auto& [name, tz, n] : groups)
      for (int i = 0; i < n; ++i) expected.insert(name + std::to_string(i));
    expected.erase("early4");
    if (day == kDay) {
      for (int i = 0; i < 6; ++i) expected.erase("late" + std::to_string(i));  // hours late by the start
    } else {
      expected.erase("late2");
    }
    EXPECT_EQ(got, expected) << day;
  }
}

TEST_P(ReminderTest, ClaimsOnSqliteLeaveTheCheckpointsToTheStore) {
  // A checkpoint inside a claim's commit would make that claim pay for copying the log; the sender
  // leaves the log to the store's checkpointer. With no store running, a day's claims stay in the
  // log however long it grows, and are all there once it is copied in.
  if (GetParam() != "sqlite") GTEST_SKIP() << "SQLite's own checkpoints";
  constexpr int kDevices = 20000;
  auto c = sql();
  c->exec("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < " +
          std::to_string(kDevices) +
          ") INSERT INTO push_registrations (device_id, push_id, platform, tz_offset_seconds, minutes,"
          " updated_at, due_second) SELECT 'd' || n, 'p' || n, 'Android', 0, 0, 0, 0 FROM g");
  store_.reset();
  c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  const std::filesystem::path file = database_->url().substr(7);
  const auto sizeBefore = std::filesystem::file_size(file);
  auto reminders = sender(settings());
  clock_.set(at(9, 0));
  const auto round = reminders->runOnce();
  EXPECT_EQ(round.planned, kDevices);
  EXPECT_EQ(round.sent, kDevices);
  // Past SQLite's own threshold of 1,000 pages, so a checkpoint of the sender's would have run.
  EXPECT_GT(std::filesystem::file_size(file.string() + "-wal"), 1000u * 4096u);
  EXPECT_EQ(std::filesystem::file_size(file), sizeBefore);
  reminders.reset();
  auto copied = c->query("PRAGMA wal_checkpoint(TRUNCATE)", {});
  ASSERT_FALSE(copied.empty());
  EXPECT_EQ(cellInt(copied[0], 0), 0);  // the whole log copied in
  EXPECT_GT(std::filesystem::file_size(file), sizeBefore);
  EXPECT_EQ(cellText(c->query("PRAGMA integrity_check", {})[0], 0), "ok");
  EXPECT_EQ(readReminderCounts(*c, kDay).sent, kDevices);
  EXPECT_EQ(deliveredOn(kDay).size(), static_cast<std::size_t>(kDevices));
}

TEST_P(ReminderTest, AKillInTheMiddleOfABatchNeitherLosesNorDoublesAReminder) {
  constexpr int kDevices = 60;
  for (int i = 0; i < kDevices; ++i) registerDevice("d" + std::to_string(i), "p" + std::to_string(i), 0, 0);
  store_.reset();
  const auto keyFile = dir_.path() / "push.key";
  std::ofstream(keyFile) << kKey << "\n";
  auto args = [&](const std::string& clock) {
    return std::vector<std::string>{"serve",
                                    "--listen",
                                    "127.0.0.1:0",
                                    "--db",
                                    database_->url(),
                                    "--bank",
                                    testing::fixtureBankPath().string(),
                                    "--clock",
                                    clock,
                                    "--push-url",
                                    standin_->baseUrl(),
                                    "--push-key-file",
                                    keyFile.string(),
                                    "--push-batch",
                                    "10",
                                    "--push-rate",
                                    "1000000"};
  };
  // Two batches are answered; the third arrives and is delivered, but the server dies before the answer.
  standin_->holdAfter(2);
  {
    testing::ChildProcess first(args("2026-07-15T09:00:30Z"));
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(standin_->waitForRequests(3, std::chrono::seconds(30)));
    first.signalAndWait(SIGKILL);
  }
  standin_->release();
  auto counts = readReminderCounts(*sql(), kDay);
  EXPECT_EQ(counts.sent, 20);
  EXPECT_EQ(counts.claimed, 10);  // written before the send, never finished
  EXPECT_EQ(deliveredOn(kDay).size(), 30u);

  // Started again once the dead server's lease has run out: the cut-off batch goes again under the
  // same keys (the push service drops the repeats) and the rest goes once.
  {
    testing::ChildProcess second(args("2026-07-15T09:10:00Z"));
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(standin_->waitForRequests(7, std::chrono::seconds(30)));
    for (int i = 0; i < 3000 && readReminderCounts(*sql(), kDay).sent < kDevices; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(WIFEXITED(second.signalAndWait(SIGTERM)));
  }
  const auto delivered = deliveredOn(kDay);
  EXPECT_EQ(delivered.size(), static_cast<std::size_t>(kDevices));
  for (const auto& [device, times] : delivered) EXPECT_EQ(times, 1) << device;
  EXPECT_EQ(standin_->repeats(), 10u);
  EXPECT_EQ(standin_->messagesReceived(), static_cast<std::size_t>(kDevices + 10));
  counts = readReminderCounts(*sql(), kDay);
  EXPECT_EQ(counts.sent, kDevices);
  EXPECT_EQ(counts.claimed, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReminderTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

TEST(PushServiceAnswerTest, ShapesOfAnswers) {
  struct Case {
    int status;
    std::string body;
    PushOutcome::Kind kind;
    std::set<std::string> invalid;
  };
  const std::vector<Case> cases = {
      {200, R"({"accepted":2,"invalid_player_ids":["a","b"]})", PushOutcome::Kind::kAccepted, {"a", "b"}},
      {200, R"({"accepted":2,"invalid_player_ids":[3,"c"]})", PushOutcome::Kind::kAccepted, {"c"}},
      {200, "<html>proxy page</html>", PushOutcome::Kind::kRetryable, {}},
      {200, R"({"id":1})", PushOutcome::Kind::kRetryable, {}},
      {429, "", PushOutcome::Kind::kRetryable, {}},
      {502, "", PushOutcome::Kind::kRetryable, {}},
      {401, "", PushOutcome::Kind::kRefused, {}},
      {400, "", PushOutcome::Kind::kRefused, {}},
  };
  for (const auto& c : cases) {
    const auto out = readNotificationsAnswer(c.status, c.body);
    EXPECT_EQ(out.kind, c.kind) << c.status << " " << c.body;
    EXPECT_EQ(out.invalidIds, c.invalid) << c.status << " " << c.body;
  }
  const auto body = nlohmann::json::parse(notificationsBody("HI \"there\"", {{"k1", "p/1", "Android"}}));
  EXPECT_EQ(body["contents"]["en"], "HI \"there\"");
  EXPECT_EQ(body["messages"][0]["key"], "k1");
  EXPECT_EQ(body["messages"][0]["player_id"], "p/1");
}

TEST(PushStandinTest, RecordsOverHttpAndAnswersTheGamesRecordForAnyIdentifier) {
  testing::TempDir dir;
  const auto recordPath = dir.path() / "sent.jsonl";
  PushStandin standin({"127.0.0.1", 0, "", recordPath});
  httplib::Client client("127.0.0.1", standin.port());
  ASSERT_TRUE(client.Post("/control/invalid?id=a%2Fb", "", "text/plain"));
  auto sent = client.Post(
      "/api/v1/notifications",
      notificationsBody("T", {{"1:x", "a/b", "iPhone OS"}, {"1:y", "c", "Android"}, {"1:y", "c", "Android"}}),
      "application/json");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, 200);
  const auto answer = nlohmann::json::parse(sent->body);
  EXPECT_EQ(answer["accepted"], 1);
  EXPECT_EQ(answer["duplicates"], 1);
  EXPECT_EQ(answer["invalid_player_ids"], nlohmann::json::array({"a/b"}));
  // The game asks with the identifier encoded.
  auto record = client.Get("/api/v1/players/a%2Fb");
  ASSERT_TRUE(record);
  EXPECT_EQ(nlohmann::json::parse(record->body)["invalid_identifier"], true);
  record = client.Get("/api/v1/players/c");
  ASSERT_TRUE(record);
  EXPECT_EQ(nlohmann::json::parse(record->body)["invalid_identifier"], false);
  EXPECT_EQ(nlohmann::json::parse(record->body)["notifications"], 1);
  ASSERT_TRUE(client.Post("/control/fail?count=1&status=502", "", "text/plain"));
  auto failed = client.Post("/api/v1/notifications", notificationsBody("T", {{"1:z", "z", "Android"}}),
                            "application/json");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 502);
  auto bad = client.Post("/api/v1/notifications", "[1,2", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  std::ifstream lines(recordPath);
  std::string line, all;
  int n = 0;
  while (std::getline(lines, line)) ++n, all += line;
  EXPECT_EQ(n, 1);
  EXPECT_NE(all.find("\"1:y\""), std::string::npos);
}

}  // namespace
}  // namespace tr::gameserver
