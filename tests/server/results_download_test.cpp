// The results download against a real HTTP server on the virtual clock: the probe, one repeat
// after a network error or a bad tail, none after a bad head, the fallback record, the
// definitions taken from the puzzle record and the callback 200 ms after the end.
#include "server/results_download.hpp"

#include <gtest/gtest.h>

#include "game_world.hpp"
#include "shell/records.hpp"

namespace tr::testing {
namespace {

using platform::Json;

const std::string kRequest =
    "POST zq_get_results.php?DEVICEID=device%2D1&CURRENTID=1752537600&SOLUTION=ANGLERS&VERSION=2 15000";

std::string at(int ms, const std::string& what) { return std::to_string(ms) + " " + what; }

// What the server says: its own definitions, and one word the puzzle does not have.
const std::string kServerResults =
    R"({"id":1752537600,"fromServer":"maybe","timeComplete":42,"started":10,"completed":7,"solutions":[
        {"word":"LARGENS","def":"(NOUN) THE SERVER'S OWN","count":2},
        {"word":"ANGLERS","count":5},
        {"word":"GNARLES","def":"(VERB) NOT AN ANSWER","count":0}]})";

Json fallback() {
  return Json::parse(R"({"fromServer":false,"solutions":[
      {"word":"ANGLERS","def":"(NOUN) PEOPLE WHO FISH","count":-1},
      {"word":"LARGENS","def":"(VERB) MAKES LARGER","count":-1}]})");
}

// The record on show before the download: what stays until a new one has arrived.
const Json kStale = {{"started", 999}};

class ResultsDownload : public ::testing::Test {
 protected:
  explicit ResultsDownload(WorldOptions options = {}) : world(options) {
    world.globals().puzzle = heldPuzzle(kTodayId);
    world.globals().solution = "ANGLERS";
  }
  void start() {
    world.globals().results = shell::readResults(kStale);
    handle = server::downloadResults(world.api(), [this] { callbacks.push_back(world.nowMs()); });
  }
  GameWorld world;
  platform::RequestHandle handle;
  std::vector<double> callbacks;  // virtual time of each callback
};

TEST_F(ResultsDownload, DroppedDuringTheRepeatWaitNeitherRepeatsNorCallsBack) {
  world.server().script({Reply::dropped(), Reply{envelope(kServerResults)}});
  start();
  world.runUntil(500);  // the first answer failed; the repeat is due at 1000
  EXPECT_TRUE(handle.running());
  handle = {};
  world.runUntil(5000);
  EXPECT_EQ(world.log(), (std::vector<std::string>{at(0, kRequest)}));
  EXPECT_TRUE(callbacks.empty());
}

TEST_F(ResultsDownload, NetworkErrorThenAGoodAnswer) {
  world.server().script({Reply::dropped(), Reply{envelope(kServerResults)}});
  start();
  world.settle();  // the probe answers, the request goes out
  // The record shown stays until a new one has arrived.
  EXPECT_EQ(world.globals().results, shell::readResults(kStale));
  world.runUntil(5000);
  EXPECT_EQ(world.log(), (std::vector<std::string>{at(0, kRequest), at(1000, kRequest)}));
  EXPECT_EQ(world.probes(), 1);  // one probe for the download, none for its repeat
  EXPECT_EQ(callbacks, std::vector<double>{1200});
  EXPECT_EQ(world.globals().downloadCount, 2);
  Json expected = Json::parse(kServerResults);
  expected["fromServer"] = true;
  expected["solutions"][0]["def"] = "(VERB) MAKES LARGER";
  expected["solutions"][1]["def"] = "(NOUN) PEOPLE WHO FISH";
  expected["solutions"][2].erase("def");
  EXPECT_EQ(world.globals().results, shell::readResults(expected));
}

struct Row {
  const char* what;
  std::vector<Reply> replies;
  std::vector<int> requestTimes;
  double callbackAtMs;
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

class ResultsFallback : public ResultsDownload, public ::testing::WithParamInterface<Row> {};

// Every way the server can fail ends in the record made from the puzzle.
TEST_P(ResultsFallback, GivesUpWithTheRecordFromThePuzzle) {
  const Row& row = GetParam();
  world.server().script(row.replies);
  start();
  world.runUntil(5000);
  std::vector<std::string> expectedLog;
  for (int ms : row.requestTimes) expectedLog.push_back(at(ms, kRequest));
  EXPECT_EQ(world.log(), expectedLog);
  EXPECT_EQ(callbacks, std::vector<double>{row.callbackAtMs});
  EXPECT_EQ(world.globals().results, shell::readResults(fallback()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ResultsFallback,
    ::testing::Values(
        Row{"bad head, no repeat", {Reply{"<html>500</html>", 0, false, 500}}, {0}, 200},
        Row{"two network errors", {Reply::dropped(), Reply::dropped()}, {0, 1000}, 1200},
        Row{"two bad tails", {Reply{envelope("{}", "NO")}, Reply{envelope("{}", "O K")}}, {0, 1000}, 1200},
        Row{"network error, then a bad head", {Reply::dropped(), Reply{"OK"}}, {0, 1000}, 1200},
        Row{"not JSON, no repeat", {Reply{envelope("{\"solutions\":")}}, {0}, 200},
        Row{"a list for a record", {Reply{envelope(R"([{"word":"ANGLERS"}])")}}, {0}, 200}),
    [](const ::testing::TestParamInfo<Row>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

// A refresh that fails keeps the server's record of today on show, online or off; one of another
// day, or one the game made itself, gives way to the record from the puzzle.
TEST(ResultsRefresh, AFailedRefreshKeepsOnlyTheServersRecordOfThisPuzzle) {
  Json servers = Json::parse(kServerResults);
  servers["fromServer"] = true;
  Json yesterdays = servers;
  yesterdays["id"] = kYesterdayId;
  Json made = servers;
  made["fromServer"] = false;
  const struct {
    const char* what;
    bool offline;
    Json shown;
    bool kept;
  } cases[] = {
      {"today's from the server", false, servers, true},
      {"today's from the server, offline", true, servers, true},
      {"yesterday's from the server", false, yesterdays, false},
      {"today's made by the game", false, made, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameWorld world(WorldOptions{c.offline});
    world.globals().puzzle = heldPuzzle(kTodayId);
    world.globals().solution = "ANGLERS";
    world.globals().results = shell::readResults(c.shown);
    world.server().script({Reply::dropped(), Reply::dropped()});
    int callbacks = 0;
    auto handle = server::downloadResults(world.api(), [&callbacks] { ++callbacks; });
    world.runUntil(5000);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(world.globals().results, shell::readResults(c.kept ? c.shown : fallback()));
  }
}

// A record with slips is still the server's: its figures stay, and solutions it cannot list are
// the puzzle's, without counts.
TEST_F(ResultsDownload, ARecordWithoutUsableSolutionsKeepsItsFiguresAndListsThePuzzlesAnswers) {
  struct Case {
    const char* what;
    const char* body;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"no solutions list", R"({"started":3,"completed":"1"})", {"ANGLERS", "LARGENS"}},
      {"solutions not a list", R"({"started":3,"solutions":{"word":"ANGLERS"}})", {"ANGLERS", "LARGENS"}},
      {"a word that is not text", R"({"started":3,"solutions":[{"word":7}]})", {"ANGLERS", "LARGENS"}},
      {"an entry without a word",
       R"({"started":3,"solutions":[{"word":"LARGENS"},{"count":1},"x"]})",
       {"LARGENS"}},
  };
  for (const Case& c : cases) {
    world.server().script({Reply{envelope(c.body)}});
    callbacks.clear();
    start();
    world.runUntil(world.nowMs() + 1000);
    ASSERT_EQ(callbacks.size(), 1u) << c.what;
    const auto& r = world.globals().results;
    ASSERT_TRUE(r) << c.what;
    EXPECT_TRUE(r->fromServer) << c.what;
    EXPECT_EQ(r->started, 3) << c.what;
    std::vector<std::string> words;
    for (const auto& s : r->solutions) words.push_back(s.word);
    EXPECT_EQ(words, c.words) << c.what;
  }
}

class OfflineResults : public ResultsDownload {
 protected:
  OfflineResults() : ResultsDownload(WorldOptions{true}) {}
};

TEST_F(OfflineResults, NoRequestAndEveryCountMissing) {
  start();
  world.runUntil(199);
  EXPECT_TRUE(callbacks.empty());
  world.runUntil(5000);
  EXPECT_TRUE(world.log().empty());
  EXPECT_TRUE(world.server().requests().empty());
  EXPECT_EQ(world.probes(), 1);
  EXPECT_EQ(callbacks, std::vector<double>{200});
  EXPECT_EQ(world.globals().results, shell::readResults(fallback()));
}

// The probe runs on the event thread like a request: while it is out the game goes on, and a
// screen that drops the download then gets nothing of it.
TEST_F(ResultsDownload, DroppedWhileTheProbeIsOutSendsNothing) {
  world.server().script({Reply{envelope(kServerResults)}});
  start();
  EXPECT_TRUE(handle.running());
  EXPECT_EQ(world.globals().results, shell::readResults(kStale));  // nothing decided yet
  handle = {};
  world.runUntil(5000);
  EXPECT_EQ(world.probes(), 1);
  EXPECT_TRUE(world.log().empty());
  EXPECT_TRUE(callbacks.empty());
  EXPECT_EQ(world.globals().results, shell::readResults(kStale));
}

TEST_F(ResultsDownload, WithoutTheSolutionNothingIsSentAndNoCallbackComes) {
  world.globals().solution.reset();
  start();
  world.runUntil(5000);
  EXPECT_TRUE(world.log().empty());
  EXPECT_TRUE(callbacks.empty());
}

TEST_F(ResultsDownload, DummyResultsFollowTheAnswersPresent) {
  world.globals().puzzle = shell::readPuzzle(
      Json::parse(R"({"id":1,"anagram":"GLNARES","s1":"ANGLERS","s3":"GNARLES","d3":"(NOUN) C"})"));
  ASSERT_TRUE(world.globals().puzzle);
  EXPECT_EQ(server::makeDummyResults(world.globals().puzzle),
            Json::parse(R"({"solutions":[{"word":"ANGLERS","count":-1},
                                                                 {"word":"GNARLES","def":"(NOUN) C","count":-1}]})"));
}

TEST_F(ResultsDownload, DefinitionsComeFromTheFirstMatchingAnswer) {
  world.globals().puzzle = shell::readPuzzle(
      Json::parse(R"({"id":1,"anagram":"GLNARES","s1":"ANGLERS","d1":"(NOUN) ONE","s4":"ANGLERS",
                                        "d4":"(NOUN) FOUR","s5":"REGNALS"})"));
  ASSERT_TRUE(world.globals().puzzle);
  const Json results = Json::parse(
      R"({"solutions":[{"word":"ANGLERS","def":"X"},{"word":"REGNALS","def":"Y"},{"word":"Q","def":"Z"}]})");
  EXPECT_EQ(server::fillDefinitions(results, world.globals().puzzle),
            Json::parse(
                R"({"solutions":[{"word":"ANGLERS","def":"(NOUN) ONE"},{"word":"REGNALS"},{"word":"Q"}]})"));
}

}  // namespace
}  // namespace tr::testing
