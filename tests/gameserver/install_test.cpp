// The server installed as an operator installs it: the program, its data, its manual page and the
// systemd unit, which names the installed paths, passes `systemd-analyze verify` and rates "OK"
// (2.0 or below) in `systemd-analyze security`; the installed program serves the installed bank.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "server_process.hpp"
#include "test_support.hpp"

namespace tr::gameserver {
namespace {

// Runs a shell command to its end: exit status and output (both streams).
std::pair<int, std::string> shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, ""};
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), pipe)) out += buffer;
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

bool haveProgram(const std::string& name) { return shell("command -v " + name).first == 0; }

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new testing::TempDir();
    const auto [status, out] =
        shell(std::string("'") + TESSARUNE_CMAKE_COMMAND + "' --install '" + TESSARUNE_BINARY_DIR +
              "' --component server --prefix '" + prefix_->path().string() + "'");
    installStatus_ = status;
    installOutput_ = out;
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(installStatus_, 0) << installOutput_; }
  static std::filesystem::path at(const std::string& relative) { return prefix_->path() / relative; }
  static std::filesystem::path unit() { return at("lib/systemd/system/tessarune-server.service"); }

  static testing::TempDir* prefix_;
  static int installStatus_;
  static std::string installOutput_;
};

testing::TempDir* InstallTest::prefix_ = nullptr;
int InstallTest::installStatus_ = -1;
std::string InstallTest::installOutput_;

TEST_F(InstallTest, PutsTheServerItsDataAndTheUnitWhereTheUnitLooks) {
  struct stat st {};
  ASSERT_EQ(::stat(at("bin/tessarune-server").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  for (const char* file :
       {"share/tessarune-server/puzzle_bank.jsonl", "share/tessarune-server/countries.tsv",
        "share/man/man6/tessarune-server.6", "lib/systemd/system/tessarune-server.service"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(at(file))) << file;
  }
  // Every path the unit names under the prefix is there, the program first.
  const std::string text = slurp(unit());
  EXPECT_NE(text.find("ExecStart=" + at("bin/tessarune-server").string() + " serve"), std::string::npos)
      << text;
  EXPECT_FALSE(std::regex_search(text, std::regex("@[A-Z_]+@"))) << "a placeholder was left: " << text;
  const std::regex path(
      std::regex_replace(prefix_->path().string(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
      R"(/[^ \n\\]+)");
  int named = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator();
       ++it, ++named)
    EXPECT_TRUE(std::filesystem::exists(it->str())) << it->str();
  EXPECT_GE(named, 3);
  EXPECT_NE(text.find("Type=notify"), std::string::npos);
  EXPECT_EQ(text.find(":9100"), std::string::npos) << "the metrics port is node_exporter's";
}

TEST_F(InstallTest, TheInstalledUnitPassesSystemdAnalyzeVerify) {
  if (!haveProgram("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed (Debian's systemd)";
  // The unit's Documentation= is checked with man(1): the page must be where man finds it.
  const auto [status, out] =
      shell("MANPATH='" + at("share/man").string() + "' systemd-analyze verify '" + unit().string() + "'");
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find(unit().filename().string() + ":"), std::string::npos) << out;
}

TEST_F(InstallTest, TheUnitsSandboxRatesOk) {
  if (!haveProgram("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed (Debian's systemd)";
  const auto [status, out] =
      shell("systemd-analyze security --offline=yes --no-pager '" + unit().string() + "'");
  std::smatch level;
  ASSERT_TRUE(
      std::regex_search(out, level, std::regex(R"(Overall exposure level for [^:]+: ([0-9.]+) (\w+))")))
      << status << "\n"
      << out;
  EXPECT_LE(std::stod(level[1]), 2.0) << out;
  EXPECT_EQ(level[2], "OK") << out;
}

TEST_F(InstallTest, TheInstalledProgramServesTheInstalledBank) {
  const auto log = prefix_->path() / "serve.log";
  testing::ServerProcess server(
      {"serve", "--listen", "127.0.0.1:0", "--db", "sqlite:" + (prefix_->path() / "game.db").string(),
       "--bank", at("share/tessarune-server/puzzle_bank.jsonl").string(), "--countries",
       at("share/tessarune-server/countries.tsv").string()},
      {}, log, std::nullopt, at("bin/tessarune-server"));
  const auto first = server.readLine();
  ASSERT_TRUE(first) << slurp(log);
  const int port = testing::portIn(*first);
  ASSERT_GT(port, 0) << *first;
  const auto answer = testing::Client(port).call("zq_get_current", "DEVICEID=i1&CURRENTID=%2D1");
  EXPECT_TRUE(answer.ok()) << answer.text;
  EXPECT_EQ(answer.body["anagram"].get<std::string>().size(), 7u) << answer.text;
  const int status = server.signalAndWait(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(log);
}

}  // namespace
}  // namespace tr::gameserver
