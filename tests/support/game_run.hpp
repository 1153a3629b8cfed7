// The game run headless to the end of a script: its exit code, its trace a line at a time, and
// (when asked) what it said on standard error. The script and the error text are kept in `dir`.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace tr::testing {

struct GameRun {
  int exitCode = -1;  // pclose's status: 0 for a clean end
  std::vector<std::string> lines;
  std::string errors;  // standard error, when runGame was asked to keep it
};

// Runs `TESSARUNE_BINARY_DIR/src/app/tessarune --headless --script SCRIPT ARGS` and reads it to
// its end. `name` names the script's file in `dir`, so several runs can share one folder.
inline GameRun runGame(const std::filesystem::path& dir, const std::string& script, const std::string& args,
                       bool keepErrors = false, const std::string& name = "script") {
  const std::filesystem::path scriptPath = dir / (name + ".txt");
  const std::filesystem::path errorsPath = dir / (name + ".stderr");
  std::ofstream(scriptPath) << script;
  std::string command = std::string(TESSARUNE_BINARY_DIR) + "/src/app/tessarune --headless --script " +
                        scriptPath.string() + " " + args;
  if (keepErrors) command += " 2>" + errorsPath.string();
  GameRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  run.exitCode = ::pclose(pipe);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  if (keepErrors) run.errors = readAll(errorsPath);
  return run;
}

}  // namespace tr::testing
