// The player's own record through the program's driver on the virtual clock: two days solved one
// after the other (the second brought by the freshness loop), the statistics from the countdown
// (streak 2), a day skipped, the next solved (streak 1, best 2), the short result on the
// clipboard; and the first-launch card, which comes once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/driver_player.hpp"
#include "support/temp_dir.hpp"

namespace tr::testing {
namespace {

namespace fs = std::filesystem;
using namespace driver;

// The value the statistics show beside `label`: the text drawn right after it.
std::string figure(const std::vector<std::string>& lines, const std::string& label) {
  for (std::size_t i = lines.size(); i-- > 1;) {
    if (lines[i - 1].size() < label.size() + 1 ||
        lines[i - 1].compare(lines[i - 1].size() - label.size() - 1, std::string::npos, " " + label) != 0)
      continue;
    const std::string& next = lines[i];
    return next.substr(next.rfind(' ') + 1);
  }
  return "?";
}

class StatsDay : public ::testing::Test {
 protected:
  // From the game scene: solve, close the results, open the statistics from the countdown.
  std::vector<std::string> solveAndOpenStats(Player& p) {
    const std::size_t mark = p.read().size();
    p.send("dump");
    auto lines = p.sync();
    const std::string word = answerFor(lastDump(lines));
    EXPECT_EQ(word.size(), 7u);
    p.send(keysFor(word) + "\ndump");
    lines = p.sync();
    EXPECT_TRUE(has(lines, "checkAnswer " + word + " right"));
    const auto close = find(lastDump(lines), "close");
    EXPECT_TRUE(close);
    if (!close) return lines;
    p.send(tapAt(*close) + "\nadvance 300\ndump");
    lines = p.sync();
    EXPECT_TRUE(has(p.since(mark), "scene sceneCountdown overlay none$"));
    const auto stats = find(lastDump(lines), "statsIcon");
    EXPECT_TRUE(stats);
    if (!stats) return lines;
    p.send(tapAt(*stats) + "\nadvance 300\ntexts\ndump");
    lines = p.sync();
    EXPECT_TRUE(has(p.since(mark), "scene sceneStats overlay none$"));
    return lines;
  }

  TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

TEST_F(StatsDay, TwoDaysMakeAStreakOfTwoAndASkippedDayEndsIt) {
  fs::create_directories(dir_ / "data");
  Player p(dir_,
           "--data-dir " + (dir_ / "data").string() + " --clock 2026-07-14T23:50:00Z --device-id stats-1");
  p.send("advance 500\nsettle\nadvance 300");
  ASSERT_TRUE(has(p.sync(), "scene sceneGame overlay none$"));
  auto lines = solveAndOpenStats(p);
  EXPECT_EQ(figure(lines, "PLAYED:"), "1");
  EXPECT_EQ(figure(lines, "CURRENT STREAK:"), "1");

  // Back to the countdown, across midnight; the freshness loop brings 15 July.
  const auto close = find(lastDump(lines), "close");
  ASSERT_TRUE(close);
  std::string wait;
  for (int i = 0; i < 62; ++i) wait += "advance 10000\nsettle 300\n";
  const std::size_t midnight = lines.size();
  p.send(tapAt(*close) + "\nadvance 300\n" + wait);
  lines = p.sync();
  ASSERT_TRUE(has(p.since(midnight), "scene sceneGame overlay none$"));
  EXPECT_TRUE(has(p.since(midnight), "zq_check_current"));
  lines = solveAndOpenStats(p);
  EXPECT_EQ(figure(lines, "PLAYED:"), "2");
  EXPECT_EQ(figure(lines, "SOLVED:"), "2");
  EXPECT_EQ(figure(lines, "SOLVE RATE:"), "100%");
  EXPECT_EQ(figure(lines, "CURRENT STREAK:"), "2");
  EXPECT_EQ(figure(lines, "BEST STREAK:"), "2");
  EXPECT_TRUE(has(lines, R"( text [\d.]+ [\d.]+ YOUR LAST SOLVE TIMES$)"));
  const auto shown = lastDump(lines);
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const Shown& s) { return s.frame == "statsBar"; }),
            2);

  // 16 July goes by unplayed; on the 17th the loop brings a new puzzle.
  const auto close2 = find(lastDump(lines), "close");
  ASSERT_TRUE(close2);
  std::string shortWait;
  for (int i = 0; i < 12; ++i) shortWait += "advance 10000\nsettle 300\n";
  std::size_t mark = lines.size();
  p.send(tapAt(*close2) + "\nadvance 300\nclock 2026-07-17T09:00:00Z\n" + shortWait);
  lines = p.sync();
  ASSERT_TRUE(has(p.since(mark), "scene sceneGame overlay none$"));
  lines = solveAndOpenStats(p);
  EXPECT_EQ(figure(lines, "PLAYED:"), "3");
  EXPECT_EQ(figure(lines, "SOLVED:"), "3");
  EXPECT_EQ(figure(lines, "CURRENT STREAK:"), "1");
  EXPECT_EQ(figure(lines, "BEST STREAK:"), "2");

  // The card again from the statistics; its OK closes it.
  const auto hint = find(lastDump(lines), "hint");
  ASSERT_TRUE(hint);
  mark = lines.size();
  p.send(tapAt(*hint) + "\nadvance 300\ntexts\ndump");
  lines = p.sync();
  EXPECT_TRUE(has(p.since(mark), "scene sceneStats overlay popup$"));
  EXPECT_TRUE(has(p.since(mark), R"( text [\d.]+ [\d.]+ DRAG, FLICK OR TAP THE SEVEN TILES)"));

  // The history file holds the three days, each solved with its word.
  std::ifstream in(dir_ / "data" / "history");
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  for (const char* day : {"1783987200##1,", "1784073600##1,", "1784246400##1,"})
    EXPECT_NE(text.find(day), std::string::npos) << text;
  EXPECT_EQ(text.find("1784160000##"), std::string::npos) << text;
}

TEST_F(StatsDay, TheShareRowPutsTheResultOnTheClipboard) {
  fs::create_directories(dir_ / "data");
  Player p(dir_,
           "--data-dir " + (dir_ / "data").string() + " --clock 2026-07-14T09:00:00Z --device-id stats-2");
  p.send("advance 500\nsettle\nadvance 300\ndump");
  auto lines = p.sync();
  const std::string word = answerFor(lastDump(lines));
  ASSERT_EQ(word.size(), 7u);
  p.send(keysFor(word) + "\nadvance 3000\ndrag 135 420 135 60 400\nadvance 1000\ndump");
  lines = p.sync();
  const auto share = find(lastDump(lines), "share");
  ASSERT_TRUE(share);
  p.send(tapAt(*share) + "\nadvance 300\ntexts");
  lines = p.sync();
  EXPECT_TRUE(
      has(lines, "share show twitter images=twitter.png@resources message=I just completed today's anagram"));
  EXPECT_TRUE(
      has(lines, R"( clipboard TESSARUNE 14 JULY 2026 \xE2\x80\x94 SOLVED IN 0:0\d \xE2\x80\x94 STREAK 1$)"));
  EXPECT_TRUE(has(lines, "scene sceneResults2 overlay popup$"));
  EXPECT_TRUE(has(lines, R"( text [\d.]+ [\d.]+ COPIED$)"));
}

TEST_F(StatsDay, TheFirstLaunchCardComesOnceWhenAsked) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  // Each run's trace in a folder of its own.
  auto run = [&](int n) {
    const fs::path d = dir_ / ("run" + std::to_string(n));
    fs::create_directories(d);
    return d;
  };
  const std::string args = "--data-dir " + data.string() + " --clock 2026-07-14T09:00:00Z --device-id card-1";
  {
    // A scripted run on a fresh folder plays as before: no card.
    Player p(run(1), args);
    p.send("advance 500\nsettle\nadvance 300");
    EXPECT_TRUE(has(p.sync(), "scene sceneGame overlay none$"));
  }
  fs::remove_all(data);
  fs::create_directories(data);
  std::ofstream(data / "settings") << "howToPlaySeen##0\n";
  {
    Player p(run(2), args);
    p.send("advance 1000\nsettle\ntexts\ndump");
    auto lines = p.sync();
    // The card is over the loading screen, and nothing is downloaded until it is closed.
    EXPECT_TRUE(has(lines, "scene sceneLoading overlay popup$"));
    EXPECT_TRUE(has(lines, R"( text [\d.]+ [\d.]+ HOW TO PLAY$)"));
    EXPECT_FALSE(has(lines, "zq_get_current"));
    const auto ok = find(lastDump(lines), "ok2");
    ASSERT_TRUE(ok);
    p.send(tapAt(*ok) + "\nadvance 800\nsettle\nadvance 300");
    lines = p.sync();
    EXPECT_TRUE(has(lines, "zq_get_current"));
    EXPECT_TRUE(has(lines, "scene sceneGame overlay none$"));
  }
  std::ifstream in(data / "settings");
  const std::string settings{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(settings.find("howToPlaySeen##1"), std::string::npos) << settings;
  {
    Player p(run(3), args);
    p.send("advance 500\nsettle\nadvance 300");
    const auto lines = p.sync();
    EXPECT_FALSE(has(lines, "overlay popup"));
    EXPECT_TRUE(has(lines, "scene sceneGame overlay none$"));
  }
}

}  // namespace
}  // namespace tr::testing
