#include "gameserver/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "gameserver/clock.hpp"

namespace tr::gameserver {

namespace {

std::atomic<int> accessLogFd{-1};

void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

bool isJournalStream(int fd) {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (!stream || !*stream) return false;
  unsigned long long device = 0, inode = 0;
  if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  return static_cast<unsigned long long>(st.st_dev) == device &&
         static_cast<unsigned long long>(st.st_ino) == inode;
}

}  // namespace

std::string priorityPrefix(int fd, LogPriority priority) {
  // Decided once per stream: the variable and the descriptor do not change while the server runs.
  static const bool journalErr = isJournalStream(STDERR_FILENO);
  static const bool journalOut = isJournalStream(STDOUT_FILENO);
  const bool journal = fd == STDERR_FILENO   ? journalErr
                       : fd == STDOUT_FILENO ? journalOut
                                             : isJournalStream(fd);
  if (!journal) return {};
  return "<" + std::to_string(static_cast<int>(priority)) + ">";
}

void logLine(LogPriority priority, std::string_view text) {
  // One write per line, so lines from several threads never interleave.
  std::string line = priorityPrefix(STDERR_FILENO, priority);
  line.append(text);
  line += '\n';
  writeAll(STDERR_FILENO, line);
}

void openAccessLog(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::runtime_error("cannot open the access log " + path.string() + ": " + std::strerror(errno));
  const int old = accessLogFd.exchange(fd);
  if (old >= 0) ::close(old);
}

void closeAccessLog() {
  const int old = accessLogFd.exchange(-1);
  if (old >= 0) ::close(old);
}

bool accessLogOpen() { return accessLogFd.load(std::memory_order_relaxed) >= 0; }

void logAccess(std::string_view script, std::string_view address, int httpStatus, double seconds) {
  const int fd = accessLogFd.load(std::memory_order_relaxed);
  if (fd < 0) return;
  // The names come from the request: only plain characters reach the file, so no line is forged.
  auto plain = [](std::string_view text, std::size_t most) {
    std::string out(text.substr(0, most));
    for (char& c : out) {
      const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '.' || c == ':';
      if (!ok) c = '?';
    }
    return out.empty() ? std::string("-") : out;
  };
  const std::string name = plain(script, 64);
  const std::string from = plain(address, 64);
  const std::int64_t now =
      std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()).time_since_epoch().count();
  char line[256];
  const int n = std::snprintf(line, sizeof(line), "%s %s %s %d %.6f\n", utcMomentText(now).c_str(),
                              from.c_str(), name.c_str(), httpStatus, seconds);
  if (n <= 0) return;
  // O_APPEND puts each line whole at the end, whichever thread writes it.
  writeAll(fd, std::string(line, static_cast<std::size_t>(std::min<int>(n, sizeof(line) - 1))));
}

}  // namespace tr::gameserver
