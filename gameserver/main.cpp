// tessarune-server: the game server as a program of its own.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <thread>

#include "gameserver/day_report.hpp"
#include "gameserver/push_standin.hpp"
#include "gameserver/server_instance.hpp"
#include "gameserver/server_settings.hpp"

namespace {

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
      std::cerr << "tessarune-server: " << command.error << "\n\n" << tr::gameserver::usageText();
      return 2;
    case CommandLine::Action::kServe:
    case CommandLine::Action::kPushStandin:
      break;
    case CommandLine::Action::kDay:
      try {
        const auto& s = command.settings;
        const std::string& url = s.databaseUrl;
        if (url.rfind("sqlite:", 0) == 0 && !std::filesystem::exists(url.substr(7))) {
          std::cerr << "tessarune-server: no database at " << url.substr(7) << "\n";
          return 1;
        }
        const std::int64_t now = s.clockStartEpochSeconds ? *s.clockStartEpochSeconds
                                                          : tr::gameserver::SystemClock().nowEpochSeconds();
        std::cout << tr::gameserver::dayReport(url, command.dayId.value_or(tr::gameserver::dayIdOf(now)),
                                               s.countriesPath);
        return 0;
      } catch (const std::exception& e) {
        std::cerr << "tessarune-server: " << e.what() << "\n";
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
      std::cerr << "tessarune-server: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }

  try {
    tr::gameserver::ServerInstance server(command.settings);
    std::thread serving([&server] { server.serve(); });
    server.waitUntilServing();
    std::printf("tessarune-server listening on http://%s:%d/\n", command.settings.host.c_str(),
                server.port());
    if (server.metricsPort() >= 0) {
      std::printf("metrics on http://%s:%d/metrics\n", command.settings.metricsHost.c_str(),
                  server.metricsPort());
    }
    std::fflush(stdout);
    waitForStop(stopSignals);
    server.stop();
    serving.join();
  } catch (const std::exception& e) {
    std::cerr << "tessarune-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
