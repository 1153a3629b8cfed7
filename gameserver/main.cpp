// tessarune-server: the game server as a program of its own.
#include <pthread.h>
#include <systemd/sd-daemon.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <thread>

#include "gameserver/backup.hpp"
#include "gameserver/day_report.hpp"
#include "gameserver/log.hpp"
#include "gameserver/push_standin.hpp"
#include "gameserver/schema.hpp"
#include "gameserver/server_instance.hpp"
#include "gameserver/server_settings.hpp"

namespace {

void fatal(const std::string& text) {
  tr::gameserver::logLine(tr::gameserver::LogPriority::kError, "tessarune-server: " + text);
}

bool noSqliteFile(const std::string& url) {
  if (url.rfind("sqlite:", 0) != 0 || std::filesystem::exists(url.substr(7))) return false;
  fatal("no database at " + url.substr(7));
  return true;
}

int migrateCommand(const tr::gameserver::CommandLine& command) {
  using namespace tr::gameserver;
  const std::string& url = command.settings.databaseUrl;
  if (command.migrateStatusOnly) {
    if (noSqliteFile(url)) return 1;
    auto connection = openDatabase(url);
    const auto states = schemaStatus(*connection);
    std::cout << schemaStatusText(states);
    for (const auto& s : states) {
      if (!s.known) return 1;
    }
    return 0;
  }
  auto connection = openDatabase(url);
  const std::string info = priorityPrefix(STDOUT_FILENO, LogPriority::kInfo);
  const auto applied =
      migrate(*connection, [&](const std::string& line) { std::cout << info << line << "\n"; });
  if (applied.empty())
    std::cout << "schema version " << currentSchemaVersion(*connection) << ": up to date\n";
  return 0;
}

int backupCommand(const tr::gameserver::CommandLine& command) {
  const std::string source = command.settings.databaseUrl.substr(7);
  const auto result = tr::gameserver::backupSqlite(source, command.backupPath);
  std::printf("backup of %s written to %s: %.1f MB in %.0f ms, integrity ok\n", source.c_str(),
              command.backupPath.c_str(), static_cast<double>(result.bytes) / 1e6, result.seconds * 1000);
  return 0;
}

// SIGINT and SIGTERM wait for the main thread, blocked in every thread. Blocked first thing, before
// anything could start a thread: a thread started earlier would have them unblocked, and one
// delivered there would be lost to the wait (or end the process without stopping it cleanly).
sigset_t blockStopSignals() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  return stopSignals;
}

// Returns once a stop signal has been taken; the wait is retried should it ever end without one.
void waitForStop(const sigset_t& stopSignals) {
  int signal = 0;
  while (sigwait(&stopSignals, &signal) != 0 || (signal != SIGINT && signal != SIGTERM)) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const sigset_t stopSignals = blockStopSignals();
  using tr::gameserver::CommandLine;
  std::vector<std::string> args(argv + 1, argv + argc);
  const CommandLine command = tr::gameserver::parseCommandLine(args);
  switch (command.action) {
    case CommandLine::Action::kHelp:
      std::cout << tr::gameserver::usageText();
      return 0;
    case CommandLine::Action::kVersion:
      std::cout << tr::gameserver::versionText();
      return 0;
    case CommandLine::Action::kError:
      fatal(command.error);
      std::cerr << "\n" << tr::gameserver::usageText();
      return 2;
    case CommandLine::Action::kMigrate:
    case CommandLine::Action::kBackup:
      try {
        return command.action == CommandLine::Action::kMigrate ? migrateCommand(command)
                                                               : backupCommand(command);
      } catch (const std::exception& e) {
        fatal(e.what());
        return 1;
      }
    case CommandLine::Action::kServe:
    case CommandLine::Action::kPushStandin:
      break;
    case CommandLine::Action::kDay:
      try {
        const auto& s = command.settings;
        const std::string& url = s.databaseUrl;
        if (noSqliteFile(url)) return 1;
        const std::int64_t now = s.clockStartEpochSeconds ? *s.clockStartEpochSeconds
                                                          : tr::gameserver::SystemClock().nowEpochSeconds();
        std::cout << tr::gameserver::dayReport(url, command.dayId.value_or(tr::gameserver::dayIdOf(now)),
                                               s.countriesPath);
        return 0;
      } catch (const std::exception& e) {
        fatal(e.what());
        return 1;
      }
  }

  std::signal(SIGPIPE, SIG_IGN);

  if (command.action == CommandLine::Action::kPushStandin) {
    try {
      auto options = command.standin;
      options.apiKey = tr::gameserver::readPushApiKey(command.standinKeyFile);
      tr::gameserver::PushStandin standin(options);
      std::printf("push stand-in listening on %s/\n", standin.baseUrl().c_str());
      std::fflush(stdout);
      waitForStop(stopSignals);
    } catch (const std::exception& e) {
      fatal(e.what());
      return 1;
    }
    return 0;
  }

  try {
    if (command.settings.accessLogPath) tr::gameserver::openAccessLog(*command.settings.accessLogPath);
    tr::gameserver::ServerInstance server(command.settings);
    std::thread serving([&server] { server.serve(); });
    server.waitUntilServing();
    const std::string info =
        tr::gameserver::priorityPrefix(STDOUT_FILENO, tr::gameserver::LogPriority::kInfo);
    std::printf("%stessarune-server listening on http://%s:%d/\n", info.c_str(),
                command.settings.host.c_str(), server.port());
    if (server.metricsPort() >= 0) {
      std::printf("%smetrics on http://%s:%d/metrics\n", info.c_str(), command.settings.metricsHost.c_str(),
                  server.metricsPort());
    }
    std::fflush(stdout);
    // Type=notify: systemd counts the server started once it listens (a no-op outside systemd).
    sd_notifyf(0, "READY=1\nMAINPID=%d\nSTATUS=serving on %s:%d", static_cast<int>(getpid()),
               command.settings.host.c_str(), server.port());
    waitForStop(stopSignals);
    sd_notify(0, "STOPPING=1\nSTATUS=finishing the requests under way");
    server.stop();
    serving.join();
  } catch (const std::exception& e) {
    fatal(e.what());
    return 1;
  }
  tr::gameserver::closeAccessLog();
  return 0;
}
