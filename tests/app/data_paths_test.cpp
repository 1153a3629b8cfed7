#include "app/data_paths.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace tr::app {
namespace {

namespace fs = std::filesystem;

// A disk with an installed tree (prefix/bin and prefix/share/tessarune), a source tree and a
// build tree, each made only when a case asks for it.
struct Disk {
  testing::TempDir dir;
  fs::path prefix() const { return dir.path() / "usr"; }
  fs::path build() const { return dir.path() / "build"; }
  fs::path source() const { return dir.path() / "src"; }

  void install() {
    fs::create_directories(prefix() / "bin");
    fs::create_directories(prefix() / "share/tessarune/assets");
    std::ofstream(prefix() / "share/tessarune/puzzle_bank.jsonl") << "{}\n";
  }
  void sourceTree() {
    fs::create_directories(source() / "assets");
    std::ofstream(source() / "bank.jsonl") << "{}\n";
  }
  DataLocations where(const fs::path& executable) const {
    return {executable, "../share/tessarune", build(), source() / "assets", source() / "bank.jsonl"};
  }
};

TEST(DataPaths, InstalledDataIsFoundFromTheProgramsFolder) {
  Disk disk;
  disk.install();
  disk.sourceTree();
  std::string error;
  auto paths = findDataPaths({}, disk.where(disk.prefix() / "bin/tessarune"), &error);
  ASSERT_TRUE(paths) << error;
  EXPECT_EQ(paths->assetsDir, (disk.prefix() / "share/tessarune/assets").string());
  EXPECT_EQ(paths->puzzleBank, (disk.prefix() / "share/tessarune/puzzle_bank.jsonl").string());
}

TEST(DataPaths, AProgramInItsBuildTreeReadsTheSourceTree) {
  Disk disk;
  disk.sourceTree();
  auto paths = findDataPaths({}, disk.where(disk.build() / "src/app/tessarune"), nullptr);
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->assetsDir, (disk.source() / "assets").string());
  EXPECT_EQ(paths->puzzleBank, (disk.source() / "bank.jsonl").string());
}

TEST(DataPaths, AProgramElsewhereNeverFallsBackToTheSourceTree) {
  Disk disk;
  disk.sourceTree();
  fs::create_directories(disk.dir.path() / "opt/bin");
  std::string error;
  EXPECT_FALSE(findDataPaths({}, disk.where(disk.dir.path() / "opt/bin/tessarune"), &error));
  EXPECT_EQ(error, "no assets folder at " + (disk.dir.path() / "opt/share/tessarune/assets").string() +
                       " (give one with --assets DIR)");
  // With assets but no bank it names the bank, and says how to do without one.
  fs::create_directories(disk.dir.path() / "opt/share/tessarune/assets");
  EXPECT_FALSE(findDataPaths({}, disk.where(disk.dir.path() / "opt/bin/tessarune"), &error));
  EXPECT_NE(
      error.find("no puzzle bank at " + (disk.dir.path() / "opt/share/tessarune/puzzle_bank.jsonl").string()),
      std::string::npos)
      << error;
  AppOptions remote;
  remote.serverUrl = "http://127.0.0.1:9/";
  auto paths = findDataPaths(remote, disk.where(disk.dir.path() / "opt/bin/tessarune"), &error);
  ASSERT_TRUE(paths) << error;
  EXPECT_EQ(paths->puzzleBank, "");
}

TEST(DataPaths, TheCommandLineWinsAndIsChecked) {
  Disk disk;
  disk.install();
  fs::create_directories(disk.dir.path() / "mine/assets");
  std::ofstream(disk.dir.path() / "mine/bank.jsonl") << "{}\n";
  const DataLocations where = disk.where(disk.prefix() / "bin/tessarune");

  AppOptions o;
  o.assetsDir = (disk.dir.path() / "mine/assets").string();
  o.puzzleBank = (disk.dir.path() / "mine/bank.jsonl").string();
  auto paths = findDataPaths(o, where, nullptr);
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->assetsDir, *o.assetsDir);
  EXPECT_EQ(paths->puzzleBank, *o.puzzleBank);

  const struct {
    std::optional<std::string> assets, bank;
    std::string error;
  } bad[] = {
      {(disk.dir.path() / "none").string(), std::nullopt,
       "no assets folder at " + (disk.dir.path() / "none").string()},
      {std::nullopt, (disk.dir.path() / "mine/assets").string(),
       "no puzzle bank at " + (disk.dir.path() / "mine/assets").string()},  // a folder is no bank
  };
  for (const auto& c : bad) {
    AppOptions b;
    b.assetsDir = c.assets;
    b.puzzleBank = c.bank;
    std::string error;
    EXPECT_FALSE(findDataPaths(b, where, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace tr::app
