// tessarune-server: the game server as a program of its own.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <thread>

#include "gameserver/server_instance.hpp"
#include "gameserver/server_settings.hpp"

int main(int argc, char** argv) {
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
      break;
  }

  // Every thread leaves SIGINT and SIGTERM to the main thread, which waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    tr::gameserver::ServerInstance server(command.settings);
    std::thread serving([&server] { server.serve(); });
    server.waitUntilServing();
    std::printf("tessarune-server listening on http://%s:%d/\n", command.settings.host.c_str(),
                server.port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    serving.join();
  } catch (const std::exception& e) {
    std::cerr << "tessarune-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
