// Puts the game together on a Runtime: the game server it talks to (the embedded local one unless
// --server names another), the deployment settings from the command line, the desktop's share,
// store and advert stand-ins, and the game object (app/game.hpp) with its scenes.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.hpp"
#include "platform/runtime.hpp"

namespace tr::gameserver {
class EmbeddedServer;
class ManualClock;
}  // namespace tr::gameserver
namespace tr::app {
class Game;
}
namespace tr::desktop {
class DesktopSocial;
class HouseAdverts;
}  // namespace tr::desktop

namespace tr::app {

#ifndef __EMSCRIPTEN__
// Where the embedded server keeps its database: the data folder, or when that cannot be written a
// temporary folder for the day (removed at the end).
struct DatabasePlace {
  bool dataFolderWritable = true;
  std::string tempDir;
};

// The embedded game server, starting on a thread of its own (it reads the puzzle bank and opens
// its database) while the window and the sound open on the event thread.
struct EarlyServer {
  std::shared_ptr<gameserver::ManualClock> clock;  // under the virtual clock only
  DatabasePlace place;
  std::future<std::unique_ptr<gameserver::EmbeddedServer>> server;
};
// Starts it unless --server names another (then the result holds nothing). `documentsDir` must
// exist; `virtualEpochSeconds` is where a virtual clock starts, or nullopt for the real clock.
EarlyServer startEmbeddedServer(const AppOptions& options, const std::string& documentsDir,
                                std::optional<double> virtualEpochSeconds);
#else
struct EarlyServer {};  // a browser build has no embedded server
#endif

class GameSetup {
 public:
  // Holds the engine until start() hands it to the game object, and takes things down in order:
  // what works on the engine (the game's loops, the adverts, the social stand-ins), the game with
  // its engine (which closes the connections the game kept open), then the embedded server, which
  // then stops at once.
  GameSetup(std::unique_ptr<platform::Runtime> runtime, AppOptions options, EarlyServer early = {});
  ~GameSetup();

  platform::Runtime& runtime() { return rt_; }

  // Starts the embedded server when needed, then runs the game's start-up. A damaged embedded
  // database is set aside and a fresh one made; a data folder that cannot be written puts the
  // database in a temporary folder and tells the player on screen. False (and `error`) when the
  // server cannot start even so.
  bool start(std::string* error);

  // The virtual clock moved by a jump (the driver's `clock`): the embedded server follows it.
  void clockChanged();
  const std::string& serverBaseUrl() const { return serverUrl_; }
  bool dataFolderWritable() const {
#ifndef __EMSCRIPTEN__
    return place_.dataFolderWritable;
#else
    return true;
#endif
  }
  // Where the desktop push client and the push record stand-in tell each call (set before start).
  void onServiceTrace(std::function<void(const std::string&)> trace) { serviceTrace_ = std::move(trace); }
  // The share popup, social SDK and store popup of this desktop (null before start); their
  // calls go to `trace`.
  desktop::DesktopSocial* social() const { return social_.get(); }
  // The game object (null before start).
  Game* game() const { return game_.get(); }

  // Lines for the driver's trace from the game's scenes (placements, answers); set before start.
  std::function<void(const std::string&)> trace;
  // Where the house adverts report every call and event (the driver's trace); before or after start().
  void setAdvertTrace(std::function<void(const std::string&)> trace);

 private:
  std::unique_ptr<platform::Runtime> owned_;  // until start() hands it to the game
  platform::Runtime& rt_;
  AppOptions options_;
  std::string serverUrl_;
#ifndef __EMSCRIPTEN__                                    // a browser build has no embedded server
  std::shared_ptr<gameserver::ManualClock> serverClock_;  // under the virtual clock only
  std::unique_ptr<gameserver::EmbeddedServer> server_;
  DatabasePlace place_;
#endif
  EarlyServer early_;
  std::unique_ptr<desktop::DesktopSocial> social_;
  std::unique_ptr<Game> game_;
  platform::ListenerId clockFollower_ = 0;
  std::function<void(const std::string&)> serviceTrace_;
  std::shared_ptr<desktop::HouseAdverts> adverts_;  // also in the game's `adverts`
  std::function<void(const std::string&)> advertTrace_;
};

}  // namespace tr::app
