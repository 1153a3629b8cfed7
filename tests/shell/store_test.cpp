#include "shell/store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/clock.hpp"
#include "shell/dbug.hpp"
#include "support/temp_dir.hpp"

namespace tr::shell {
namespace {

using platform::Json;
namespace fs = std::filesystem;
using testing::readAll;

constexpr double kLaunchEpoch = 1'752'550'200;  // 2025-07-15 03:30:00 UTC

void writeAll(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    dbug.test = true;
    dbug.clock = &clock;
    dbug.sink = [this](const std::string& line) { logged.push_back(line); };
  }
  Store::Context context() { return {dir.str(), &clock, &dbug, {}}; }
  Store open(const std::string& name = "settings") { return Store::open(name, {}, context()); }
  fs::path file(const std::string& name = "settings") const { return dir.path() / name; }

  testing::TempDir dir;
  platform::Clock clock = platform::Clock::makeVirtual(kLaunchEpoch);
  Dbug dbug;
  std::vector<std::string> logged;
};

TEST_F(StoreTest, FirstOpenCreatesTheFileWithCreatedOnly) {
  Store s = Store::open("timerMemory", {}, context());
  EXPECT_EQ(readAll(file("timerMemory")), "CREATED##1752550200\n");
  EXPECT_EQ(s.sRead("CREATED"), Json("1752550200"));  // read back from the file: text
  EXPECT_EQ(s.getFilename(), "timerMemory");
}

TEST_F(StoreTest, DefaultsGoIntoTheNewFile) {
  Store s = Store::open("settings", {{"sound", "on"}}, context());
  EXPECT_EQ(readAll(file()), "CREATED##1752550200\nsound##on\n");
}

TEST_F(StoreTest, ValuesKeepTheirTypeUntilARestart) {
  {
    Store s = open();
    s.sWrite("gamesPlayed", 7);
    EXPECT_EQ(s.sRead("gamesPlayed"), Json(7));
    s.sWrite("ratio", 2.0);
    s.sWrite("note", "line\none\r\n");
    EXPECT_EQ(s.sRead("note"), Json("line\none\r\n"));  // in memory the break stays
    s.sWrite("empty", "");
  }
  Store again = open();
  EXPECT_EQ(again.sRead("gamesPlayed"), Json("7"));
  EXPECT_EQ(again.sRead("ratio"), Json("2"));
  EXPECT_EQ(again.sRead("note"), Json("lineone"));
  EXPECT_EQ(again.sRead("empty"), std::nullopt);  // "empty##" has no value to read
}

TEST_F(StoreTest, NumericKeysAreTextOnlyWhenWritten) {
  Store s = open();
  s.sWrite(1752537600, 1);
  EXPECT_EQ(s.sRead(1752537600), std::nullopt);
  EXPECT_EQ(s.sRead("1752537600"), Json(1));
  Store again = open();
  EXPECT_EQ(again.sRead("1752537600"), Json("1"));
}

TEST_F(StoreTest, ReadingRule) {
  struct Case {
    const char* name;
    std::string file;
    Store::Entries expected;  // besides nothing else
  };
  const std::vector<Case> cases = {
      {"separator inside a value", "a##b##c\n", {{"a", "b##c"}}},
      {"hyphenated key", "my-key##v\n", {{"key", "v"}}},
      {"later entries win", "k##1\r\nk##2\n", {{"k", "2"}}},
      {"CR only line ends", "x##1\ry##2\r", {{"x", "1"}, {"y", "2"}}},
      {"value with spaces and punctuation", "msg##Hello, world! (ok)\t\n", {{"msg", "Hello, world! (ok)\t"}}},
      {"non-ASCII ends the value, a key after it counts",
       "word##caf\xC3\xA9 rest##more\n",
       {{"word", "caf"}, {"rest", "more"}}},
      {"no separator", "justtext\n#\n##\n##value\nkey#value\n", {}},
      {"key after junk", "%%%name##v\n", {{"name", "v"}}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store::Entries got;
    parseStore(c.file, got);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(StoreTest, GarbageBinaryAndHugeLinesAreReadByTheRule) {
  std::string text = "good##1\n";
  for (int i = 0; i < 4096; ++i) text += static_cast<char>((i * 131 + 7) % 256);  // binary, NULs included
  text += "\n";
  text += std::string(8 * 1024 * 1024, 'a');  // one 8 MB key-like run without a separator
  text += "\n";
  text += std::string(2 * 1024 * 1024, '#') + "\n";
  text += "huge##" + std::string(1024 * 1024, 'v') + "\n";
  text += "also##2\n";
  writeAll(file(), text);
  Store s = open();
  EXPECT_EQ(s.sRead("good"), Json("1"));
  EXPECT_EQ(s.sRead("also"), Json("2"));
  ASSERT_TRUE(s.sRead("huge"));
  EXPECT_EQ(s.sRead("huge")->get<std::string>().size(), 1024u * 1024u);
  // Whatever else the binary bytes yielded, each entry found has a key of word characters.
  for (const auto& [key, value] : s.sReadT()) {
    ASSERT_FALSE(key.empty());
    for (char ch : key) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_');
  }
}

TEST_F(StoreTest, EntriesMissingFromTheFileStayInMemory) {
  Store s = open();
  s.sReadT()["onlyInMemory"] = "x";  // sReadT is the map itself
  EXPECT_EQ(s.sRead("onlyInMemory"), Json("x"));
}

TEST_F(StoreTest, WriteTableRewritesOnce) {
  Store s = open();
  s.sWriteT({{"a", 1}, {"b", "two"}});
  EXPECT_EQ(readAll(file()), "CREATED##1752550200\na##1\nb##two\n");
}

TEST_F(StoreTest, ClearLeavesDefaultsAndCreated) {
  Store s = Store::open("didComplete", {{"d", "x"}}, context());
  s.sWrite("1752537600", 1);
  clock.advanceMs(60'000);
  s.clear();
  EXPECT_EQ(readAll(file("didComplete")), "CREATED##1752550260\nd##x\n");
  EXPECT_EQ(s.sRead("1752537600"), std::nullopt);
  EXPECT_TRUE(logged.empty());
}

TEST_F(StoreTest, ClearOfAVanishedFileLogsAndGoesOn) {
  Store s = open();
  fs::remove(file());
  s.clear();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("settings: File (settings) could not be removed: "), std::string::npos)
      << logged[0];
  EXPECT_EQ(readAll(file()), "CREATED##1752550200\n");
}

TEST_F(StoreTest, CrashMidWriteLeavesTheOldFile) {
  Store s = open();
  s.sWrite("pushID", "abc");
  const std::string before = readAll(file());
  s.context().midWriteHook = [] { throw std::runtime_error("power cut"); };
  EXPECT_THROW(s.sWrite("gamesPlayed", 12), std::runtime_error);
  EXPECT_EQ(readAll(file()), before);
  s.context().midWriteHook = nullptr;

  Store reopened = open();  // the half-written temporary file is never read
  EXPECT_EQ(reopened.sRead("pushID"), Json("abc"));
  EXPECT_EQ(reopened.sRead("gamesPlayed"), std::nullopt);
  reopened.sWrite("gamesPlayed", 13);  // and the next write replaces it
  EXPECT_EQ(open().sRead("gamesPlayed"), Json("13"));
  EXPECT_FALSE(fs::exists(file().string() + ".tmp"));
}

// A real process dies in the middle of writing; the next process finds the previous file.
TEST_F(StoreTest, ProcessKilledMidWriteThenRestarted) {
  {
    Store s = open();
    s.sWrite("sound", "off");
  }
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    Store s = open();
    s.sWrite("gamesPlayed", 3);  // completes
    s.context().midWriteHook = [] { ::_exit(9); };
    s.sWrite("gamesPlayed", 4);  // dies half-way
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 9);
  Store after = open();
  EXPECT_EQ(after.sRead("sound"), Json("off"));
  EXPECT_EQ(after.sRead("gamesPlayed"), Json("3"));
}

TEST_F(StoreTest, UnwritableStoreKeepsEntriesAndLogs) {
  Store s = open();
  const std::string before = readAll(file());
  fs::create_directory(file().string() + ".tmp");  // the temporary file cannot be made
  s.sWrite("sound", "off");
  EXPECT_TRUE(s.lastWriteFailed());
  EXPECT_EQ(s.sRead("sound"), Json("off"));
  EXPECT_EQ(readAll(file()), before);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("settings: File (settings) could not be written: "), std::string::npos)
      << logged[0];
  fs::remove(file().string() + ".tmp");
  s.sWrite("sound", "on");
  EXPECT_FALSE(s.lastWriteFailed());
  EXPECT_EQ(open().sRead("sound"), Json("on"));
}

TEST_F(StoreTest, MissingFolderKeepsTheStoreInMemory) {
  Store::Context c = context();
  c.documentsDir = (dir.path() / "no" / "such" / "folder").string();
  Store s = Store::open("settings", {}, c);
  EXPECT_TRUE(s.lastWriteFailed());
  EXPECT_TRUE(s.sRead("CREATED"));
  s.sWrite("sound", "off");
  EXPECT_EQ(s.sRead("sound"), Json("off"));
}

// A store that is not a readable file is set aside, kept, and started afresh; it never stops or
// hangs the start-up.
TEST_F(StoreTest, ADamagedStoreIsSetAsideAndStartedAfresh) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a link to a folder", [](const fs::path& p) { fs::create_directory_symlink("/", p); }},
      {"a link to itself (unreadable)", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
  };
  for (const Case& c : cases) {
    const fs::path p = file();
    c.make(p);
    logged.clear();
    Store s = Store::open("settings", {{"sound", "on"}}, context());
    EXPECT_FALSE(s.memoryOnly()) << c.what;
    EXPECT_EQ(s.sRead("sound"), Json("on")) << c.what;
    EXPECT_TRUE(s.sRead("CREATED")) << c.what;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << c.what;  // a fresh file in its place
    const fs::path aside = p.string() + ".damaged-" + std::to_string(static_cast<long long>(kLaunchEpoch));
    EXPECT_TRUE(fs::exists(fs::symlink_status(aside))) << c.what;  // what was there is kept
    ASSERT_EQ(logged.size(), 1u) << c.what;
    EXPECT_NE(logged[0].find("cannot be read"), std::string::npos) << logged[0];
    s.sWrite("sound", "off");
    EXPECT_EQ(open().sRead("sound"), Json("off")) << c.what;
    fs::remove_all(p);
    fs::remove(aside);
  }
}

TEST_F(StoreTest, ADamagedStoreThatCannotBeMovedRunsOnItsDefaultsInMemory) {
  fs::create_directory(file());
  // Every name it could be moved to is taken.
  const std::string base =
      file().string() + ".damaged-" + std::to_string(static_cast<long long>(kLaunchEpoch));
  fs::create_directory(base);
  for (int n = 1; n < 100; ++n) fs::create_directory(base + "-" + std::to_string(n));
  Store s = Store::open("settings", {{"sound", "on"}}, context());
  EXPECT_TRUE(s.memoryOnly());
  EXPECT_EQ(s.sRead("sound"), Json("on"));
  s.sWrite("sound", "off");
  EXPECT_EQ(s.sRead("sound"), Json("off"));
  EXPECT_TRUE(fs::is_directory(file()));  // left as it was
  ASSERT_EQ(logged.size(), 1u);           // said once, not at every write
  EXPECT_NE(logged[0].find("running on its defaults"), std::string::npos) << logged[0];
}

TEST_F(StoreTest, NoDocumentsFolderStops) {
  Store::Context c = context();
  c.documentsDir.clear();
  EXPECT_DEATH(Store::open("settings", {}, c), "ERROR - settings file should exist, but does not.");
}

TEST(StoreFormat, ValueTexts) {
  EXPECT_EQ(storeValueText(7), "7");
  EXPECT_EQ(storeValueText(-3), "-3");
  EXPECT_EQ(storeValueText(12.0), "12");
  EXPECT_EQ(storeValueText(2.5), "2.5");
  EXPECT_EQ(storeValueText(true), "true");
  EXPECT_EQ(storeValueText("a\r\nb\n"), "ab");
  EXPECT_EQ(storeKeyText(1752537600), "1752537600");
}

}  // namespace
}  // namespace tr::shell
