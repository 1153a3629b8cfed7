// The scripts end to end over HTTP on 127.0.0.1, on SQLite and (when a server is given) PostgreSQL.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "gameserver/clock.hpp"
#include "gameserver/embedded_server.hpp"
#include "gameserver/puzzle_bank.hpp"
#include "gameserver/store.hpp"
#include "test_support.hpp"

namespace tr::gameserver {
namespace {

using testing::Answer;
using testing::Client;

// 2026-07-15T12:00:00Z and its day.
constexpr std::int64_t kNoon = 1784116800;
constexpr std::int64_t kDay = 1784073600;

class ServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres" && !testing::postgresTestUrl()) {
      GTEST_SKIP() << "TESSARUNE_TEST_PG_URL not set";
    }
    database_ = std::make_unique<testing::TestDatabase>(GetParam(), dir_.path());
    clock_ = std::make_shared<ManualClock>(kNoon);
    start();
  }

  void start(std::filesystem::path bank = testing::fixtureBankPath(),
             std::optional<std::string> defaultCountry = std::nullopt) {
    EmbeddedServerOptions options;
    options.databaseUrl = database_->url();
    options.bankPath = std::move(bank);
    options.countriesPath = testing::fixtureCountriesPath();
    options.clock = clock_;
    options.defaultCountry = defaultCountry;
    options.trustForwardedFor = true;
    options.locator =
        std::make_shared<testing::TableLocator>(std::map<std::string, std::string>{{"203.0.113.1", "fr"},
                                                                                   {"203.0.113.2", "de"},
                                                                                   {"203.0.113.3", "gb"},
                                                                                   {"203.0.113.4", "us"},
                                                                                   {"203.0.113.9", "zz"}});
    server_ = std::make_unique<EmbeddedServer>(options);
    client_ = std::make_unique<Client>(server_->port());
  }

  Answer call(const std::string& script, const std::string& query, const std::string& from = "") {
    return client_->call(script, query, from);
  }
  Answer download(const std::string& device, const std::string& from = "") {
    return call("zq_get_current", "DEVICEID=" + device + "&CURRENTID=%2D1", from);
  }
  Answer results(const std::string& device, const std::string& word, std::int64_t day = kDay,
                 const std::string& from = "") {
    return call(
        "zq_get_results",
        "DEVICEID=" + device + "&CURRENTID=" + std::to_string(day) + "&SOLUTION=" + word + "&VERSION=2",
        from);
  }
  const Puzzle& puzzleOf(std::int64_t day) {
    static const PuzzleBank bank = PuzzleBank::load(testing::fixtureBankPath());
    return bank.forDay(day);
  }

  testing::TempDir dir_;
  std::unique_ptr<testing::TestDatabase> database_;
  std::shared_ptr<ManualClock> clock_;
  std::unique_ptr<EmbeddedServer> server_;
  std::unique_ptr<Client> client_;
};

TEST_P(ServerTest, FirstDownloadAnswersTodaysPuzzleRecord) {
  const Answer a = download("dev1");
  ASSERT_TRUE(a.ok()) << a.text;
  EXPECT_EQ(a.httpStatus, 200);
  const Puzzle& p = puzzleOf(kDay);
  EXPECT_EQ(a.body["status"], 1);
  ASSERT_TRUE(a.body["id"].is_number_integer());
  EXPECT_EQ(a.body["id"], kDay);
  EXPECT_EQ(a.body["anagram"], p.anagram);
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string s = "s" + std::to_string(i + 1), d = "d" + std::to_string(i + 1);
    if (i < p.answers.size()) {
      EXPECT_EQ(a.body[s], p.answers[i].word);
      EXPECT_EQ(a.body[d], p.answers[i].definition);
    } else {
      EXPECT_FALSE(a.body.contains(s));
      EXPECT_FALSE(a.body.contains(d));
    }
  }
  EXPECT_EQ(a.body["hint"], p.hint);
  EXPECT_EQ(a.body["difficulty"], p.difficulty);

  const Answer same = call("zq_get_current", "DEVICEID=dev1&CURRENTID=" + std::to_string(kDay));
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(same.body, nlohmann::json({{"status", 2}}));
}

TEST_P(ServerTest, CheckCurrentSaysWhetherANewerPuzzleIsOut) {
  const std::pair<std::string, int> cases[] = {
      {"%2D1", 1}, {std::to_string(kDay - kSecondsPerDay), 1}, {std::to_string(kDay), 2}, {"0", 1}};
  for (const auto& [id, status] : cases) {
    const Answer a = call("zq_check_current", "DEVICEID=dev1&CURRENTID=" + id);
    ASSERT_TRUE(a.ok()) << id;
    EXPECT_EQ(a.body["status"], status) << id;
  }
}

TEST_P(ServerTest, TheDayTurnsAtMidnightUtc) {
  ASSERT_TRUE(download("dev1").ok());
  ASSERT_TRUE(results("dev1", puzzleOf(kDay).answers[0].word).ok());
  clock_->set(kDay + kSecondsPerDay - 1);
  EXPECT_EQ(call("zq_check_current", "DEVICEID=dev1&CURRENTID=" + std::to_string(kDay)).body["status"], 2);
  clock_->advance(1);
  EXPECT_EQ(call("zq_check_current", "DEVICEID=dev1&CURRENTID=" + std::to_string(kDay)).body["status"], 1);

  const Answer next = call("zq_get_current", "DEVICEID=dev1&CURRENTID=" + std::to_string(kDay));
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next.body["status"], 1);
  EXPECT_EQ(next.body["id"], kDay + kSecondsPerDay);
  EXPECT_EQ(next.body["anagram"], puzzleOf(kDay + kSecondsPerDay).anagram);

  // Yesterday is now the day that was just played.
  const Answer y = call("zq_get_yesterday", "DEVICEID=dev1");
  ASSERT_TRUE(y.ok());
  EXPECT_EQ(y.body["id"], kDay);
  EXPECT_EQ(y.body["started"], 1);
  EXPECT_EQ(y.body["completed"], 1);
  // A late answer for the old day from a device that never started it is refused, not counted.
  ASSERT_TRUE(download("dev2").ok());
  const Answer late = results("dev2", puzzleOf(kDay).answers[0].word, kDay);
  EXPECT_EQ(late.httpStatus, 400);
  EXPECT_EQ(late.body["error"], "PUZZLE HAS ENDED");
  EXPECT_EQ(call("zq_get_yesterday", "DEVICEID=dev1").body["completed"], 1);
}

TEST_P(ServerTest, LaterDaysAreNeverAnswered) {
  // A server whose clock ran ahead fixed tomorrow's puzzle in the database already.
  clock_->set(kNoon + kSecondsPerDay);
  ASSERT_TRUE(download("ahead").ok());
  clock_->set(kNoon);
  ASSERT_TRUE(download("dev1").ok());
  const std::int64_t tomorrow = kDay + kSecondsPerDay;
  for (const char* device : {"ahead", "dev1"}) {
    const Answer a = results(device, puzzleOf(tomorrow).answers[0].word, tomorrow);
    EXPECT_EQ(a.httpStatus, 400) << device;
    EXPECT_EQ(a.body["error"], "UNKNOWN PUZZLE") << device;
    EXPECT_EQ(a.text.find(puzzleOf(tomorrow).answers[0].word), std::string::npos) << a.text;
  }
}

TEST_P(ServerTest, AnAnswerArrivingWithinTheGraceAfterMidnightCountsOnItsOwnDay) {
  const std::string word = puzzleOf(kDay).answers[0].word;
  const std::int64_t midnight = kDay + kSecondsPerDay;
  clock_->set(midnight - 95);
  ASSERT_TRUE(download("owl").ok());
  ASSERT_TRUE(download("lark").ok());
  clock_->set(midnight + 2);
  const Answer late = results("owl", word, kDay);
  ASSERT_TRUE(late.ok()) << late.text;
  EXPECT_EQ(late.body["id"], kDay);
  EXPECT_EQ(late.body["completed"], 1);
  EXPECT_EQ(late.body["timeComplete"], 97);
  EXPECT_EQ(late.body["under"], 10);
  EXPECT_EQ(late.body["underCount"], 1);
  EXPECT_EQ(results("owl", word, kDay).body, late.body);  // asked again: the same, counted once

  // Past the 15 minutes it is refused; the new day's figures never saw either.
  clock_->set(midnight + 900);
  const Answer tooLate = results("lark", word, kDay);
  EXPECT_EQ(tooLate.httpStatus, 400);
  EXPECT_EQ(tooLate.body["error"], "PUZZLE HAS ENDED");
  ASSERT_TRUE(download("early").ok());
  const Answer today = results("early", "ZZZZZZZ", midnight);
  ASSERT_TRUE(today.ok());
  EXPECT_EQ(today.body["started"], 1);
  EXPECT_EQ(today.body["completed"], 0);
  EXPECT_EQ(call("zq_get_yesterday", "DEVICEID=owl").body["completed"], 1);
}

TEST_P(ServerTest, ADaysPuzzleStaysFixedWhenTheBankChanges) {
  ASSERT_TRUE(download("dev1").ok());
  server_.reset();
  const auto otherBank = dir_.path() / "other.jsonl";
  std::ofstream(otherBank)
      << R"({"anagram":"ABCDEFG","s1":"GFEDCBA","d1":"(NOUN) X","hint":"H","difficulty":"EASY"})"
      << "\n";
  start(otherBank);
  const Answer a = download("dev2");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.body["anagram"], puzzleOf(kDay).anagram);
  // A day never served before takes the new bank.
  clock_->advance(kSecondsPerDay);
  EXPECT_EQ(download("dev2").body["anagram"], "ABCDEFG");
}

TEST_P(ServerTest, ACompletionIsTimedByTheServerAndCountedOnce) {
  const Puzzle& p = puzzleOf(kDay);
  ASSERT_TRUE(download("dev1").ok());
  clock_->advance(65);
  ASSERT_TRUE(download("dev1").ok());  // a second download does not restart the clock
  const Answer first = results("dev1", p.answers[1].word);
  ASSERT_TRUE(first.ok()) << first.text;
  const auto& r = first.body;
  EXPECT_EQ(r["id"], kDay);
  EXPECT_EQ(r["timeComplete"], 65);
  EXPECT_EQ(r["started"], 1);
  EXPECT_EQ(r["completed"], 1);
  EXPECT_EQ(r["under"], 7);
  EXPECT_EQ(r["underCount"], 1);
  ASSERT_EQ(r["times"].size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(r["times"][i], i == 6 ? 1 : 0) << i;
  ASSERT_EQ(r["solutions"].size(), p.answers.size());
  for (std::size_t i = 0; i < p.answers.size(); ++i) {
    EXPECT_EQ(r["solutions"][i]["word"], p.answers[i].word);
    EXPECT_EQ(r["solutions"][i]["def"], p.answers[i].definition);
    EXPECT_EQ(r["solutions"][i]["count"], i == 1 ? 1 : 0);
  }

  clock_->advance(100);
  const Answer repeat = results("dev1", p.answers[0].word);
  ASSERT_TRUE(repeat.ok());
  EXPECT_EQ(repeat.body, first.body);
}

TEST_P(ServerTest, AnIdentifierHoldingUrlCharactersIsOneDevice) {
  // The game encodes whatever identifier the device has; decoded, it is one device, not a query.
  const Puzzle& p = puzzleOf(kDay);
  ASSERT_TRUE(download("a%26b%2Fc%3Fd%23e").ok());
  clock_->advance(30);
  const Answer r = results("a%26b%2Fc%3Fd%23e", p.answers[0].word);
  ASSERT_TRUE(r.ok()) << r.text;
  EXPECT_EQ(r.body["completed"], 1);
  EXPECT_EQ(r.body["timeComplete"], 30);
  EXPECT_EQ(results("a", p.answers[0].word).body["completed"], 1);  // "a" alone never downloaded
}

TEST_P(ServerTest, WrongAnswersAndUnknownDevicesAreNotCounted) {
  const Puzzle& p = puzzleOf(kDay);
  ASSERT_TRUE(download("dev1").ok());
  const Answer wrong = results("dev1", "ZZZZZZZ");
  ASSERT_TRUE(wrong.ok());
  EXPECT_EQ(wrong.body["completed"], 0);
  const Answer stranger = results("stranger", p.answers[0].word);
  ASSERT_TRUE(stranger.ok());
  EXPECT_EQ(stranger.body["completed"], 0);
  EXPECT_EQ(stranger.body["started"], 1);
  EXPECT_EQ(stranger.body["solutions"][0]["count"], 0);
  // After the refusals the real answer still counts.
  EXPECT_EQ(results("dev1", p.answers[0].word).body["completed"], 1);
  EXPECT_EQ(results("stranger", p.answers[0].word).body["completed"], 1);
}

TEST_P(ServerTest, TimesUnderAndUnderCountFollowTheCompletions) {
  const std::string word = puzzleOf(kDay).answers[0].word;
  const std::int64_t times[] = {5, 15, 19, 25, 400};
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(download("d" + std::to_string(i)).ok());
  for (int i = 0; i < 5; ++i) {
    clock_->set(kNoon + times[i]);
    ASSERT_TRUE(results("d" + std::to_string(i), word).ok());
  }
  const Answer a = results("d3", word);  // 25 s: under 3 steps of 10 s, with 4 players as quick
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.body["timeComplete"], 25);
  EXPECT_EQ(a.body["under"], 3);
  EXPECT_EQ(a.body["underCount"], 4);
  const nlohmann::json expected = {1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(a.body["times"], expected);
  const Answer slow = results("d4", word);
  EXPECT_EQ(slow.body["under"], 41);
  EXPECT_EQ(slow.body["underCount"], 5);
  EXPECT_EQ(slow.body["completed"], 5);
}

TEST_P(ServerTest, LeadingCountriesAndTheListByCountry) {
  const std::string word = puzzleOf(kDay).answers[0].word;
  const std::pair<std::string, int> players[] = {
      {"203.0.113.1", 3}, {"203.0.113.2", 2}, {"203.0.113.3", 1}, {"198.51.100.7", 4}, {"203.0.113.9", 1}};
  int n = 0;
  for (const auto& [address, count] : players) {
    for (int i = 0; i < count; ++i, ++n) {
      const std::string device = "p" + std::to_string(n);
      ASSERT_TRUE(download(device, address).ok());
      ASSERT_TRUE(results(device, word, kDay, address).ok());
    }
  }
  const Answer r = results("p0", word);
  ASSERT_TRUE(r.ok());
  // Unplaced players (and a code without a flag) count in the totals but in no country.
  EXPECT_EQ(r.body["completed"], 11);
  EXPECT_EQ(r.body["c1"], "fr");
  EXPECT_EQ(r.body["c1en"], "FRANCE");
  EXPECT_EQ(r.body["c1n"], 3);
  EXPECT_EQ(r.body["c2"], "de");
  EXPECT_EQ(r.body["c2en"], "GERMANY");
  EXPECT_EQ(r.body["c2n"], 2);
  EXPECT_EQ(r.body["c3"], "gb");
  EXPECT_EQ(r.body["c3en"], "UNITED KINGDOM");
  EXPECT_EQ(r.body["c3n"], 1);

  const Answer list = call("zq_get_countries", "DEVICEID=p0&CURRENTID=" + std::to_string(kDay));
  ASSERT_TRUE(list.ok());
  const nlohmann::json expected =
      nlohmann::json::array({{{"iso", "fr"}, {"country", "FRANCE"}, {"completed", 3}},
                             {{"iso", "de"}, {"country", "GERMANY"}, {"completed", 2}},
                             {{"iso", "gb"}, {"country", "UNITED KINGDOM"}, {"completed", 1}}});
  EXPECT_EQ(list.body, expected);
}

TEST_P(ServerTest, MissingCountriesReadXXAndTheDefaultCountryCountsUnplacedPlayers) {
  const std::string word = puzzleOf(kDay).answers[0].word;
  ASSERT_TRUE(download("a", "203.0.113.4").ok());
  const Answer one = results("a", word, kDay, "203.0.113.4");
  EXPECT_EQ(one.body["c1"], "us");
  EXPECT_EQ(one.body["c2"], "XX");
  EXPECT_EQ(one.body["c3"], "XX");
  EXPECT_EQ(one.body["c2n"], 0);

  server_.reset();
  start(testing::fixtureBankPath(), "nz");
  ASSERT_TRUE(download("b").ok());
  ASSERT_TRUE(download("c").ok());
  results("b", word);
  const Answer two = results("c", word);
  EXPECT_EQ(two.body["c1"], "nz");
  EXPECT_EQ(two.body["c1en"], "NEW ZEALAND");
  EXPECT_EQ(two.body["c1n"], 2);
  EXPECT_EQ(two.body["c2"], "us");
  EXPECT_EQ(two.body["c3"], "XX");
}

TEST_P(ServerTest, YesterdayRecordCarriesItsFields) {
  clock_->set(kNoon - kSecondsPerDay);
  const Puzzle& p = puzzleOf(kDay - kSecondsPerDay);
  ASSERT_TRUE(download("y1", "203.0.113.2").ok());
  ASSERT_TRUE(download("y2").ok());
  ASSERT_TRUE(results("y1", p.answers[0].word, kDay - kSecondsPerDay, "203.0.113.2").ok());
  clock_->set(kNoon);
  const Answer y = call("zq_get_yesterday", "DEVICEID=y1");
  ASSERT_TRUE(y.ok()) << y.text;
  EXPECT_EQ(y.body["id"], kDay - kSecondsPerDay);
  EXPECT_EQ(y.body["started"], 2);
  EXPECT_EQ(y.body["completed"], 1);
  EXPECT_EQ(y.body["c1"], "de");
  EXPECT_EQ(y.body["c1en"], "GERMANY");
  EXPECT_EQ(y.body["c1n"], 1);
  EXPECT_EQ(y.body["c2"], "XX");
  ASSERT_EQ(y.body["solutions"].size(), p.answers.size());
  EXPECT_EQ(y.body["solutions"][0]["word"], p.answers[0].word);
  EXPECT_EQ(y.body["solutions"][0]["def"], p.answers[0].definition);
  EXPECT_EQ(y.body["solutions"][0]["count"], 1);
}

TEST_P(ServerTest, TextsHoldingTheSeparatorStillTravelWhole) {
  // The fixture puzzle with "#" in its texts is the one before today's.
  ASSERT_NE(puzzleOf(kDay - kSecondsPerDay).answers[0].definition.find("###"), std::string::npos);
  const Answer y = call("zq_get_yesterday", "DEVICEID=y1");
  ASSERT_TRUE(y.ok()) << y.text;
  EXPECT_EQ(y.text.find("###"), 2u);
  EXPECT_EQ(y.text.find("###", 3), y.text.size() - 5);
  EXPECT_EQ(y.body["solutions"][0]["def"], puzzleOf(kDay - kSecondsPerDay).answers[0].definition);
}

TEST_P(ServerTest, PushRegistrationIsStoredAndUpdated) {
  ASSERT_TRUE(
      call("zq_add_pushID", "DEVICEID=dev1&PID=abc123&PLATFORM=iPhone+OS&TZ=%2D18000&MINUTES=7").ok());
  ASSERT_TRUE(call("zq_add_pushID", "DEVICEID=dev1&PID=def456&PLATFORM=Android&TZ=19800&MINUTES=59").ok());
  server_.reset();
  auto store = openStore(database_->url());
  auto saved = store->pushRegistration("dev1");
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->pushId, "def456");
  EXPECT_EQ(saved->platform, "Android");
  EXPECT_EQ(saved->tzOffsetSeconds, 19800);
  EXPECT_EQ(saved->minutes, 59);
}

TEST_P(ServerTest, MalformedAndHostileRequestsAreRefusedAndChangeNothing) {
  const std::string day = std::to_string(kDay);
  const std::string word = puzzleOf(kDay).answers[0].word;
  const std::string longId(129, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {"zq_get_current", "CURRENTID=%2D1"},
      {"zq_get_current", "DEVICEID=&CURRENTID=%2D1"},
      {"zq_get_current", "DEVICEID=x%27%3B+DROP+TABLE+starts%3B--&CURRENTID=%2D1"},
      {"zq_get_current", "DEVICEID=" + longId + "&CURRENTID=%2D1"},
      {"zq_get_current", "DEVICEID=a%00b&CURRENTID=%2D1"},
      {"zq_get_current", "DEVICEID=dev&CURRENTID=abc"},
      {"zq_get_current", "DEVICEID=dev&CURRENTID=1e5"},
      {"zq_get_current", "DEVICEID=dev&CURRENTID=99999999999999999999"},
      {"zq_get_current", "DEVICEID=dev&CURRENTID=%2D2"},
      {"zq_get_current", "DEVICEID=dev&CURRENTID=1&CURRENTID=2"},
      {"zq_get_current", "DEVICEID=dev&DEVICEID=other&CURRENTID=%2D1"},
      {"zq_check_current", "DEVICEID=dev"},
      {"zq_get_results", "DEVICEID=dev&CURRENTID=" + day + "&VERSION=2"},
      {"zq_get_results", "DEVICEID=dev&CURRENTID=" + day + "&SOLUTION=anglers&VERSION=2"},
      {"zq_get_results", "DEVICEID=dev&CURRENTID=" + day + "&SOLUTION=" + word + "%27&VERSION=2"},
      {"zq_get_results", "DEVICEID=dev&CURRENTID=" + day + "&SOLUTION=" + word + "&VERSION=x"},
      {"zq_get_results", "DEVICEID=dev&CURRENTID=12345&SOLUTION=" + word + "&VERSION=2"},
      {"zq_get_countries", "DEVICEID=dev&CURRENTID=12345"},
      {"zq_add_pushID", "DEVICEID=dev&PID=abc&PLATFORM=Android&TZ=999999&MINUTES=1"},
      {"zq_add_pushID", "DEVICEID=dev&PID=abc&PLATFORM=Android&TZ=0&MINUTES=60"},
      {"zq_add_pushID", "DEVICEID=dev&PID=a+b&PLATFORM=Android&TZ=0&MINUTES=1"},
      {"zq_add_pushID", "DEVICEID=dev&PID=" + std::string(257, 'p') + "&PLATFORM=Android&TZ=0&MINUTES=1"},
      {"zq_add_pushID", "DEVICEID=dev&PID=abc&PLATFORM=%3Cscript%3E&TZ=0&MINUTES=1"},
      {"zq_get_yesterday", "CURRENTID=1"},
      {"zq_log", "DEVICEID=dev"},
      {"zq_get_results2", "DEVICEID=dev&CURRENTID=" + day},
  };
  for (const auto& [script, query] : cases) {
    const Answer a = call(script, query);
    EXPECT_EQ(a.httpStatus, 400) << script << "?" << query;
    ASSERT_TRUE(a.head.has_value()) << a.text;
    EXPECT_NE(*a.head, "OK") << script << "?" << query;
  }
  EXPECT_EQ(client_->get("/zq_unknown.php?DEVICEID=dev").httpStatus, 404);
  EXPECT_NE(client_->get("/zq_unknown.php?DEVICEID=dev").head, "OK");
  const Answer tooLong =
      client_->get("/zq_get_current.php?DEVICEID=dev&CURRENTID=%2D1&X=" + std::string(3000, 'x'));
  EXPECT_GE(tooLong.httpStatus, 400);
  EXPECT_NE(tooLong.head, "OK");

  const std::string bigBody(10000, 'x');
  const std::string posted =
      testing::rawExchange(server_->port(),
                           "POST /zq_get_current.php?DEVICEID=dev&CURRENTID=%2D1 HTTP/1.1\r\nHost: x\r\n"
                           "Connection: close\r\nContent-Length: 10000\r\n\r\n" +
                               bigBody);
  EXPECT_NE(posted.find(" 413 "), std::string::npos) << posted.substr(0, 200);
  EXPECT_EQ(posted.find("OK###"), std::string::npos);

  // Nothing above started or completed anything, nor registered a device.
  ASSERT_TRUE(download("real").ok());
  const Answer r = results("real", word);
  EXPECT_EQ(r.body["started"], 1);
  EXPECT_EQ(r.body["completed"], 1);
  server_.reset();
  EXPECT_FALSE(openStore(database_->url())->pushRegistration("dev").has_value());
}

TEST_P(ServerTest, GetAndPostWithOrWithoutContentLengthAreServed) {
  EXPECT_TRUE(client_->get("/zq_check_current.php?DEVICEID=dev&CURRENTID=%2D1").ok());
  EXPECT_TRUE(call("zq_check_current", "CURRENTID=%2D1&DEVICEID=dev").ok());  // any parameter order
  // A bare POST as some clients send it: no Content-Length at all.
  {
    const std::string request =
        "POST /zq_check_current.php?DEVICEID=dev&CURRENTID=%2D1 HTTP/1.1\r\nHost: x\r\nConnection: "
        "close\r\n\r\n";
    std::string answer = testing::rawExchange(server_->port(), request);
    EXPECT_NE(answer.find("200 OK"), std::string::npos) << answer;
    EXPECT_NE(answer.find("OK###{\"status\":1}###OK"), std::string::npos) << answer;
  }
}

TEST_P(ServerTest, TwoServersShareOneDatabase) {
  const auto first = server_->port();
  auto second = std::move(server_);
  start();  // a second server on the same database and clock
  const std::string word = puzzleOf(kDay).answers[0].word;
  ASSERT_TRUE(Client(first).call("zq_get_current", "DEVICEID=roamer&CURRENTID=%2D1").ok());
  clock_->advance(42);
  const Answer r = results("roamer", word);  // answered by the other server
  ASSERT_TRUE(r.ok()) << r.text;
  EXPECT_EQ(r.body["timeComplete"], 42);
  EXPECT_EQ(r.body["started"], 1);
  EXPECT_EQ(r.body["completed"], 1);
  const Answer again =
      Client(first).call("zq_get_results", "DEVICEID=roamer&CURRENTID=" + std::to_string(kDay) +
                                               "&SOLUTION=" + word + "&VERSION=2");
  EXPECT_EQ(again.body, r.body);
}

TEST_P(ServerTest, ConnectionsLostToTheDatabaseAreMadeAgain) {
  if (GetParam() != "postgres") GTEST_SKIP() << "only a database server can drop its connections";
  const std::string word = puzzleOf(kDay).answers[0].word;
  ASSERT_TRUE(download("dev1").ok());
  database_->dropConnections();
  // Writers and readers alike notice the broken link and go again on a fresh one.
  const Answer r = results("dev1", word);
  ASSERT_TRUE(r.ok()) << r.text;
  EXPECT_EQ(r.body["completed"], 1);
  database_->dropConnections();
  EXPECT_EQ(call("zq_get_countries", "DEVICEID=dev1&CURRENTID=" + std::to_string(kDay)).httpStatus, 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tr::gameserver
