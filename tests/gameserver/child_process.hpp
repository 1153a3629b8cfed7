// tessarune-server run as a child process: started with arguments, its first line of output (the
// address it listens on) read, and killed on destruction if still running; or run to its end.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tr::gameserver::testing {

// Runs the program with arguments (through the shell) to its end: its exit status and its
// standard output and error together.
inline std::pair<int, std::string> runProgram(const std::string& args) {
  std::string out;
  FILE* pipe = popen((std::string(TESSARUNE_SERVER_BINARY) + " " + args + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, ""};
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), pipe)) out += buffer;
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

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
  pid_t pid() const { return pid_; }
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
