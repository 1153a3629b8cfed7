// tessarune-server run as a child process: started with arguments, its first line of output (the
// address it listens on) read, and killed on destruction if still running.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tr::gameserver::testing {

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv{const_cast<char*>(TESSARUNE_SERVER_BINARY)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(TESSARUNE_SERVER_BINARY, argv.data());
      _exit(127);
    }
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    char line[256];
    if (out && std::fgets(line, sizeof(line), out)) firstLine_ = line;
    if (out) std::fclose(out);
  }
  ~ChildProcess() {
    if (pid_ > 0 && !reaped_) signalAndWait(SIGKILL);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return !firstLine_.empty(); }
  const std::string& firstLine() const { return firstLine_; }
  // The port at the end of "... http://HOST:PORT/".
  int port() const {
    const auto colon = firstLine_.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(firstLine_.c_str() + colon + 1);
  }
  int signalAndWait(int signal) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  std::string firstLine_;
  bool reaped_ = false;
};

}  // namespace tr::gameserver::testing
