// Deployment settings: the identifiers and links the game is built or started with. The app fills
// them from the command line; the defaults suit a desktop build against a local game server.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tr::shell {

struct Settings {
  bool test = false;  // `TEST`: debug printing, the test push application id, advert test devices
  // The first-launch card comes by itself on a first launch; off, it comes only when the settings
  // store asks for it ("howToPlaySeen" 0). The game turns it on unless it runs headless or from a
  // driver script.
  bool howToPlayCard = false;

  std::string serverBaseUrl = "http://127.0.0.1:8080/";  // game server, ends with "/"
  // Network probe target; by default the game server's own host and port, so a self-hosted
  // server on a network without a public web host still counts as reachable.
  std::optional<std::string> probeHost;
  std::optional<int> probePort;

  // Push service web API. Without one (the desktop) an in-process stand-in answers the start-up
  // fetch of this device's record.
  std::string pushApiBaseUrl;
  // The stand-in's answer: "subscribed", "not-subscribed", "no-record" or "failure" (see
  // push_record_standin.hpp). Naming one makes the stand-in answer even with a base URL; with
  // neither, it answers "subscribed".
  std::string pushRecordStandIn;
  std::string pushAppIdTest = "5f0c3c7e-2b1a-4c8e-9d3f-6a7b8c9d0e1f";     // UUID, builds with `TEST`
  std::string pushAppIdRelease = "0e7d4a12-8f3b-4b6c-a1d2-3e4f5a6b7c8d";  // UUID, release builds
  std::string pushSenderId = "104857600123";                              // 12-digit project number
  std::string analyticsTrackingId = "TR-DESKTOP-0001";

  std::string packageId = "com.marrowfen.tessarune";  // reverse-domain application id
  std::string fbAppId = "1048576001234567";           // 16 digits
  std::string iosAdId = "1048576001234567_2097152001234567";
  std::string googleAdId = "1048576001234567_4194304001234567";
  std::string googleAppId = "com.marrowfen.tessarune";
  std::string appleAppId = "1048576001";  // 10 digits
  std::string googleUrl = "https://tessarune.example/android";
  std::string appleUrl = "https://tessarune.example/ios";
  std::string googleStoreUrl = "https://tessarune.example/store";
  std::string facebookPage = "https://tessarune.example/facebook";
  // Advert test devices, given to the advert client only with `TEST`: one of 40 and one of 32
  // hexadecimal digits.
  std::vector<std::string> adTestDevices = {"8d3f1a62c4e97b05a1f2d3c4b5a69788f0e1d2c3",
                                            "5b7e9c1d3f2a4b6c8d0e1f2a3b4c5d6e"};
};

struct ProbeTarget {
  std::string host;
  int port = 80;
};

// The probe's host and port: the settings when given, else those of serverBaseUrl (port 80 for
// http and 443 for https when the URL names none).
ProbeTarget probeTarget(const Settings& settings);

}  // namespace tr::shell
