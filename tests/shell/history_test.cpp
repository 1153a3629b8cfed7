#include "shell/history.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "shell/day.hpp"
#include "support/temp_dir.hpp"

namespace tr::shell {
namespace {

namespace fs = std::filesystem;
using testing::readAll;

constexpr std::int64_t kDay0 = 1'783'987'200;  // 2026-07-14 00:00:00 UTC
constexpr std::int64_t day(int n) { return kDay0 + n * kDaySeconds; }

void writeAll(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

class HistoryTest : public ::testing::Test {
 protected:
  Store::Context context() { return {dir.str(), &clock, nullptr, {}}; }
  History open() { return History::open(context()); }
  fs::path file(const std::string& name = kHistoryStoreName) const { return dir.path() / name; }

  testing::TempDir dir;
  platform::Clock clock = platform::Clock::makeVirtual(static_cast<double>(kDay0) + 9 * 3600);
};

// One step of a player's history: what happened on which day, with the clock showing `today`.
struct Step {
  enum Op { start, solve, hint } op;
  int day;
  int today;
  std::optional<std::int64_t> seconds = std::nullopt;
  HistoryWrite expect = HistoryWrite::written;
};

struct Figures {
  int played, solved, rate, current, best;
  std::optional<std::int64_t> bestSeconds, averageSeconds;
};

struct Case {
  std::string name;
  std::vector<Step> steps;
  int statsToday;
  Figures figures;
};

const std::vector<Case> kCases = {
    {"consecutive days, today solved",
     {{Step::solve, 0, 0, 70}, {Step::solve, 1, 1, 50}, {Step::solve, 2, 2, 90}},
     2,
     {3, 3, 100, 3, 3, 50, 70}},
    {"consecutive days, today not yet solved keeps the streak",
     {{Step::solve, 0, 0, 70}, {Step::solve, 1, 1, 50}, {Step::solve, 2, 2, 90}},
     3,
     {3, 3, 100, 3, 3, 50, 70}},
    {"a missed day ends the streak",
     {{Step::solve, 0, 0, 70}, {Step::solve, 1, 1, 50}, {Step::solve, 3, 3, 90}},
     3,
     {3, 3, 100, 1, 2, 50, 70}},
    {"two days without a solve end the current streak",
     {{Step::solve, 0, 0, 70}, {Step::solve, 1, 1, 50}},
     3,
     {2, 2, 100, 0, 2, 50, 60}},
    {"a day started and never solved counts as played from the next day on",
     {{Step::solve, 0, 0, 60}, {Step::start, 1, 1}, {Step::solve, 2, 2, 80}},
     2,
     {3, 2, 66, 1, 1, 60, 70}},
    {"today started and unsolved is not played yet",
     {{Step::solve, 0, 0, 60}, {Step::start, 1, 1}},
     1,
     {1, 1, 100, 1, 1, 60, 60}},
    {"two solves on one day: the second is not counted",
     {{Step::solve, 0, 0, 70}, {Step::solve, 0, 0, 30, HistoryWrite::alreadySolved}},
     0,
     {1, 1, 100, 1, 1, 70, 70}},
    {"clock moved backwards: no solve before the latest day",
     {{Step::solve, 2, 2, 70},
      {Step::solve, 1, 1, 40, HistoryWrite::beforeLatest},
      {Step::start, 0, 1, std::nullopt, HistoryWrite::beforeLatest}},
     1,
     {1, 1, 100, 1, 1, 70, 70}},
    {"clock far behind: days ahead of tomorrow are left out",
     {{Step::solve, 5, 5, 70}},
     1,
     {0, 0, 0, 0, 0, std::nullopt, std::nullopt}},
    {"a puzzle one day ahead of a slow clock counts",
     {{Step::solve, 0, 0, 70}, {Step::solve, 1, 0, 80}},
     0,
     {2, 2, 100, 2, 2, 70, 75}},
    {"a day id from the future is refused",
     {{Step::solve, 3, 0, 70, HistoryWrite::future}, {Step::hint, 2, 0, std::nullopt, HistoryWrite::future}},
     0,
     {0, 0, 0, 0, 0, std::nullopt, std::nullopt}},
    {"a time of 0 is a time", {{Step::solve, 0, 0, 0}, {Step::solve, 1, 1, 20}}, 1, {2, 2, 100, 2, 2, 0, 10}},
    {"59:59+ counts as an hour in the average",
     {{Step::solve, 0, 0, 5000}, {Step::solve, 1, 1, 0}},
     1,
     {2, 2, 100, 2, 2, 0, 1800}},
    {"a solve without a time counts without a time",
     {{Step::solve, 0, 0, std::nullopt}, {Step::solve, 1, 1, -5}},
     1,
     {2, 2, 100, 2, 2, std::nullopt, std::nullopt}},
    {"the hint opened marks the day started",
     {{Step::hint, 0, 0}},
     1,
     {1, 0, 0, 0, 0, std::nullopt, std::nullopt}},
};

TEST_F(HistoryTest, ArithmeticTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    History h = open();
    for (const Step& s : c.steps) {
      HistoryWrite w = HistoryWrite::notADay;
      switch (s.op) {
        case Step::start:
          w = h.recordStarted(day(s.day), day(s.today));
          break;
        case Step::solve:
          w = h.recordSolved(day(s.day), s.seconds, "ANAGRAM", day(s.today));
          break;
        case Step::hint:
          w = h.recordHintOpened(day(s.day), day(s.today));
          break;
      }
      EXPECT_EQ(w, s.expect) << "step on day " << s.day;
    }
    // The same figures from the file read back.
    History again = open();
    for (const History* each : {&h, &again}) {
      const HistoryStats st = historyStats(each->entries(), day(c.statsToday));
      EXPECT_EQ(st.played, c.figures.played);
      EXPECT_EQ(st.solved, c.figures.solved);
      EXPECT_EQ(st.solveRate, c.figures.rate);
      EXPECT_EQ(st.currentStreak, c.figures.current);
      EXPECT_EQ(st.bestStreak, c.figures.best);
      EXPECT_EQ(st.bestSeconds, c.figures.bestSeconds);
      EXPECT_EQ(st.averageSeconds, c.figures.averageSeconds);
    }
  }
}

TEST_F(HistoryTest, EntriesAreWrittenAsKeyAndFourFields) {
  History h = open();
  ASSERT_EQ(h.recordHintOpened(day(0), day(0)), HistoryWrite::written);
  ASSERT_EQ(h.recordSolved(day(0), 70, "ANAGRAM", day(0)), HistoryWrite::written);
  ASSERT_EQ(h.recordStarted(day(1), day(1)), HistoryWrite::written);
  const std::string text = readAll(file());
  EXPECT_NE(text.find("1783987200##1,70,ANAGRAM,1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("1784073600##0,-,-,0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("CREATED##"), std::string::npos);
  EXPECT_FALSE(fs::exists(file(kHistoryStoreName + ".tmp")));
  const auto e = open().entry(day(0));
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->solved);
  EXPECT_EQ(e->seconds, 70);
  EXPECT_EQ(e->word, "ANAGRAM");
  EXPECT_TRUE(e->hintOpened);
}

TEST_F(HistoryTest, DamagedLinesAreLeftOutButKept) {
  writeAll(file(),
           "CREATED##1783900000\n"
           "1783987200##1,70,ANAGRAM,0\n"
           "1784073600##garbage\n"       // not four fields
           "1784160000##1,abc,WORD,0\n"  // a time that is no number
           "1784246400##0,30,-,0\n"      // a time without a solve
           "1784246401##1,30,-,0\n"      // not a day id
           "1784332800##1,40,word,0\n"   // small letters
           "1784419200##1,50,ANAGRAM,0\n");
  History h = open();
  EXPECT_FALSE(h.setAside());
  const auto all = h.entries();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].dayId, day(0));
  EXPECT_EQ(all[1].dayId, day(5));
  // A damaged line does not hold the next solve back, and survives the rewrite.
  EXPECT_EQ(h.recordSolved(day(6), 60, "ANAGRAM", day(6)), HistoryWrite::written);
  EXPECT_NE(readAll(file()).find("1784073600##garbage"), std::string::npos);
  const HistoryStats st = historyStats(h.entries(), day(6));
  EXPECT_EQ(st.solved, 3);
  EXPECT_EQ(st.currentStreak, 2);
}

TEST_F(HistoryTest, ADamagedFileIsSetAsideAndAFreshOneStarted) {
  struct Damage {
    std::string name;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Damage> damages = {
      {"NUL bytes", [](const fs::path& p) { writeAll(p, std::string("1783987200##1,70,A\0\0\0\0", 22)); }},
      {"no entry at all", [](const fs::path& p) { writeAll(p, "\x89PNG\r\n\x1a\n not a store"); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    fs::remove_all(dir.path());
    fs::create_directory(dir.path());
    writeAll(file("settings"), "sound##off\n");
    d.make(file());
    History h = open();
    EXPECT_TRUE(h.setAside());
    EXPECT_TRUE(fs::exists(file(kHistoryStoreName + ".damaged")));
    EXPECT_TRUE(h.entries().empty());
    EXPECT_EQ(h.recordSolved(day(0), 70, "ANAGRAM", day(0)), HistoryWrite::written);
    EXPECT_EQ(open().entries().size(), 1u);
    EXPECT_EQ(readAll(file("settings")), "sound##off\n");  // nothing else touched
  }
}

TEST_F(HistoryTest, AnOlderDamagedFileIsKept) {
  writeAll(file(), std::string("\0\0", 2));
  open();
  writeAll(file(), std::string("\0\0\0", 3));
  EXPECT_TRUE(open().setAside());
  EXPECT_EQ(readAll(file(kHistoryStoreName + ".damaged")).size(), 2u);
  EXPECT_EQ(readAll(file(kHistoryStoreName + ".damaged.1")).size(), 3u);
}

TEST_F(HistoryTest, AnEmptyFileIsNotDamaged) {
  writeAll(file(), "");
  History h = open();
  EXPECT_FALSE(h.setAside());
  EXPECT_FALSE(fs::exists(file(kHistoryStoreName + ".damaged")));
}

TEST_F(HistoryTest, TheChartKeepsTheLastThirtyTimes) {
  History h = open();
  for (int i = 0; i < 35; ++i)
    ASSERT_EQ(h.recordSolved(day(i), 100 + i, "ANAGRAM", day(i)), HistoryWrite::written);
  const HistoryStats st = historyStats(h.entries(), day(34));
  ASSERT_EQ(st.lastTimes.size(), kHistoryChartTimes);
  EXPECT_EQ(st.lastTimes.front(), 105);
  EXPECT_EQ(st.lastTimes.back(), 134);
  EXPECT_EQ(st.currentStreak, 35);
  EXPECT_EQ(st.bestSeconds, 100);
}

TEST_F(HistoryTest, NotADayIsRefused) {
  History h = open();
  EXPECT_EQ(h.recordSolved(day(0) + 5, 70, "ANAGRAM", day(0)), HistoryWrite::notADay);
  EXPECT_EQ(h.recordStarted(-kDaySeconds, day(0)), HistoryWrite::notADay);
  EXPECT_TRUE(h.entries().empty());
}

TEST(HistoryValueText, ReadsBackWhatItWrites) {
  const std::vector<HistoryEntry> entries = {
      {day(0), true, 0, "ANAGRAM", false},
      {day(1), true, 3600 * 5, "", true},
      {day(2), false, std::nullopt, "", false},
  };
  for (const HistoryEntry& e : entries) {
    const auto back = readHistoryEntry(std::to_string(e.dayId), historyValueText(e));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->solved, e.solved);
    EXPECT_EQ(back->seconds, e.seconds);
    EXPECT_EQ(back->word, e.word);
    EXPECT_EQ(back->hintOpened, e.hintOpened);
  }
}

}  // namespace
}  // namespace tr::shell
