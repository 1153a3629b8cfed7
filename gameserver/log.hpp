// The server's log lines: standard error, with a syslog priority prefix ("<3>" and so on) when the
// stream is the journal's, so journald files each line at its level; and the optional access log.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tr::gameserver {

enum class LogPriority { kError = 3, kWarning = 4, kInfo = 6 };

// One line to standard error ("tessarune-server: " is the caller's to add).
void logLine(LogPriority priority, std::string_view text);

// The "<N>" prefix for a stream: set only when JOURNAL_STREAM names that very file descriptor's
// device and inode, as systemd sets it for a service's output (a child whose output was redirected
// keeps the variable but not the stream).
std::string priorityPrefix(int fd, LogPriority priority);

// The access log: one line per answered game request, appended to a file (created 0600). Off until
// opened. Only the script is logged, not the query: it carries device and push identifiers.
void openAccessLog(const std::filesystem::path& path);  // throws std::runtime_error
void closeAccessLog();
bool accessLogOpen();
// "2026-07-15T10:00:00Z 203.0.113.7 zq_get_results 200 0.000412"
void logAccess(std::string_view script, std::string_view address, int httpStatus, double seconds);

}  // namespace tr::gameserver
