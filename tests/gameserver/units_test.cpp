// The pieces under the scripts: parameter checks, the clock, the envelope, the bank, countries and
// the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <thread>

#include "gameserver/clock.hpp"
#include "gameserver/countries.hpp"
#include "gameserver/envelope.hpp"
#include "gameserver/game_service.hpp"
#include "gameserver/params.hpp"
#include "gameserver/puzzle_bank.hpp"
#include "gameserver/query_string.hpp"
#include "gameserver/server_settings.hpp"
#include "gameserver/sql_store.hpp"
#include "gameserver/start_cache.hpp"
#include "gameserver/store.hpp"
#include "test_support.hpp"

namespace tr::gameserver {
namespace {

// The limit is on digits, not on what fits: 123456789012345678 has eighteen and passes, while
// 1234567890123456789 has nineteen and is refused although a 64-bit integer could hold it. The
// whole text has to be the number, so a leading space, a plus sign, a fraction, an exponent or a
// hex prefix gives nullopt, as does a minus sign alone.
TEST(ParamsTest, WholeNumbers) {
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"0", 0},
      {"-1", -1},
      {"1784073600", 1784073600},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1.5", std::nullopt},
      {"+3", std::nullopt},
      {" 3", std::nullopt},
      {"1e5", std::nullopt},
      {"0x10", std::nullopt},
      {"1234567890123456789", std::nullopt},
      {"123456789012345678", 123456789012345678}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseWholeNumber(text), expected) << text;
}

TEST(ParamsTest, TextsAreCheckedForLengthAndCharacters) {
  // Device ids may hold punctuation that has a meaning in URLs. Refused are the empty text, 129
  // characters, spaces, control bytes and bytes outside ASCII, the last tried with the two UTF-8
  // bytes of an accented e.
  EXPECT_TRUE(isValidDeviceId("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
  EXPECT_TRUE(isValidDeviceId("android:a1b2_c3.d4"));
  EXPECT_FALSE(isValidDeviceId(""));
  EXPECT_FALSE(isValidDeviceId(std::string(129, 'a')));
  EXPECT_TRUE(isValidDeviceId("a&b/c?d#e'f"));
  EXPECT_FALSE(isValidDeviceId("a b"));
  EXPECT_FALSE(isValidDeviceId("a\tb"));
  EXPECT_FALSE(isValidDeviceId("caf\xc3\xa9"));
  // The explicit length 3 keeps the zero byte inside the string; built from the literal alone, the
  // text would stop at that byte and become the acceptable id "a".
  EXPECT_FALSE(isValidDeviceId(std::string("a\0b", 3)));
  EXPECT_TRUE(isValidWord("ANGLERS"));
  EXPECT_FALSE(isValidWord("anglers"));
  EXPECT_FALSE(isValidWord("ANGLER5"));
  // Seventeen capitals break only the length rule, so this case fails on its own if the character
  // check alone is kept.
  EXPECT_FALSE(isValidWord(std::string(17, 'A')));
  EXPECT_TRUE(isValidPushId("ExponentPushToken[abc-123]"));
  EXPECT_FALSE(isValidPushId("a b"));
  EXPECT_FALSE(isValidPushId("caf\xc3\xa9"));
  EXPECT_TRUE(isValidPlatform("iPhone OS"));
  EXPECT_FALSE(isValidPlatform("<Android>"));
}

// The reader keeps its first error and later reads do not replace it. TZ is given twice and its
// first value, 99, is also outside -10..10, then MINUTES is missing altogether; the message that
// survives is the one about the duplicate.
TEST(ParamsTest, ReaderReportsTheFirstProblem) {
  std::multimap<std::string, std::string> given = {{"DEVICEID", "d1"}, {"TZ", "99"}, {"TZ", "98"}};
  ParamReader in([&](std::string_view name, bool& duplicated) -> std::optional<std::string> {
    auto range = given.equal_range(std::string(name));
    if (range.first == range.second) return std::nullopt;
    // The range is known not to be empty here, so stepping once is valid; a second entry before
    // the end means the name was repeated.
    duplicated = std::next(range.first) != range.second;
    return range.first->second;
  });
  EXPECT_EQ(in.deviceId(), "d1");
  EXPECT_FALSE(in.error());
  in.number("TZ", -10, 10);
  in.number("MINUTES", 0, 59);
  ASSERT_TRUE(in.error());
  EXPECT_EQ(in.error()->message, "TZ GIVEN MORE THAN ONCE");
}

// Decoding is lenient: a percent sign without two hex digits after it stays as it is, so "%G1%4"
// comes back unchanged instead of failing the request. A name with no equals sign gets an empty
// value, and a repeated name keeps both entries, which is what lets a duplicate be noticed later.
TEST(QueryStringTest, DecodesTheGamesEncoding) {
  const auto params =
      parseQuery("/zq_add_pushID.php?DEVICEID=abc&CURRENTID=%2D1&PLATFORM=iPhone+OS&X=%0D%0A&Y=%G1%4&Z");
  EXPECT_EQ(params.find("CURRENTID")->second, "-1");
  EXPECT_EQ(params.find("PLATFORM")->second, "iPhone OS");
  EXPECT_EQ(params.find("X")->second, "\r\n");
  EXPECT_EQ(params.find("Y")->second, "%G1%4");
  EXPECT_EQ(params.find("Z")->second, "");
  EXPECT_EQ(parseQuery("/a.php?K=1&K=2").count("K"), 2u);
  EXPECT_TRUE(parseQuery("/a.php").empty());
}

TEST(ClockTest, DayIdsAreUtcMidnights) {
  EXPECT_EQ(dayIdOf(1784073600), 1784073600);
  EXPECT_EQ(dayIdOf(1784073600 + 86399), 1784073600);
  EXPECT_EQ(dayIdOf(1784073600 + 86400), 1784073600 + 86400);
  // Days before 1970 round down, not towards zero: one second before the epoch belongs to the day
  // that began at -86400, where plain integer division would give day 0.
  EXPECT_EQ(dayIdOf(-1), -86400);
  // The clock starts on the last second of a day, so a single second's advance must change the day
  // id.
  ManualClock clock(1784073600 - 1);
  EXPECT_EQ(clock.todayId(), 1784073600 - 86400);
  clock.advance(1);
  EXPECT_EQ(clock.todayId(), 1784073600);
}

TEST(ClockTest, ClockSettingForms) {
  EXPECT_EQ(parseClockSetting("2026-07-15T00:00:00Z"), 1784073600);
  EXPECT_EQ(parseClockSetting("2026-07-15T23:59:59Z"), 1784073600 + 86399);
  EXPECT_EQ(parseClockSetting("2026-07-15"), 1784073600);
  EXPECT_EQ(parseClockSetting("1784073600"), 1784073600);
  // Noon on a leap day in a century year, which is valid because 2000 divides by 400.
  EXPECT_EQ(parseClockSetting("2000-02-29T12:00:00Z"), 951825600);
  EXPECT_FALSE(parseClockSetting("2026-13-01"));
  EXPECT_FALSE(parseClockSetting("2026-07-15T24:00:00Z"));
  EXPECT_FALSE(parseClockSetting("tomorrow"));
  EXPECT_FALSE(parseClockSetting(""));
  // Neither this number nor the negative one below fits in 64 bits; both must be refused, not
  // wrapped or clamped to some other time.
  EXPECT_FALSE(parseClockSetting("99999999999999999999"));
  EXPECT_FALSE(parseClockSetting("-9999999999999999999"));
}

TEST(EnvelopeTest, BodiesNeverHoldTheSeparator) {
  const std::string text = okEnvelope(nlohmann::json{{"hint", "A ### B #"}});
  EXPECT_EQ(text, "OK###{\"hint\":\"A \\u0023\\u0023\\u0023 B \\u0023\"}###OK");
  const auto back = testing::unpack(200, text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.body["hint"], "A ### B #");
  const auto refused = testing::unpack(400, errorEnvelope("BAD ###"));
  EXPECT_EQ(refused.head, "ERROR");
  EXPECT_EQ(refused.body["error"], "BAD ###");
}

TEST(PuzzleBankTest, LoadsUsableLinesAndSkipsTheRest) {
  const PuzzleBank bank = PuzzleBank::load(testing::fixtureBankPath());
  EXPECT_EQ(bank.size(), 3u);
  EXPECT_EQ(bank.skippedLines(), 2u);
  const Puzzle& first = bank.forDay(0);
  EXPECT_EQ(first.anagram, "DRAGENS");
  ASSERT_EQ(first.answers.size(), 3u);
  // Indexes count from zero, so GARDENS is the third answer. The anagram itself is not an answer
  // and gives no index.
  EXPECT_EQ(first.answerIndex("GARDENS"), 2);
  EXPECT_FALSE(first.answerIndex("DRAGENS"));
  // Consecutive days take consecutive lines and wrap at the end.
  EXPECT_EQ(bank.forDay(86400).anagram, "TNESERP");
  EXPECT_EQ(bank.forDay(3 * 86400).anagram, "DRAGENS");
  // A negative day must wrap as well: with three puzzles, day -1 takes the same line as day 2,
  // where a bare remainder of -1 would index before the start.
  EXPECT_EQ(bank.forDay(-86400).anagram, bank.forDay(2 * 86400).anagram);
}

TEST(PuzzleBankTest, UnreadableBanksAreClearErrors) {
  testing::TempDir dir;
  EXPECT_THROW(PuzzleBank::load(dir.path() / "missing.jsonl"), std::runtime_error);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the bank is loaded from it.
  std::ofstream(dir.path() / "junk.jsonl") << "nothing here\n{\"anagram\":\"AB\"}\n";
  // Bad lines are skipped only while something usable remains. Here the first line is not JSON and
  // the second has no answers, so the bank would be empty and loading throws.
  EXPECT_THROW(PuzzleBank::load(dir.path() / "junk.jsonl"), std::runtime_error);
}

TEST(PuzzleTest, RecordRoundTripsAndRejectsBadAnswers) {
  auto parsed = puzzleFromJson(nlohmann::json::parse(
      R"({"anagram":"TNESERP","s1":"PRESENT","d1":"(ADJECTIVE) HERE","s2":"SERPENT","d2":"(NOUN) SNAKE","hint":"H","difficulty":"HARD"})"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(puzzleToJson(*parsed)["s2"], "SERPENT");
  // An answer the puzzle lacks is left out of the JSON, not written as an empty or null field.
  EXPECT_FALSE(puzzleToJson(*parsed).contains("s3"));
  std::string why;
  // The optional second argument receives the reason for a refusal. An answer needs its
  // definition, so s1 without d1 is refused and the text names the field.
  EXPECT_FALSE(puzzleFromJson(nlohmann::json::parse(R"({"anagram":"TNESERP","s1":"PRESENT"})"), &why));
  EXPECT_EQ(why, "d1 missing");
  EXPECT_FALSE(
      puzzleFromJson(nlohmann::json::parse(R"({"anagram":"TNESERP","s1":"present","d1":"x"})"), &why));
}

TEST(DayStatsTest, CompletedUnderSumsTheStepsBelow) {
  DayStats stats;
  stats.stepCounts = {1, 2, 0, 4};
  // Call finish() once the step counts are filled in and before completedUnder() is asked for its
  // sums.
  stats.finish();
  EXPECT_EQ(stats.completedUnder(0), 0);
  EXPECT_EQ(stats.completedUnder(1), 1);
  // Steps 0 and 1 lie below 2, giving 1 + 2 = 3; the step asked about is not counted. A step past
  // the last one, such as 400 below, gives the full total of 7.
  EXPECT_EQ(stats.completedUnder(2), 3);
  EXPECT_EQ(stats.completedUnder(4), 7);
  EXPECT_EQ(stats.completedUnder(400), 7);
  EXPECT_EQ(stepOf(9), 0);
  EXPECT_EQ(stepOf(10), 1);
  // Ten days would run far past the table, so long times all share the last step.
  EXPECT_EQ(stepOf(10 * 86400), kLastStep);
}

TEST(StartCacheTest, RemembersTodayOnlyAndForgetsWhenFull) {
  StartCache cache(2);
  cache.remember(86400, "a", 100);
  EXPECT_EQ(cache.find(86400, "a"), 100);
  EXPECT_FALSE(cache.find(0, "a"));
  cache.remember(2 * 86400, "a", 200);  // a new day replaces the old one
  EXPECT_FALSE(cache.find(86400, "a"));
  cache.remember(86400, "a", 150);  // a late answer for a day gone by is dropped
  EXPECT_EQ(cache.find(2 * 86400, "a"), 200);
  // A thousand device ids cannot fit in 64 shards of 2, so some are forgotten. Which ones depends
  // on how the ids spread over the shards, hence the bounds below in place of an exact count.
  for (int i = 0; i < 1000; ++i) cache.remember(2 * 86400, "d" + std::to_string(i), i);
  int kept = 0;
  for (int i = 0; i < 1000; ++i) kept += cache.find(2 * 86400, "d" + std::to_string(i)).has_value();
  EXPECT_LE(kept, 64 * 2);  // bounded: 64 shards of 2
  EXPECT_GT(kept, 0);
}

TEST(CountriesTest, ListNamesAndDefaultCountry) {
  auto locator = std::make_shared<testing::TableLocator>(
      std::map<std::string, std::string>{{"1.1.1.1", "fr"}, {"2.2.2.2", "eu"}, {"3.3.3.3", "zz"}});
  // The default is given in capitals but comes back in lower case, like the other codes.
  CountryDirectory withList(locator, testing::fixtureCountriesPath(), std::string("NZ"));
  EXPECT_TRUE(withList.hasList());
  EXPECT_EQ(withList.countryOfAddress("1.1.1.1"), "fr");
  EXPECT_EQ(withList.countryOfAddress("2.2.2.2"), "nz");  // a region, not a country
  EXPECT_EQ(withList.countryOfAddress("3.3.3.3"), "nz");  // no flag for it
  EXPECT_EQ(withList.countryOfAddress("127.0.0.1"), "nz");
  EXPECT_EQ(withList.nameOf("gb"), "UNITED KINGDOM");
  EXPECT_EQ(withList.nameOf(kNoCountry), "");

  CountryDirectory noList(locator, std::nullopt, std::nullopt);
  // With no list there is nothing to check the code against, so zz passes through; with no
  // default, an unplaced address gets kNoCountry.
  EXPECT_EQ(noList.countryOfAddress("3.3.3.3"), "zz");
  EXPECT_EQ(noList.countryOfAddress("10.0.0.1"), kNoCountry);
}

TEST(CountriesTest, GeoIpDatabasePlacesPublicAddressesOnly) {
  auto geo = GeoIpLocator::open("/usr/share/GeoIP/GeoIP.dat", "/usr/share/GeoIP/GeoIPv6.dat");
  // The result depends on a database installed on the machine, so its absence skips the test and
  // does not fail it.
  if (!geo) GTEST_SKIP() << "GeoIP country database not installed";
  EXPECT_EQ(geo->countryOf("8.8.8.8"), "us");
  // An IPv4 address written in its IPv6-mapped form is placed like the plain one.
  EXPECT_EQ(geo->countryOf("::ffff:8.8.8.8"), "us");
  EXPECT_FALSE(geo->countryOf("127.0.0.1"));
  EXPECT_FALSE(geo->countryOf("192.168.1.20"));
  EXPECT_FALSE(geo->countryOf("::1"));
  EXPECT_FALSE(geo->countryOf("not an address"));
  EXPECT_EQ(geo->nameOf("fr"), "France");
  // The locator is handed over here, so geo must not be used afterwards. Without a list the
  // directory takes names from the locator and puts them in capitals.
  CountryDirectory names(std::shared_ptr<const CountryLocator>(std::move(geo)), std::nullopt, std::nullopt);
  EXPECT_EQ(names.nameOf("de"), "GERMANY");
}

TEST(CommandLineTest, ServeHelpVersionAndMistakes) {
  auto serve = parseCommandLine(
      {"serve", "--listen", "127.0.0.1:9000", "--db", "sqlite:/tmp/x.db", "--clock", "2026-07-15T23:59:59Z"});
  ASSERT_EQ(serve.action, CommandLine::Action::kServe) << serve.error;
  EXPECT_EQ(serve.settings.host, "127.0.0.1");
  EXPECT_EQ(serve.settings.port, 9000);
  EXPECT_EQ(serve.settings.databaseUrl, "sqlite:/tmp/x.db");
  EXPECT_EQ(serve.settings.clockStartEpochSeconds, 1784073600 + 86399);
  EXPECT_EQ(serve.settings.bankPath, defaultBankPath());
  EXPECT_EQ(parseCommandLine({"--help"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(parseCommandLine({"--version"}).action, CommandLine::Action::kVersion);
  // One mistake per entry, in order: no command, no database, an option without its value, a
  // listen address without a port, a port above 65535, an unreadable clock, an unknown option and
  // an unknown command. Each has to give an error with a message.
  const std::vector<std::string> mistakes[] = {{},
                                               {"serve"},
                                               {"serve", "--db"},
                                               {"serve", "--db", "x", "--listen", "nocolon"},
                                               {"serve", "--db", "x", "--listen", "h:70000"},
                                               {"serve", "--db", "x", "--clock", "soon"},
                                               {"serve", "--db", "x", "--bogus", "1"},
                                               {"launch"}};
  for (const auto& args : mistakes) {
    auto parsed = parseCommandLine(args);
    EXPECT_EQ(parsed.action, CommandLine::Action::kError);
    EXPECT_FALSE(parsed.error.empty());
  }
}

TEST(StoreTest, UnknownDatabaseUrlsAreRefused) {
  EXPECT_THROW(openStore("mysql://x"), StoreError);
  EXPECT_THROW(openStore("sqlite:"), StoreError);
  // SQLite creates a missing file but not a missing folder, so opening fails here.
  EXPECT_THROW(openStore("sqlite:/nonexistent-folder/x.db"), StoreError);
}

TEST(StoreTest, SqliteFilesAreTheOwnersAloneAndADayRecordsWhenItWasFixed) {
  testing::TempDir dir;
  const auto path = dir.path() / "private.db";
  {
    // The store has to stay open while the files are checked: SQLite normally deletes the -wal and
    // -shm files when the last connection closes, and stat would then fail.
    auto store = openStore("sqlite:" + path.string());
    store->fixDayPuzzle(1784073600, "{}");
    store->recordStart(1784073600, "d", 1784116800, "XX");
    for (const char* suffix : {"", "-wal", "-shm"}) {
      struct stat info {};
      ASSERT_EQ(stat((path.string() + suffix).c_str(), &info), 0) << suffix;
      // The mask drops the file-type bits from st_mode and leaves the permissions, which must be
      // read and write for the owner only.
      EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
    }
  }
  auto db = openSqlite(path.string());
  // The stamp is compared with the machine's real time, not with the day id passed in, and a
  // minute's difference is allowed.
  const auto fixedAt = cellInt(db->query("SELECT fixed_at FROM days", {}).at(0), 0);
  EXPECT_LE(std::abs(fixedAt - static_cast<std::int64_t>(std::time(nullptr))), 60);
}

// Counts the connections open at once through it.
class CountedConnection : public SqlConnection {
 public:
  CountedConnection(std::unique_ptr<SqlConnection> inner, std::atomic<int>& open, std::atomic<int>& most)
      : inner_(std::move(inner)), open_(open) {
    const int now = ++open_;
    // Raises the recorded peak to this count unless it is already as high. With now at 4 and the
    // peak at 3, another thread may set 5 first; the exchange then fails and loads 5 into seen, 4
    // > 5 is false, and the loop ends with 5 kept.
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
    }
  }
  ~CountedConnection() override { --open_; }
  SqlDialect dialect() const override { return inner_->dialect(); }
  void exec(const std::string& sql) override { inner_->exec(sql); }
  void prepare(int id, const std::string& sql) override { inner_->prepare(id, sql); }
  SqlRows run(int id, const std::vector<SqlValue>& params) override { return inner_->run(id, params); }
  SqlRows query(const std::string& sql, const std::vector<SqlValue>& params) override {
    return inner_->query(sql, params);
  }
  bool healthy() const override { return inner_->healthy(); }

 private:
  std::unique_ptr<SqlConnection> inner_;
  // Held by reference, so the counter must outlive every connection; the test declares it before
  // the store, which is therefore destroyed first.
  std::atomic<int>& open_;
};

TEST(StoreTest, ReadsBeyondTheConnectionCapQueueAndAllSucceed) {
  testing::TempDir dir;
  const std::string path = (dir.path() / "pool.db").string();
  std::atomic<int> open{0}, most{0};
  SqlStoreOptions options;
  options.maxReaders = 2;
  // The store calls this factory for each connection it opens, which is how the wrapper gets to
  // count them.
  SqlStore store([&] { return std::make_unique<CountedConnection>(openSqlite(path), open, most); }, options);
  store.recordStart(1784073600, "d", 1784116800, "XX");
  const int others = open.load();  // the writer's and the checkpointer's
  // Forgets the peak reached while the store was being set up, so that what is measured below
  // comes from the readers.
  most = 0;
  std::atomic<int> good{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 12; ++t) {
    readers.emplace_back([&] {
      // Adds 1 for a read that saw the one recorded start and 0 otherwise. Twelve threads making
      // 200 reads each must reach 2400, so a read turned away for lack of a connection would show.
      for (int i = 0; i < 200; ++i) good += store.dayStats(1784073600)->started == 1;
    });
  }
  for (auto& r : readers) r.join();
  EXPECT_EQ(good, 12 * 200);
  // The connections that were open beforehand are taken off, which leaves the readers' own peak:
  // at most 2 for twelve threads.
  EXPECT_LE(most - others, 2);
}

// A database that fails every call, as a full disk or a read-only file does.
class FailingStore : public Store {
 public:
  // Being noreturn, it lets the overrides below promise a value without having a return statement.
  [[noreturn]] static void fail() { throw StoreError("SQLite: database or disk is full"); }
  std::string fixDayPuzzle(std::int64_t, const std::string&) override { fail(); }
  std::optional<std::string> dayPuzzle(std::int64_t) override { fail(); }
  StartOutcome recordStart(std::int64_t, const std::string&, std::int64_t, const std::string&) override {
    fail();
  }
  std::optional<std::int64_t> startedAt(std::int64_t, const std::string&) override { fail(); }
  CompletionOutcome recordCompletion(const CompletionInput&) override { fail(); }
  std::optional<CompletionRecord> completionOf(std::int64_t, const std::string&) override { fail(); }
  std::shared_ptr<const DayStats> dayStats(std::int64_t) override { fail(); }
  void savePushRegistration(const PushRegistration&) override { fail(); }
  std::optional<PushRegistration> pushRegistration(const std::string&) override { fail(); }
  int schemaVersion() override { fail(); }
};

// What a service is made from in these tests: a store that fails every call, a fixed clock, the
// fixture bank and no countries.
struct ServiceParts {
  FailingStore store;
  // Noon of the day that starts at 1784073600.
  ManualClock clock{1784116800};
  const PuzzleBank bank = PuzzleBank::load(testing::fixtureBankPath());
  const CountryDirectory countries{
      std::make_shared<testing::TableLocator>(std::map<std::string, std::string>{}), std::nullopt,
      std::nullopt};
};

TEST(GameServiceTest, StorageFailuresAreAnsweredBusyAndLoggedWithTheirCauseAtMostOncePerPeriod) {
  ServiceParts parts;
  ManualClock& clock = parts.clock;
  std::vector<std::string> lines;
  ServiceLimits limits;
  limits.log = [&](const std::string& line) { lines.push_back(line); };
  GameService service(parts.store, clock, parts.bank, parts.countries, limits);
  const std::multimap<std::string, std::string> query = {{"DEVICEID", "d"}, {"CURRENTID", "-1"}};
  ParamLookup params = [&](std::string_view key, bool&) -> std::optional<std::string> {
    auto it = query.find(std::string(key));
    if (it == query.end()) return std::nullopt;
    return it->second;
  };
  // The failures come at 0, 2, 4 and 6 seconds. Each is answered 503 with the same general text,
  // without the storage cause, but only the first is logged.
  for (int i = 0; i < 4; ++i) {
    const Reply r = service.handle("zq_get_current", params, "127.0.0.1");
    EXPECT_EQ(r.httpStatus, 503);
    EXPECT_EQ(r.body, errorEnvelope("SERVER BUSY, TRY AGAIN"));
    clock.advance(2);
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("database or disk is full"), std::string::npos) << lines[0];
  // The loop leaves the clock at 8 seconds, so the next failure comes 18 seconds after the logged
  // one and is written again. Its line also counts the 3 held back, even though they came from a
  // different script.
  clock.advance(10);
  service.handle("zq_get_yesterday", params, "127.0.0.1");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("3 more"), std::string::npos) << lines[1];
}

// The results answer is reached by two routes, resultsEnvelope() and the plain record wrapped by
// okEnvelope(), and they must agree byte for byte. Any change to one has to be matched in the
// other.
TEST(GameServiceTest, AResultsAnswerBuiltFromItsFiguresOnceIsTheSameBytesForEveryTime) {
  ServiceParts parts;
  const PuzzleBank& bank = parts.bank;
  GameService service(parts.store, parts.clock, bank, parts.countries, ServiceLimits{});
  constexpr std::int64_t kDay = 1784073600;
  const Puzzle& puzzle = bank.forDay(kDay);
  Puzzle hashed = puzzle;  // a '#' in a text goes out escaped, in the part kept as in the rest
  hashed.answers[0].definition = "a # in ### a definition";
  auto figures = [](std::int64_t completed, std::vector<std::pair<std::string, std::int64_t>> countries) {
    auto stats = std::make_shared<DayStats>();
    stats->dayId = kDay;
    stats->started = completed + 3;
    stats->completed = completed;
    stats->wordCounts = {completed, 0, 1};
    stats->stepCounts = {0, 2, 5, 0, 1};
    stats->countries = std::move(countries);
    // The sums are made before the figures are shared as const, after which nothing changes them.
    stats->finish();
    return std::shared_ptr<const DayStats>(stats);
  };
  const std::vector<std::shared_ptr<const DayStats>> sets = {figures(9, {{"FR", 5}, {"GB", 3}, {"XX", 1}}),
                                                             figures(0, {}), figures(12, {{"DE", 12}})};
  // The same figures for several times in a row (as a group's answers come), then others, then
  // the first again.
  for (const auto& stats : {sets[0], sets[1], sets[2], sets[0]}) {
    // Both puzzles are asked for with the same figures in turn, so anything kept from one answer
    // must not be reused for a puzzle with other texts.
    for (const Puzzle* p : {&puzzle, static_cast<const Puzzle*>(&hashed)}) {
      // The times sit at the edges of the steps: 9 is still in step 0 and 10 opens step 1, so
      // "under" goes from 1 to 2. The last lies beyond the ten days that already reach kLastStep,
      // yet timeComplete must still carry it in full.
      for (const std::int64_t seconds : {0, 9, 10, 65, 299, 300, 86399, 1000000}) {
        SCOPED_TRACE(std::to_string(stats->completed) + " completed, " + std::to_string(seconds) + " s");
        const std::string answer = service.resultsEnvelope(kDay, *p, stats, seconds);
        EXPECT_EQ(answer, okEnvelope(service.resultsRecord(kDay, *p, *stats, seconds)));
        // Searching backwards from position 0 can match only at the start. Passing this also
        // proves there are at least five characters, so the subtraction on the next line can't
        // wrap.
        ASSERT_EQ(answer.rfind("OK###", 0), 0u);
        ASSERT_EQ(answer.substr(answer.size() - 5), "###OK");
        // Drops five characters at each end, the "OK###" and the "###OK", hence the ten taken off
        // the length.
        const auto body = nlohmann::json::parse(answer.substr(5, answer.size() - 10));
        EXPECT_EQ(body["timeComplete"], seconds);
        EXPECT_EQ(body["under"], stepOf(seconds) + 1);
        EXPECT_EQ(body["solutions"][0]["def"], p->answers[0].definition);
      }
    }
  }
}

}  // namespace
}  // namespace tr::gameserver
