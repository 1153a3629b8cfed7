// The program itself under the scripted driver: each message of the loading screen is listed as a
// text and each request's URL is in the trace, against a scripted server and the embedded one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bank_answers.hpp"
#include "scripted_server.hpp"
#include "support/game_run.hpp"
#include "support/temp_dir.hpp"

namespace tr::testing {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int exitCode = -1;
  std::vector<std::string> lines;  // requests, scenes and texts; texts without their position
};

class DriverRun : public ::testing::Test {
 protected:
  ProgramRun play(const std::string& script, const std::string& extraArgs) {
    const auto run =
        tr::testing::runGame(dir_, script,
                             "--data-dir " + (dir_ / "data").string() +
                                 " --clock 2025-07-15T03:30:00Z --device-id device-1 " + extraArgs);
    ProgramRun out;
    out.exitCode = run.exitCode;
    static const std::regex kept(R"(^(\d+) (request \d+ POST \S+|scene \S+|text -?[\d.]+ -?[\d.]+ (.*))$)");
    for (const std::string& line : run.lines) {
      std::smatch m;
      if (!std::regex_match(line, m, kept)) continue;
      out.lines.push_back(m[3].matched ? m[1].str() + " text " + m[3].str() : line);
    }
    return out;
  }

  tr::testing::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

TEST_F(DriverRun, TracesEveryMessageAndRequestAgainstAScriptedServer) {
  ScriptedServer server;
  server.script({Reply::dropped(), Reply{envelope("{}", "O")},
                 Reply{envelope(R"({"status":1,"id":1752537600,"anagram":"GLNARES","s1":"ANGLERS"})")}});
  const ProgramRun r = play(
      "texts\nadvance 500\nsettle\ntexts\nadvance 5000\nsettle\ntexts\nadvance 2000\nsettle\n"
      "texts\nadvance 200\ntexts\nquit\n",
      "--server " + server.baseUrl());
  EXPECT_EQ(r.exitCode, 0);
  const std::string get =
      "POST " + server.baseUrl() + "zq_get_current.php?DEVICEID=device%2D1&CURRENTID=%2D1";
  const std::vector<std::string> expected = {
      "0 scene sceneLoading",
      "0 text TESSARUNE",
      "0 text DOWNLOADING TODAY'S ANAGRAM...",
      "500 request 1 " + get,
      "500 text TESSARUNE",
      "500 text PROBLEM DOWNLOADING ANAGRAM FOR TODAY, WILL TRY AGAIN, CHECK YOU HAVE INTERNET.||ATTEMPT 1",
      "5500 request 2 " + get,
      "5500 text TESSARUNE",
      "5500 text DATA STREAM INCOMPLETE, TRYING AGAIN...",
      "7500 request 3 " + get,
      "7500 text TESSARUNE",
      "7500 text GOT IT...",
      "7700 scene sceneGame",
      "7700 text TESSARUNE",
      "7700 text 00:00",
      "7700 text + + + + 15] JULY 2025 GMT + + + + DIFFICULTY: AVERAGE + + + + TIME UNTIL NEXT ANAGRAM: 21 "
      "HOURS "
      "+ + + + 15] JULY 2025 GMT + + + +"};
  EXPECT_EQ(r.lines, expected);
}

TEST_F(DriverRun, TheEmbeddedServerAnswersWithoutAServerOption) {
  const ProgramRun r = play("advance 500\nsettle\ntexts\nadvance 200\ntexts\nquit\n", "");
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.lines.size(), 8u) << ::testing::PrintToString(r.lines);
  EXPECT_TRUE(std::regex_match(
      r.lines[1],
      std::regex(
          R"(500 request 1 POST http://127\.0\.0\.1:\d+/zq_get_current\.php\?DEVICEID=device%2D1&CURRENTID=%2D1)")))
      << r.lines[1];
  EXPECT_EQ(r.lines[0], "0 scene sceneLoading");
  EXPECT_EQ(r.lines[3], "500 text GOT IT...");
  EXPECT_EQ(r.lines[4], "700 scene sceneGame");
  EXPECT_EQ(r.lines[5], "700 text TESSARUNE");
  EXPECT_EQ(r.lines[6], "700 text 00:00");
}

// A damaged embedded database is set aside (kept, renamed) and the game plays on a fresh one.
TEST_F(DriverRun, ADamagedEmbeddedDatabaseIsSetAsideAndTheGameStarts) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
  };
  const Case cases[] = {
      {"garbage over its first pages",
       [](const fs::path& db) {
         std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
         const std::string junk(3000, '\x5a');
         f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
      {"truncated", [](const fs::path& db) { fs::resize_file(db, 5000); }},
      {"a folder in its place",
       [](const fs::path& db) {
         fs::remove(db);
         fs::create_directory(db);
       }},
      {"a link to a device",
       [](const fs::path& db) {
         fs::remove(db);
         fs::create_symlink("/dev/null", db);
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "data");
    ASSERT_EQ(play("advance 500\nsettle\nquit\n", "").exitCode, 0) << c.what;  // makes the database
    const fs::path db = dir_ / "data" / "gameserver.sqlite";
    ASSERT_TRUE(fs::is_regular_file(db)) << c.what;
    for (const char* journal : {"-wal", "-shm"}) fs::remove(db.string() + journal);
    c.damage(db);
    const ProgramRun r = play("advance 500\nsettle\nadvance 300\nquit\n", "");
    EXPECT_EQ(r.exitCode, 0) << c.what;
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "700 scene sceneGame"), r.lines.end())
        << c.what << ::testing::PrintToString(r.lines);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(db))) << c.what;  // a fresh one
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "data"))
      kept += e.path().filename().string().rfind("gameserver.sqlite.damaged-", 0) == 0;
    EXPECT_GE(kept, 1) << c.what;
  }
}

// A data folder that cannot be written: the game still plays, and says on screen that nothing is kept.
TEST_F(DriverRun, ADataFolderThatCannotBeWrittenIsSaidOnScreen) {
  std::ofstream(dir_ / "data") << "a file where the folder should be";
  const ProgramRun r = play("advance 500\nsettle\nadvance 1000\nsettle\nadvance 1000\ntexts\nquit\n", "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "700 scene sceneGame"), r.lines.end())
      << ::testing::PrintToString(r.lines);
  EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "2500 text NOTHING CAN BE SAVED"), r.lines.end())
      << ::testing::PrintToString(r.lines);
}

// Tile centres as the driver's dump gives them (its boxes), by letter; the last dump wins.
std::map<char, std::pair<double, double>> tileCentres(const std::vector<std::string>& lines) {
  static const std::regex tile(
      R"(dump \{.*"frame":"tile (\w)[^"]*","height":([\d.]+).*"width":([\d.]+),"x":(-?[\d.]+),"y":(-?[\d.]+)\})");
  std::map<char, std::pair<double, double>> out;
  for (const auto& l : lines) {
    std::smatch m;
    if (!std::regex_search(l, m, tile)) continue;
    out[m[1].str()[0]] = {std::stod(m[4]) + std::stod(m[3]) / 2, std::stod(m[5]) + std::stod(m[2]) / 2};
  }
  return out;
}

// Two fingers through the driver: each drags its own tile, by its id; a bad id is refused.
TEST_F(DriverRun, TwoFingersDragTwoTilesByTheirTouchIds) {
  auto run = [&](const std::string& script) {
    // The driver's refusals go to standard error: read with the trace.
    return tr::testing::runGame(
               dir_, script, "--data-dir " + (dir_ / "data").string() + " --clock 2025-07-15T03:30:00Z 2>&1",
               false, "fingers")
        .lines;
  };
  const std::string start = "advance 500\nsettle\nadvance 300\n";
  const auto before = tileCentres(run(start + "dump\nquit\n"));
  ASSERT_GE(before.size(), 2u);
  const auto [a, pa] = *before.begin();
  const auto [b, pb] = *std::next(before.begin());
  fs::remove_all(dir_ / "data");  // the same first arrangement again
  std::ostringstream script;
  script << start << "touch began " << pa.first << " " << pa.second << " 1\n"
         << "touch began " << pb.first << " " << pb.second << " 2\n";
  for (int i = 1; i <= 4; ++i)
    script << "touch moved " << pa.first + 10 * i << " " << pa.second << " 1\n"
           << "touch moved " << pb.first << " " << pb.second + 5 * i << " 2\nadvance 17\n";
  script << "advance 2000\n"  // held still: no flick on release
         << "touch ended " << pa.first + 40 << " " << pa.second << " 1\n"
         << "touch ended " << pb.first << " " << pb.second + 20 << " 2\n"
         << "advance 100\ndump\ntouch moved 1 2 3 4\ntouch moved 1 2 -1\nquit\n";
  const auto lines = run(script.str());
  const auto after = tileCentres(lines);
  ASSERT_TRUE(after.count(a) && after.count(b)) << ::testing::PrintToString(lines);
  EXPECT_NEAR(after.at(a).first, pa.first + 40, 1.5) << a;
  EXPECT_NEAR(after.at(a).second, pa.second, 1.5) << a;
  EXPECT_NEAR(after.at(b).first, pb.first, 1.5) << b;
  EXPECT_NEAR(after.at(b).second, pb.second + 20, 1.5) << b;
  int refused = 0;
  for (const auto& l : lines) refused += l.find("error touch: expected") != std::string::npos;
  EXPECT_EQ(refused, 2) << ::testing::PrintToString(lines);
}

struct LooseTile {
  char letter;
  double x, y;  // centre, content units
};

TEST_F(DriverRun, TodaysPuzzleIsSolvedWithTapsAndWithKeysAgainstTheEmbeddedServer) {
  auto run = [&](const std::string& name, const std::string& script) {
    const std::string args =
        "--data-dir " + (dir_ / name).string() + " --clock 2025-07-15T03:30:00Z --device-id device-1";
    return tr::testing::runGame(dir_, script, args, false, name).lines;
  };
  // A first look: the same launch moment lays out the same tiles in the same places.
  std::vector<LooseTile> tiles;
  static const std::regex tileLine(
      R"x(^\d+ dump \{.*"frame":"tile ([A-Z])".*"height":([\d.]+).*"width":([\d.]+),"x":([\d.-]+),"y":([\d.-]+)\}$)x");
  for (const auto& line : run("look", "advance 500\nsettle\nadvance 300\ndump\nquit\n")) {
    std::smatch m;
    if (!std::regex_match(line, m, tileLine)) continue;
    tiles.push_back({m[1].str()[0], std::stod(m[4].str()) + std::stod(m[3].str()) / 2,
                     std::stod(m[5].str()) + std::stod(m[2].str()) / 2});
  }
  ASSERT_EQ(tiles.size(), 7u);
  std::string letters;
  for (const auto& t : tiles) letters += t.letter;
  const std::string word = bankAnswerFor(letters);
  ASSERT_EQ(word.size(), 7u) << letters;

  std::string taps, keys;
  std::vector<bool> used(7, false);
  for (char c : word) {
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      if (used[i] || tiles[i].letter != c) continue;
      used[i] = true;
      taps += "tap " + std::to_string(tiles[i].x) + " " + std::to_string(tiles[i].y) + "\nadvance 100\n";
      break;
    }
    keys += std::string("key ") + c + "\nadvance 100\n";
  }
  const std::string start = "advance 500\nsettle\nadvance 300\n";
  const std::string finish = "advance 500\nsettle\nadvance 500\nsettle\nadvance 500\nscene\nquit\n";
  for (const auto& [name, play] :
       {std::pair{"taps", taps + "tap 135 443\n"}, std::pair{"keys", keys + "key Return\n"}}) {
    const auto trace = run(name, start + play + finish);
    auto has = [&](const std::string& pattern) {
      const std::regex re(pattern);
      return std::any_of(trace.begin(), trace.end(), [&](const auto& l) { return std::regex_search(l, re); });
    };
    EXPECT_TRUE(has("rack full " + word)) << name;
    EXPECT_TRUE(has("checkAnswer " + word + " right")) << name;
    EXPECT_TRUE(has("zq_get_results\\.php\\?.*SOLUTION=" + word)) << name;
    EXPECT_TRUE(has("^\\d+ scene sceneResults2 overlay none$")) << name;
  }
}

}  // namespace
}  // namespace tr::testing
