// The game's command line: which backend, which clock, which server, and what device to stand in
// for. Every device fact can be set, so a desktop run can play an "iPhone OS" or "Android" phone.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tr::app {

struct AppOptions {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool softwareRenderer = false;
  bool accelerated = false;                   // --accelerated: GL even when it is a software one
  std::optional<std::string> script;          // file, or "-" for standard input
  std::optional<double> clockEpochSeconds;    // --clock: where the virtual wall clock starts
  std::optional<std::string> serverUrl;       // --server: else the embedded local server
  std::optional<std::string> dataDir;         // --data-dir: the documents folder
  std::optional<std::string> assetsDir;       // --assets: where image_sheets/, fonts/, nav_sounds/ are
  std::optional<std::string> puzzleBank;      // --puzzle-bank: the embedded server's bank file
  int screenWidth = 540, screenHeight = 960;  // --screen WxH, pixels
  double insetTop = 0, insetLeft = 0, insetBottom = 0, insetRight = 0;  // --insets T,L,B,R, content units
  std::string platform = "Linux";                                       // --platform NAME
  std::optional<std::string> deviceId;                                  // --device-id ID
  bool test = false;                                                    // --test: debug printing on
  bool share = true;                     // --share yes|no: the share popup can be shown
  std::optional<std::string> probeHost;  // --probe HOST:PORT: the network probe's target
  std::optional<int> probePort;
  std::optional<long long> utcOffsetSeconds;  // --tz ±HH[:MM]: the zone's standard offset
  std::optional<std::string> pushRecord;      // --push-record: the push record stand-in's answer
  std::optional<std::string> pushApiUrl;      // --push-api URL: the push service's web API
  // --adverts on|off|fail:CODE[,CODE...]: the house adverts work, never answer their
  // initialisation, or fail every load with those error codes.
  enum class Adverts { on, off, fail };
  Adverts adverts = Adverts::on;
  std::vector<std::string> advertFailCodes;
};

struct ParsedCommandLine {
  AppOptions options;
  std::string error;  // empty when the command line was good
};

// "+01:00", "-05:00", "+05:30", "0", "-3": seconds east of UTC; nullopt outside -12:00..+14:00
// or when it does not fit.
std::optional<long long> parseUtcOffset(const std::string& text);

ParsedCommandLine parseCommandLine(int argc, const char* const* argv);
std::string usageText();
// "Tessarune 1.0 (release, commit 1a2b3c4)": the release and the commit it was built from.
std::string versionText();

}  // namespace tr::app
