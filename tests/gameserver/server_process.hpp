// tessarune-server as a child with a chosen environment and its standard error in a file: for the
// tests of what it tells systemd and the journal. Its standard output is read a line at a time.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tr::gameserver::testing {

class ServerProcess {
 public:
  // `env` adds NAME=VALUE pairs to the test's own environment; stderr goes to `stderrPath`
  // (appended), stdout to a pipe unless `stdoutPath` names a file.
  ServerProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                const std::filesystem::path& stderrPath,
                const std::optional<std::filesystem::path>& stdoutPath = {},
                const std::filesystem::path& program = TESSARUNE_SERVER_BINARY) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // Everything the child needs is made before the fork: after it only system calls run.
    const std::string programText = program.string();
    std::vector<char*> argv{const_cast<char*>(programText.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    auto overridden = [&env](const char* entry) {
      for (const auto& pair : env) {
        const auto name = pair.substr(0, pair.find('=') + 1);
        if (std::string_view(entry).substr(0, name.size()) == name) return true;
      }
      return false;
    };
    for (char** e = environ; *e; ++e) {
      if (!overridden(*e)) envp.push_back(*e);
    }
    for (const auto& pair : env) envp.push_back(const_cast<char*>(pair.c_str()));
    envp.push_back(nullptr);
    const int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int out =
        stdoutPath ? ::open(stdoutPath->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    pid_ = fork();
    if (pid_ == 0) {
      if (err >= 0) dup2(err, STDERR_FILENO);
      dup2(out >= 0 ? out : fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execve(programText.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    if (err >= 0) close(err);
    if (out >= 0) close(out);
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
  }
  ~ServerProcess() {
    if (out_) std::fclose(out_);
    if (pid_ > 0 && !reaped_) signalAndWait(SIGKILL);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The next line of standard output without its line feed; nothing at its end.
  std::optional<std::string> readLine() {
    char line[512];
    if (!out_ || !std::fgets(line, sizeof(line), out_)) return std::nullopt;
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  int signalAndWait(int signal) {
    kill(pid_, signal);
    return wait();
  }
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  bool reaped_ = false;
};

// "JOURNAL_STREAM=DEV:INODE" naming the file, as systemd sets it for a service's stream.
inline std::string journalStreamFor(const std::filesystem::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return "JOURNAL_STREAM=" + std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

// The port at the end of "... http://HOST:PORT/..." or 0.
inline int portIn(const std::string& line) {
  const auto scheme = line.find("http://");
  if (scheme == std::string::npos) return 0;
  const auto colon = line.find(':', scheme + 7);
  return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
}

}  // namespace tr::gameserver::testing
