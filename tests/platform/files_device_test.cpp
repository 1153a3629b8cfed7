/*
 * Checks where Files puts the documents and assets folders, and how loadOrMakeDeviceId creates,
 * reuses and replaces the stored id. The tests work on real files in a folder of their own under
 * the build directory, and change environment variables through a guard that restores them.
 * Failures are provoked by putting a regular file where a folder is needed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/device.hpp"
#include "platform/files.hpp"

namespace tr::platform {
namespace {

namespace fs = std::filesystem;

// The folder is named after the test alone, without its suite, so tests sharing this fixture need
// distinct names. It is emptied before a test, not after, so the files of the last run stay on
// disk.
struct TempDir : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(TESSARUNE_BINARY_DIR) / "test-tmp" / "platform" / info->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // Returns the first line without its newline, or an empty string if the file can't be opened.
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
  }
};

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The value is copied because the pointer from getenv may become invalid once setenv or
    // unsetenv changes the variable.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // Only the pointer is kept, so the name must outlive the guard; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

using FilesTest = TempDir;

TEST_F(FilesTest, DocumentsFolderDefaultsToXdgDataHome) {
  {
    // The inner block ends this override before the next cases set their own.
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(Files::defaultDocumentsDir(), "/srv/data/tessarune");
  }
  ScopedEnv home("HOME", "/home/player");
  // An empty or relative XDG_DATA_HOME counts as unset, which leaves the folder under HOME.
  for (const char* ignored : {"", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(Files::defaultDocumentsDir(), "/home/player/.local/share/tessarune") << ignored;
  }
  ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
  // An empty documents folder selects the default one.
  EXPECT_EQ(Files("", "/a").documentsDir(), "/srv/data/tessarune");
}

TEST_F(FilesTest, PathsAndCreatingTheFolder) {
  Files files((dir / "deep" / "docs").string(), "/game/assets");
  EXPECT_EQ(files.documentPath("settings"), (dir / "deep" / "docs" / "settings").string());
  EXPECT_EQ(files.assetPath("nav_sounds/button.wav"), "/game/assets/nav_sounds/button.wav");
  EXPECT_EQ(files.assetPath("/abs/x.png"), "/abs/x.png");
  EXPECT_TRUE(files.ensureDocumentsDir());
  EXPECT_TRUE(fs::is_directory(dir / "deep" / "docs"));
  std::ofstream(dir / "file") << "x";
  // A folder can't be created below a regular file, whatever the user's permissions, so this fails
  // even when run as root.
  EXPECT_FALSE(Files((dir / "file" / "sub").string(), "").ensureDocumentsDir());
}

TEST_F(FilesTest, RelativeFoldersAreTakenFromTheWorkingDirectoryOnce) {
  const fs::path cwd = fs::current_path();
  Files files("data", "assets/");
  EXPECT_EQ(files.documentsDir(), (cwd / "data").string());
  EXPECT_EQ(files.assetsDir(), (cwd / "assets/").string());
  // A path built on assetsDir() comes back unchanged, not under assets/assets.
  const std::string glyphs = (fs::path(files.assetsDir()) / "fonts/large_red.png").string();
  EXPECT_EQ(files.assetPath(glyphs), glyphs);
  EXPECT_EQ(files.assetPath("fonts/large_red.png"), glyphs);
}

using DeviceIdTest = TempDir;

TEST_F(DeviceIdTest, MadeOnceThenReadBack) {
  // The docs folder doesn't exist yet, so reading the id back below also shows that it was
  // created.
  const fs::path path = dir / "docs" / "device_id";
  const std::string id = loadOrMakeDeviceId(path.string());
  // The pattern is a random (version 4) UUID in lower case: the third group starts with 4, the
  // fourth with 8, 9, a or b.
  EXPECT_TRUE(
      std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << id;
  EXPECT_EQ(read(path), id);
  EXPECT_EQ(loadOrMakeDeviceId(path.string()), id);
  // Another path gets another id, so the id comes from the file and not from the machine.
  EXPECT_NE(loadOrMakeDeviceId((dir / "other").string()), id);
}

TEST_F(DeviceIdTest, StoredIdIsTrimmedAndDamagedOneReplaced) {
  const fs::path path = dir / "device_id";
  std::ofstream(path) << "  ABC-123_x.9\n";
  EXPECT_EQ(loadOrMakeDeviceId(path.string()), "ABC-123_x.9");
  // Opening the stream truncates the file, so this text replaces the earlier id. Its inner spaces
  // and "&=?" get it rejected, and a new id of 36 characters, 32 hex digits and 4 hyphens, is
  // written in its place.
  std::ofstream(path) << "id with spaces&=?";
  const std::string fresh = loadOrMakeDeviceId(path.string());
  EXPECT_EQ(fresh.size(), 36u);
  EXPECT_EQ(read(path), fresh);
}

TEST_F(DeviceIdTest, UnwritablePlaceStillGivesAnId) {
  std::ofstream(dir / "file") << "x";
  const fs::path path = dir / "file" / "device_id";
  // The id can't be stored below a regular file, yet the caller still gets a full-length one.
  EXPECT_EQ(loadOrMakeDeviceId(path.string()).size(), 36u);
}

}  // namespace
}  // namespace tr::platform
