// Where the game's data is: the assets folder and the embedded server's puzzle bank. An installed
// game finds them beside its program (bin/../share/tessarune); a game run from its build tree
// finds the source tree's; the command line can name either.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/command_line.hpp"

namespace tr::app {

struct DataLocations {
  std::filesystem::path executable;                // this program
  std::filesystem::path installedData;             // the data folder relative to the program's folder
  std::filesystem::path buildDir;                  // a program under it is run from a build
  std::filesystem::path sourceAssets, sourceBank;  // what such a program reads
};

struct DataPaths {
  std::string assetsDir;
  std::string puzzleBank;  // empty when another game server is named (--server)
};

// The locations this program was built with; its own path from /proc/self/exe, else `argv0`.
DataLocations builtInDataLocations(const char* argv0);

// The folders the options and locations give, or nullopt and `error` naming where it looked.
std::optional<DataPaths> findDataPaths(const AppOptions& options, const DataLocations& where,
                                       std::string* error);

}  // namespace tr::app
