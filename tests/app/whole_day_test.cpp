// The whole game as a player lives it, through the program's own driver on the virtual clock:
// launch late in a UTC day, solve, the results with this device's time and (on the fifth counted
// visit) a house advert, the countdown reaching midnight, the freshness loop bringing the new
// puzzle, solving that one too and yesterday's results naming the first. And two devices
// against one game server: the second one's answer shows in the first one's totals on refresh.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "support/driver_player.hpp"
#include "support/temp_dir.hpp"

namespace tr::testing {
namespace {

namespace fs = std::filesystem;

using namespace driver;

class WholeDay : public ::testing::Test {
 protected:
  tr::testing::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

TEST_F(WholeDay, FromLateInTheDayAcrossMidnightToTheNextPuzzle) {
  // Four games counted on earlier days: this results visit is the fifth.
  fs::create_directories(dir_ / "data");
  std::ofstream(dir_ / "data" / "settings") << "gamesPlayed##4\n";
  Player p(dir_,
           "--data-dir " + (dir_ / "data").string() + " --clock 2026-07-14T23:50:00Z --device-id day-1");

  p.send("advance 500\nsettle\nadvance 300\ndump");
  auto lines = p.sync();
  ASSERT_TRUE(has(lines, R"(scene sceneGame overlay none)"));
  const std::string first = answerFor(lastDump(lines));
  ASSERT_EQ(first.size(), 7u);

  std::size_t mark = lines.size();
  p.send(keysFor(first) + "\ntexts\ndump");
  lines = p.sync();
  auto part = p.since(mark);
  EXPECT_TRUE(has(part, "checkAnswer " + first + " right"));
  EXPECT_TRUE(has(part, R"(scene sceneResults2 overlay none)"));
  EXPECT_TRUE(has(part, R"(text .* YOU COMPLETED IN 0:0\d)"));  // this device's own time
  EXPECT_TRUE(has(part, R"(advert show interstitial)"));
  // The house advert is over everything; close it, then close the results.
  const auto closeAdvert = find(lastDump(lines), "houseAdvertClose");
  const auto closeResults = find(lastDump(lines), "close");
  ASSERT_TRUE(closeResults);
  if (closeAdvert) p.send(tapAt(*closeAdvert) + "\nadvance 200");  // the card is over everything
  p.send(tapAt(*closeResults) + "\nadvance 300");
  lines = p.sync();
  ASSERT_TRUE(closeAdvert);
  ASSERT_TRUE(has(p.since(mark), R"(scene sceneCountdown)"));

  // Ten minutes on: midnight, then the new day's puzzle.
  mark = lines.size();
  std::string wait;
  for (int i = 0; i < 62; ++i) wait += "advance 10000\nsettle 300\n";
  p.send(wait + "texts\ndump");
  lines = p.sync();
  part = p.since(mark);
  EXPECT_TRUE(has(part, R"(zq_check_current)"));
  EXPECT_TRUE(has(part, R"(scene sceneLoading)"));
  EXPECT_TRUE(has(part, R"(scene sceneGame overlay none)"));
  EXPECT_TRUE(has(part, R"(text [\d.]+ [\d.]+ 00:[0-5]\d$)"));  // the clock starts again, not at 10:xx
  const std::string second = answerFor(lastDump(lines));
  ASSERT_EQ(second.size(), 7u);
  EXPECT_NE(second, first);

  // Solve the new one, then yesterday's results from the results' last row.
  mark = lines.size();
  p.send(keysFor(second) + "\ndump");
  lines = p.sync();
  if (const auto advert = find(lastDump(lines), "houseAdvertClose")) p.send(tapAt(*advert) + "\nadvance 200");
  p.send("advance 3000\ndrag 135 420 135 60 400\nadvance 1000\ndump");
  lines = p.sync();
  const auto yesterday = find(lastDump(lines), "yesterday");
  ASSERT_TRUE(yesterday);
  p.send(tapAt(*yesterday) + "\nadvance 300\nsettle\nadvance 300\ndump");
  lines = p.sync();
  part = p.since(mark);
  EXPECT_TRUE(has(part, R"(zq_get_yesterday)"));
  EXPECT_TRUE(has(part, R"(scene sceneYesterday overlay none)"));
  // The solution row spells the puzzle solved before midnight, one letter tile after another.
  std::string spelled;
  for (const auto& s : lastDump(lines))
    if (s.frame.size() == 2 && s.frame[0] == 'P') spelled += s.frame[1];
  EXPECT_NE(spelled.find(first), std::string::npos) << spelled;
}

TEST_F(WholeDay, ASecondDeviceChangesTheFirstDevicesTotalsOnRefresh) {
  // One game server for both, its clock on the day the games play.
  const fs::path db = dir_ / "server.sqlite";
  gameserver::testing::ChildProcess serverProcess(
      {"serve", "--listen", "127.0.0.1:0", "--db", "sqlite:" + db.string(), "--clock", "2026-07-14T09:00:00Z",
       "--bank", std::string(TESSARUNE_SOURCE_DIR) + "/gameserver/data/puzzle_bank.jsonl"});
  std::smatch m;
  const std::string& said = serverProcess.firstLine();
  const std::string url =
      std::regex_search(said, m, std::regex(R"((http://127\.0\.0\.1:\d+/?))")) ? m[1].str() : "";
  ASSERT_FALSE(url.empty()) << "the server did not say where it listens";

  auto args = [&](const std::string& name) {
    fs::create_directories(dir_ / name);
    return "--data-dir " + (dir_ / name).string() + " --clock 2026-07-14T09:00:10Z --device-id " + name +
           " --server " + url;
  };
  Player first(dir_ / "one", args("one"));
  first.send("advance 500\nsettle\nadvance 300\ndump");
  auto lines = first.sync();
  const std::string word = answerFor(lastDump(lines));
  ASSERT_EQ(word.size(), 7u);
  first.send(keysFor(word) + "\ntexts");
  lines = first.sync();
  EXPECT_TRUE(has(lines, R"(text .* 1 OUT OF 1$)"));

  {
    Player second(dir_ / "two", args("two"));
    second.send("advance 500\nsettle\nadvance 300\n" + keysFor(word));
    EXPECT_TRUE(has(second.sync(), "checkAnswer " + word + " right"));
  }

  std::size_t mark = lines.size();
  first.send("dump");
  lines = first.sync();
  const auto again = find(lastDump(lines), "recall");
  ASSERT_TRUE(again);
  first.send(tapAt(*again) + "\nadvance 300\nsettle\nadvance 500\nsettle\nadvance 300\ntexts");
  first.sync();
  EXPECT_TRUE(has(first.since(mark), R"(text .* 2 OUT OF 2$)"));
}

}  // namespace
}  // namespace tr::testing
