// The server installed as an operator installs it: the program, its data, its manual page and the
// systemd unit, which names the installed paths, passes `systemd-analyze verify` and rates "OK"
// (2.0 or below) in `systemd-analyze security`; the installed program serves the installed bank.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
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

// Under AddressSanitizer the leak check at exit attaches with ptrace, which the unit's filter leaves
// out (as it should): the sandboxed runs go without it.
std::string sanitizerOptions() {
#ifdef __SANITIZE_ADDRESS__
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (options ? options : "") + ":detect_leaks=0";
#else
  return "TESSARUNE_NOT_SANITIZED=1";
#endif
}

// The system calls the unit's SystemCallFilter= lines leave to the service, by systemd's own lists.
std::set<std::string> unitSystemCalls(const std::string& unitText) {
  std::map<std::string, std::vector<std::string>> groups;
  std::istringstream listing(shell("systemd-analyze syscall-filter --no-pager").second);
  std::string group;
  for (std::string line; std::getline(listing, line);) {
    if (line.rfind("@", 0) == 0) {
      group = line;
    } else if (line.rfind("    ", 0) == 0 && line.find('#') == std::string::npos && !group.empty()) {
      groups[group].push_back(line.substr(4));
    }
  }
  std::function<void(const std::string&, std::set<std::string>&)> expand = [&](const std::string& item,
                                                                               std::set<std::string>& out) {
    if (item.rfind("@", 0) != 0) {
      out.insert(item);
      return;
    }
    for (const auto& member : groups[item]) expand(member, out);
  };
  std::set<std::string> allowed, denied;
  std::istringstream unit(unitText);
  for (std::string line; std::getline(unit, line);) {
    if (line.rfind("SystemCallFilter=", 0) != 0) continue;
    std::string value = line.substr(17);
    const bool deny = !value.empty() && value[0] == '~';
    std::istringstream items(deny ? value.substr(1) : value);
    for (std::string item; items >> item;) expand(item, deny ? denied : allowed);
  }
  for (const auto& item : denied) allowed.erase(item);
  return allowed;
}

// The command that runs PROGRAM ARGS as the unit would: when the test runs as root, in a mount
// namespace of its own with the whole tree read-only but the state folder (ProtectSystem=strict,
// ReadWritePaths=) as an unprivileged user with no capabilities (User=, CapabilityBoundingSet=);
// always under the unit's system-call filter (sandbox_exec).
std::vector<std::string> confined(bool asService, const std::filesystem::path& state,
                                  const std::filesystem::path& names, std::vector<std::string> command) {
  std::vector<std::string> out;
  if (asService) {
    out = {"-m",
           "/bin/sh",
           "-c",
           "set -e; state=\"$1\"; shift; mount --bind \"$state\" \"$state\"; mount -o remount,bind,ro /;"
           " exec setpriv --reuid=65534 --regid=65534 --clear-groups --bounding-set=-all --inh-caps=-all"
           " --no-new-privs \"$@\"",
           "confine",
           state.string()};
  }
  out.push_back(TESSARUNE_SANDBOX_EXEC);
  out.push_back(names.string());
  out.insert(out.end(), command.begin(), command.end());
  return out;
}

std::string shellWords(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    out += " '";
    for (char c : w) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    out += "'";
  }
  return out;
}

TEST_F(InstallTest, TheServerRunsUnderTheUnitsSandbox) {
  if (!haveProgram("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed (Debian's systemd)";
  // No systemd runs here to start the unit, so the test puts its restrictions on the installed
  // server itself: the system-call filter (the unit's own lines, expanded by systemd-analyze),
  // MemoryDenyWriteExecute=, RestrictAddressFamilies= and NoNewPrivileges= always; as root also a
  // read-only tree but for the state folder, and an unprivileged user without capabilities. Every
  // part an operator uses must then work.
  const bool asService = ::geteuid() == 0 && haveProgram("unshare") && haveProgram("setpriv");
  if (!asService) std::cout << "not root: the server runs under the system-call filter alone\n";
  const std::set<std::string> calls = unitSystemCalls(slurp(unit()));
  ASSERT_GT(calls.size(), 100u);
  EXPECT_EQ(calls.count("setrlimit"), 0u);  // @resources is left out
  EXPECT_EQ(calls.count("mount"), 0u);
  const auto names = prefix_->path() / "syscalls.txt";
  {
    std::ofstream out(names);
    for (const auto& call : calls) out << call << "\n";
  }
  // The state folder, as StateDirectory= makes it: the service user's, 0700.
  const auto state = prefix_->path() / "state";
  std::filesystem::create_directory(state);
  ::chmod(prefix_->path().c_str(), 0755);
  ::chmod(state.c_str(), 0700);
  if (asService) {
    ASSERT_EQ(::chown(state.c_str(), 65534, 65534), 0);
  }
  const std::string program = at("bin/tessarune-server").string();
  const std::string db = "sqlite:" + (state / "game.db").string();
  const auto log = prefix_->path() / "sandboxed.log";
  // The notify socket is a path of its own: sd_notify must reach it through the filter too.
  const auto notifyPath = prefix_->path() / "notify";
  const int notify = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", notifyPath.c_str());
  ASSERT_EQ(::bind(notify, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  ::chmod(notifyPath.c_str(), 0777);
  const std::string runner = asService ? "/usr/bin/unshare" : TESSARUNE_SANDBOX_EXEC;
  auto argsOf = [&](std::vector<std::string> command) {
    auto all = confined(asService, state, names, std::move(command));
    if (!asService) all.erase(all.begin());  // the runner is sandbox_exec itself
    return all;
  };
  {
    testing::ServerProcess server(
        argsOf({program, "serve", "--listen", "127.0.0.1:0", "--metrics-listen", "127.0.0.1:0", "--db", db,
                "--bank", at("share/tessarune-server/puzzle_bank.jsonl").string(), "--countries",
                at("share/tessarune-server/countries.tsv").string(), "--access-log",
                (state / "access.log").string()}),
        {"NOTIFY_SOCKET=" + notifyPath.string(), sanitizerOptions()}, log, std::nullopt, runner);
    const auto first = server.readLine();
    const auto second = server.readLine();
    ASSERT_TRUE(first && second) << slurp(log);
    pollfd ready{notify, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 20000), 1) << "no READY=1 from the sandboxed server";
    char message[512] = {};
    ASSERT_GT(::recv(notify, message, sizeof(message) - 1, 0), 0);
    EXPECT_NE(std::string(message).find("READY=1"), std::string::npos) << message;

    testing::Client client(testing::portIn(*first));
    const auto puzzle = client.call("zq_get_current", "DEVICEID=s1&CURRENTID=%2D1");
    ASSERT_TRUE(puzzle.ok()) << puzzle.text << slurp(log);
    const std::string day = std::to_string(puzzle.body["id"].get<std::int64_t>());
    const std::string word = puzzle.body["s1"].get<std::string>();
    const auto results =
        client.call("zq_get_results", "DEVICEID=s1&CURRENTID=" + day + "&SOLUTION=" + word + "&VERSION=2");
    EXPECT_TRUE(results.ok()) << results.text << slurp(log);
    EXPECT_TRUE(client.call("zq_add_pushID", "DEVICEID=s1&PID=p1&PLATFORM=Android&TZ=0&MINUTES=5").ok());
    EXPECT_TRUE(client.call("zq_get_countries", "DEVICEID=s1&CURRENTID=" + day).ok());
    const std::string scrape =
        testing::rawExchange(testing::portIn(*second), "GET /metrics HTTP/1.0\r\n\r\n");
    EXPECT_NE(scrape.find("\nprocess_resident_memory_bytes "), std::string::npos) << scrape;
    EXPECT_NE(scrape.find("\nprocess_open_fds "), std::string::npos) << scrape;
    EXPECT_NE(scrape.find("\nprocess_max_fds "), std::string::npos) << scrape;

    // An online backup and the migrations' status, confined the same way, while it serves.
    const std::string env = "env '" + sanitizerOptions() + "' " + (asService ? runner : std::string());
    auto run = [&](std::vector<std::string> command) {
      auto words = argsOf(std::move(command));
      if (!asService) words.insert(words.begin(), runner);
      return shell(env + shellWords(words));
    };
    const auto [backup, backupOut] = run({program, "backup", (state / "copy.db").string(), "--db", db});
    EXPECT_EQ(backup, 0) << backupOut;
    EXPECT_TRUE(std::filesystem::exists(state / "copy.db"));
    const auto [status, statusOut] = run({program, "migrate", "--status", "--db", db});
    EXPECT_EQ(status, 0) << statusOut;
    EXPECT_NE(statusOut.find("up to date"), std::string::npos) << statusOut;
    if (asService) {
      // Outside the state folder nothing is writable: a copy elsewhere is refused.
      const auto [outside, outsideOut] =
          run({program, "backup", (prefix_->path() / "copy.db").string(), "--db", db});
      EXPECT_EQ(outside, 1) << outsideOut;
      EXPECT_NE(outsideOut.find("Read-only file system"), std::string::npos) << outsideOut;
    }

    const int exit = server.signalAndWait(SIGTERM);
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << exit << slurp(log);
  }
  ::close(notify);
  EXPECT_NE(slurp(state / "access.log").find("zq_get_results 200"), std::string::npos);
  // The filter is not a sieve: a call it leaves out fails.
  const auto [refused, refusedOut] = shell("env '" + sanitizerOptions() + "' " + TESSARUNE_SANDBOX_EXEC +
                                           " '" + names.string() + "' /usr/bin/unshare --mount /bin/true");
  EXPECT_NE(refused, 0) << refusedOut;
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
