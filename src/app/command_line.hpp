// The game's command line: which backend, which clock, which server, and what device to stand in
// for. Every device fact can be set, so a desktop run can play an "iPhone OS" or "Android" phone.
#pragma once

#include <optional>
#include <string>

namespace tr::app {

struct AppOptions {
  bool help = false;
  bool headless = false;
  bool softwareRenderer = false;
  std::optional<std::string> script;          // file, or "-" for standard input
  std::optional<double> clockEpochSeconds;    // --clock: where the virtual wall clock starts
  std::optional<std::string> serverUrl;       // --server: else the embedded local server
  std::optional<std::string> dataDir;         // --data-dir: the documents folder
  std::optional<std::string> assetsDir;       // --assets: where image_sheets/, fonts/, nav_sounds/ are
  int screenWidth = 540, screenHeight = 960;  // --screen WxH, pixels
  double insetTop = 0, insetLeft = 0, insetBottom = 0, insetRight = 0;  // --insets T,L,B,R, content units
  std::string platform = "Linux";                                       // --platform NAME
  std::optional<std::string> deviceId;                                  // --device-id ID
  bool test = false;                                                    // --test: debug printing on
  std::optional<std::string> probeHost;  // --probe HOST:PORT: the network probe's target
  std::optional<int> probePort;
  std::optional<std::string> pushApiUrl;  // --push-api URL: the push service's web API
  std::string pushRecord = "subscribed";  // --push-record: the desktop stand-in's answer
};

struct ParsedCommandLine {
  AppOptions options;
  std::string error;  // empty when the command line was good
};

ParsedCommandLine parseCommandLine(int argc, const char* const* argv);
std::string usageText();

}  // namespace tr::app
