// The loading scene and today's puzzle download against a real HTTP server, on the virtual clock:
// every row of the outcome table with its messages, delays and attempt counts.
#include <gtest/gtest.h>

#include "game_world.hpp"

namespace tr::testing {
namespace {

using platform::Json;

// The log line of a request without its time. The %2D is a percent-encoded minus sign, so
// CURRENTID is -1, which is sent when no puzzle is held; a launch that holds one sends its id
// instead.
const std::string kFirstGet = "POST zq_get_current.php?DEVICEID=device%2D1&CURRENTID=%2D1 10000";
// A prefix only: rows append the attempt number, so the first failure at 500 ms logs this text
// ending in "ATTEMPT 1".
const std::string kProblem =
    "PROBLEM DOWNLOADING ANAGRAM FOR TODAY, WILL TRY AGAIN, CHECK YOU HAVE INTERNET.||ATTEMPT ";
// Shown when head and tail are right but the content between cannot be used. This outcome is
// final: no repeat follows it.
const std::string kBadData = "THERE IS A PROBLEM WITH THE DATA, PLEASE CONTACT SUPPORT.";

// Log entries are plain strings led by the virtual time, so at(700, "scene sceneGame") is "700
// scene sceneGame" and a step that comes late fails the comparison.
std::string at(int ms, const std::string& what) { return std::to_string(ms) + " " + what; }
std::string text(int ms, const std::string& t) { return at(ms, "text " + t); }

// What a launch logs at time 0 when a download is needed. With today's puzzle already held neither
// text appears.
std::vector<std::string> launchLines() {
  return {at(0, "scene sceneLoading"), text(0, "TESSARUNE"), text(0, "DOWNLOADING TODAY'S ANAGRAM...")};
}

// A body without the expected head. The table sends it both with status 502 and with the default
// status, and both count as the same failure.
std::string errorPage() { return "<html><body>502 Bad Gateway</body></html>"; }

// One download story. The test expects exactly as many requests as there are replies, so a row
// must list one reply for each attempt, with none to spare.
struct Row {
  const char* what;
  std::vector<Reply> replies;
  std::vector<std::string> after;  // the log after the launch lines
  // Decides both final checks: whether a puzzle is stored and whether the game or the loading
  // scene is showing. Rows that end in failure leave it out.
  bool puzzleArrives = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

class DownloadTable : public ::testing::TestWithParam<Row> {};

TEST_P(DownloadTable, MessagesDelaysAndAttempts) {
  const Row& row = GetParam();
  GameWorld world;
  world.server().script(row.replies);
  world.launch();
  EXPECT_EQ(world.globals().doNotCall, 60);
  // The longest row ends at 15500, so the remaining time would reveal an unwanted fifth request.
  world.runUntil(29000);  // well past the last repeat, before the freshness loop's first tick

  std::vector<std::string> expected = launchLines();
  expected.insert(expected.end(), row.after.begin(), row.after.end());
  // The whole log is compared, so an extra, missing or reordered entry fails as well as a wrong
  // one.
  EXPECT_EQ(world.log(), expected);
  // What the server received: the first request of a launch names no puzzle, as "%2D1".
  EXPECT_EQ(world.server().requests(),
            std::vector<std::string>(row.replies.size(),
                                     "POST /zq_get_current.php?DEVICEID=device%2D1&CURRENTID=%2D1"));
  // Failed attempts count too: a row that fails to the end leaves 4 here.
  EXPECT_EQ(world.globals().downloadCount, static_cast<int>(row.replies.size()));
  EXPECT_EQ(world.globals().puzzle.has_value(), row.puzzleArrives);
  if (row.puzzleArrives) {
    EXPECT_EQ(world.globals().puzzle, heldPuzzle());
  }
  EXPECT_EQ(world.rt().scenes().currentSceneName(), row.puzzleArrives ? "sceneGame" : "sceneLoading");
}

const Reply kPuzzle{envelope(puzzleJson())};

// The first request goes out at 500 and a good answer opens the game 200 ms later. A network error
// or bad head repeats after 5000 ms, giving 500, 5500, 10500 and 15500; a bad tail repeats after
// 2000 ms, giving 500, 2500, 4500 and 6500. All kinds share one attempt count, and the fourth
// failure ends the download with the message of its own kind, as the mixed row shows. White space
// around the envelope and its closing OK is accepted, but the tail is case-sensitive and must be
// complete.
INSTANTIATE_TEST_SUITE_P(
    Rows, DownloadTable,
    ::testing::Values(
        Row{"answered",
            {kPuzzle},
            {at(500, kFirstGet), text(500, "GOT IT..."), at(700, "scene sceneGame"), text(700, "GLNARES")},
            true},
        // Real time spent waiting for the server is not virtual time.
        Row{"answered slowly",
            {Reply{envelope(puzzleJson()), 300}},
            {at(500, kFirstGet), text(500, "GOT IT..."), at(700, "scene sceneGame"), text(700, "GLNARES")},
            true},
        Row{"network errors to the end",
            {Reply::dropped(), Reply::dropped(), Reply::dropped(), Reply::dropped()},
            {at(500, kFirstGet), text(500, kProblem + "1"), at(5500, kFirstGet), text(5500, kProblem + "2"),
             at(10500, kFirstGet), text(10500, kProblem + "3"), at(15500, kFirstGet),
             text(15500, "3 FAILED ATTEMPTS|PLEASE COME BACK LATER...")}},
        Row{"bad heads to the end",
            {Reply{errorPage(), 0, false, 502}, Reply{errorPage()}, Reply{"OK##{}###OK"}, Reply{""}},
            {at(500, kFirstGet), text(500, kProblem + "1"), at(5500, kFirstGet), text(5500, kProblem + "2"),
             at(10500, kFirstGet), text(10500, kProblem + "3"), at(15500, kFirstGet),
             text(15500, "3 FAILED ATTEMPTS.|PLEASE COME BACK LATER...")}},
        Row{"bad tails to the end",
            {Reply{envelope(puzzleJson(), "O")}, Reply{envelope(puzzleJson(), "OK!")},
             Reply{envelope(puzzleJson(), "K")}, Reply{envelope(puzzleJson(), "ok")}},
            {at(500, kFirstGet), text(500, "DATA STREAM INCOMPLETE, TRYING AGAIN..."), at(2500, kFirstGet),
             text(2500, "DATA STREAM INCOMPLETE, TRYING AGAIN..."), at(4500, kFirstGet),
             text(4500, "DATA STREAM INCOMPLETE, TRYING AGAIN..."), at(6500, kFirstGet),
             text(6500, "3 DOWNLOAD ATTEMPTS HAVE FAILED, PLEASE COME BACK LATER...")}},
        Row{"three network errors, then a bad tail",
            {Reply::dropped(), Reply::dropped(), Reply::dropped(), Reply{envelope(puzzleJson(), "O")}},
            {at(500, kFirstGet), text(500, kProblem + "1"), at(5500, kFirstGet), text(5500, kProblem + "2"),
             at(10500, kFirstGet), text(10500, kProblem + "3"), at(15500, kFirstGet),
             text(15500, "3 DOWNLOAD ATTEMPTS HAVE FAILED, PLEASE COME BACK LATER...")}},
        Row{"a body that is not JSON: no repeat",
            {Reply{envelope("{\"status\":1,")}},
            {at(500, kFirstGet), text(500, kBadData)}},
        Row{"a network error, then the puzzle",
            {Reply::dropped(), kPuzzle},
            {at(500, kFirstGet), text(500, kProblem + "1"), at(5500, kFirstGet), text(5500, "GOT IT..."),
             at(5700, "scene sceneGame"), text(5700, "GLNARES")},
            true},
        Row{"an incomplete tail, then the puzzle",
            {Reply{envelope(puzzleJson(), "O")}, Reply{" \n" + envelope(puzzleJson(), " OK \n")}},
            {at(500, kFirstGet), text(500, "DATA STREAM INCOMPLETE, TRYING AGAIN..."), at(2500, kFirstGet),
             text(2500, "GOT IT..."), at(2700, "scene sceneGame"), text(2700, "GLNARES")},
            true}),
    [](const ::testing::TestParamInfo<Row>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names and needs them
      // unique, so two rows must not differ in spaces or punctuation alone.
      std::string name;
      // The cast matters because isalnum is undefined for negative char values.
      for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

// A status other than 1 opens the game without touching the puzzle held.
TEST(LoadingScene, StatusTwoKeepsYesterdaysPuzzle) {
  GameWorld world;
  world.server().script({Reply{envelope(R"({"status":2})")}});
  // Set before launch, because the request carries the held puzzle's id.
  world.globals().puzzle = heldPuzzle(kYesterdayId);
  world.launch();
  world.runUntil(29000);
  // No "GOT IT..." here: that message belongs to a delivered puzzle, while the 200 ms step to the
  // game stays the same.
  const std::vector<std::string> expected = {
      at(0, "scene sceneLoading"),
      text(0, "TESSARUNE"),
      text(0, "DOWNLOADING TODAY'S ANAGRAM..."),
      at(500, "POST zq_get_current.php?DEVICEID=device%2D1&CURRENTID=1752451200 10000"),
      at(700, "scene sceneGame"),
      text(700, "GLNARES")};
  EXPECT_EQ(world.log(), expected);
  EXPECT_EQ(world.globals().puzzle, heldPuzzle(kYesterdayId));
}

TEST(LoadingScene, StatusTwoWithNoPuzzleOpensAnEmptyGame) {
  GameWorld world;
  // The reply carries an anagram beside status 2 to show that it is neither stored nor displayed.
  world.server().script({Reply{envelope(R"({"status":2,"anagram":"QQQQQQQ"})")}});
  world.launch();
  world.runUntil(1000);
  // The scene change being the last entry means the game drew no text after it.
  EXPECT_EQ(world.log().back(), at(700, "scene sceneGame"));
  EXPECT_FALSE(world.globals().puzzle);
  EXPECT_TRUE(world.visibleTexts().empty());
}

TEST(LoadingScene, TodaysPuzzleHeldOpensTheGameAtOnce) {
  GameWorld world;
  world.globals().puzzle = heldPuzzle(kTodayId);
  world.launch();
  world.runUntil(29000);
  // Both scenes open at time 0, and the loading scene leaves before showing its title.
  const std::vector<std::string> expected = {at(0, "scene sceneLoading"), at(0, "scene sceneGame"),
                                             text(0, "GLNARES")};
  EXPECT_EQ(world.log(), expected);
  EXPECT_EQ(world.globals().doNotCall, 0);  // no download: the freshness loop was not held back
  EXPECT_TRUE(world.server().requests().empty());
}

// Records that would stop the program or break the rack later are refused like undecodable bodies.
TEST(LoadingScene, UnusablePuzzleRecordsAreRefused) {
  // Each patch spoils an otherwise good record: six or eight letters, lower case, a space or digit
  // inside seven characters, or a wrong type. In a merge patch null removes the key, so those
  // cases test a missing field.
  const char* patches[] = {
      R"({"anagram":"GLNARE"})",
      R"({"anagram":"GLNARESS"})",
      R"({"anagram":"glnares"})",
      R"({"anagram":"GLN ARE"})",
      R"({"id":"1752537600"})",
      R"({"id":1752537600.25})",
      R"({"id":null})",
      R"({"s1":null})",
      R"({"s2":"LARGE5S"})",
      R"({"d1":["(NOUN) X"]})",
      R"({"hint":3})",
      R"({"difficulty":null,"anagram":7})",
  };
  for (const char* patch : patches) {
    GameWorld world;
    Json body = puzzleRecord(kTodayId);
    body.merge_patch(Json::parse(patch));
    world.server().script({Reply{envelope(body.dump())}});
    // An older puzzle is held so that the test can tell a refusal from an overwrite.
    world.globals().puzzle = heldPuzzle(kYesterdayId);
    world.launch();
    world.runUntil(29000);
    const std::vector<std::string> expected = {
        at(0, "scene sceneLoading"), text(0, "TESSARUNE"), text(0, "DOWNLOADING TODAY'S ANAGRAM..."),
        at(500, "POST zq_get_current.php?DEVICEID=device%2D1&CURRENTID=1752451200 10000"),
        text(500, kBadData)};
    EXPECT_EQ(world.log(), expected) << patch;
    EXPECT_EQ(world.globals().puzzle, heldPuzzle(kYesterdayId)) << patch;
    // Unlike a bad head or tail, an unusable record is not asked for again.
    EXPECT_EQ(world.server().requests().size(), 1u) << patch;
    EXPECT_EQ(world.rt().scenes().currentSceneName(), "sceneLoading") << patch;
  }
}

// Opening the scene again while its download waits to repeat starts one download, not two.
TEST(LoadingScene, ShowingAgainReplacesTheRunningDownload) {
  GameWorld world;
  world.server().script({Reply::dropped(), kPuzzle});
  world.launch();
  // The first attempt failed at 500, so its repeat is now pending for 5500.
  world.runUntil(2000);
  world.rt().scenes().gotoScene("sceneLoading");
  world.runUntil(29000);
  // The second visit starts afresh, with its request 500 ms after 2000. A surviving first download
  // would add another request at 5500.
  const std::vector<std::string> expected = {at(0, "scene sceneLoading"),
                                             text(0, "TESSARUNE"),
                                             text(0, "DOWNLOADING TODAY'S ANAGRAM..."),
                                             at(500, kFirstGet),
                                             text(500, kProblem + "1"),
                                             at(2000, "scene sceneLoading"),
                                             text(2000, "TESSARUNE"),
                                             text(2000, "DOWNLOADING TODAY'S ANAGRAM..."),
                                             at(2500, kFirstGet),
                                             text(2500, "GOT IT..."),
                                             at(2700, "scene sceneGame"),
                                             text(2700, "GLNARES")};
  EXPECT_EQ(world.log(), expected);
  EXPECT_EQ(world.server().requests().size(), 2u);
}

// Each message takes the last one's place: one status on screen at a time.
TEST(LoadingScene, AStatusReplacesTheLastOne) {
  GameWorld world;
  world.server().script({Reply::dropped(), Reply::dropped(), Reply::dropped(), Reply::dropped()});
  world.launch();
  // Just past the final message at 15500, after three numbered problem messages have come and
  // gone.
  world.runUntil(16000);
  // The log keeps every text ever shown, so only the visible texts can prove that old messages
  // were removed.
  EXPECT_EQ(world.visibleTexts(),
            (std::vector<std::string>{"TESSARUNE", "3 FAILED ATTEMPTS|PLEASE COME BACK LATER..."}));
}

}  // namespace
}  // namespace tr::testing
