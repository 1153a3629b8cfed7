// The freshness check through the freshness loop: nothing sent while today's puzzle is held, the
// check every 20 ticks once the day has turned, the answers it ignores, and the loading scene
// opened 100 ms after a `status` of 1, also over a loading scene whose download gave up.
#include "server/server_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "game_world.hpp"

namespace tr::testing {
namespace {

std::string at(int ms, const std::string& what) { return std::to_string(ms) + " " + what; }

std::vector<std::string> checksIn(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const auto& line : log)
    if (line.find("zq_check_current") != std::string::npos) out.push_back(line);
  return out;
}

TEST(UpdateServerCheck, SendsOnlyWhileANewPuzzleIsDue) {
  GameWorld world;
  world.globals().puzzle = heldPuzzle(kTodayId);
  EXPECT_FALSE(server::updateServerCheck(world.api(), world.rt().clock(), world.rt().scenes()));
  world.globals().puzzle.reset();
  world.server().script({Reply{envelope(R"({"status":2})")}});
  EXPECT_TRUE(server::updateServerCheck(world.api(), world.rt().clock(), world.rt().scenes()));
  world.settle();
  EXPECT_EQ(world.server().requests(),
            std::vector<std::string>{"POST /zq_check_current.php?DEVICEID=device%2D1&CURRENTID=%2D1"});
  EXPECT_EQ(world.log(), std::vector<std::string>{
                             at(0, "POST zq_check_current.php?DEVICEID=device%2D1&CURRENTID=%2D1 15000")});
}

TEST(UpdateServerCheck, AnswersThatOpenTheLoadingScene) {
  using platform::HttpResult;
  auto answer = [](std::string text) {
    HttpResult r;
    r.status = 200;
    r.response = std::move(text);
    return r;
  };
  HttpResult networkError;
  networkError.isError = true;
  EXPECT_TRUE(server::newPuzzleIsOut(answer(envelope(R"({"status":1})"))));
  EXPECT_TRUE(server::newPuzzleIsOut(answer("\n " + envelope(R"({"status":1.0})") + "\n")));
  EXPECT_FALSE(server::newPuzzleIsOut(answer(envelope(R"({"status":1})", " OK"))));
  EXPECT_FALSE(server::newPuzzleIsOut(answer(envelope(R"({"status":1})", "\nOK"))));
  EXPECT_FALSE(server::newPuzzleIsOut(answer(envelope(R"({"status":2})"))));
  EXPECT_FALSE(server::newPuzzleIsOut(answer(envelope(R"({"status":"1"})"))));
  EXPECT_FALSE(server::newPuzzleIsOut(answer(envelope(R"({"status":3})"))));
  EXPECT_FALSE(server::newPuzzleIsOut(answer(envelope(R"([1])"))));
  EXPECT_FALSE(server::newPuzzleIsOut(answer(envelope(R"({"status":1)"))));
  EXPECT_FALSE(server::newPuzzleIsOut(answer("<html>status 1</html>")));
  EXPECT_FALSE(server::newPuzzleIsOut(networkError));
}

// A whole day turn: today's puzzle held (nothing asked), midnight, a check every 20 ticks; status
// 2, a network error and a tail " OK" change nothing; status 1 brings the new puzzle.
TEST(FreshnessCheck, AfterMidnightAsksUntilTheNewPuzzleIsOut) {
  GameWorld world;
  const std::int64_t tomorrow = kTodayId + 86400;
  world.server().script({Reply{envelope(puzzleJson())}, Reply{envelope(R"({"status":2})")}, Reply::dropped(),
                         Reply{envelope(R"({"status":1})", " OK")}, Reply{envelope(R"({"status":1})")},
                         Reply{envelope(puzzleJson(tomorrow, "TEALSRE"))}});
  world.launch();
  world.runUntil(100500);
  EXPECT_GT(world.freshness()->loop().checks(), 5);  // the loop has been asking every tick since 90 s
  EXPECT_TRUE(checksIn(world.log()).empty());

  world.rt().clock().setEpochSeconds(static_cast<double>(tomorrow) + 60);  // 00:01 UTC the next day
  const std::size_t before = world.log().size();
  world.runUntil(190000);
  const std::string check = "POST zq_check_current.php?DEVICEID=device%2D1&CURRENTID=1752537600 15000";
  const std::vector<std::string> expected = {
      at(101000, check),
      at(121000, check),
      at(141000, check),
      at(161000, check),
      at(161100, "scene sceneLoading"),
      at(161100, "text TESSARUNE"),
      at(161100, "text DOWNLOADING TODAY'S ANAGRAM..."),
      at(161600, "POST zq_get_current.php?DEVICEID=device%2D1&CURRENTID=1752537600 10000"),
      at(161600, "text GOT IT..."),
      at(161800, "scene sceneGame"),
      at(161800, "text TEALSRE")};
  EXPECT_EQ(world.logSince(before), expected);
  EXPECT_EQ(world.globals().puzzle->id, tomorrow);
  const auto& lines = world.debugLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.find(", GENERIC: updateServerCheck, NETWORK ERROR.") !=
                                   std::string::npos;
                          }),
            1);
}

// After a download that gave up the loading scene stays; a status of 1 must show it again.
TEST(FreshnessCheck, ReopensALoadingSceneWhoseDownloadGaveUp) {
  GameWorld world;
  world.server().script({Reply::dropped(), Reply::dropped(), Reply::dropped(), Reply::dropped(),
                         Reply{envelope(R"({"status":1})")}, Reply{envelope(puzzleJson())}});
  world.launch();
  world.runUntil(89999);
  EXPECT_EQ(world.visibleTexts(),
            (std::vector<std::string>{"TESSARUNE", "3 FAILED ATTEMPTS|PLEASE COME BACK LATER..."}));
  EXPECT_EQ(world.server().requests().size(), 4u);  // doNotCall held the loop back for 60 ticks

  const std::size_t before = world.log().size();
  world.runUntil(91000);
  const std::vector<std::string> expected = {
      at(90000, "POST zq_check_current.php?DEVICEID=device%2D1&CURRENTID=%2D1 15000"),
      at(90100, "scene sceneLoading"),
      at(90100, "text TESSARUNE"),
      at(90100, "text DOWNLOADING TODAY'S ANAGRAM..."),
      at(90600, "POST zq_get_current.php?DEVICEID=device%2D1&CURRENTID=%2D1 10000"),
      at(90600, "text GOT IT..."),
      at(90800, "scene sceneGame"),
      at(90800, "text GLNARES")};
  EXPECT_EQ(world.logSince(before), expected);
}

}  // namespace
}  // namespace tr::testing
