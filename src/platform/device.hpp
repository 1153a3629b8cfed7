// What the game may ask of the device. Every field can be set from the command line, so a desktop
// run can stand in for a phone or a tablet on either platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tr::platform {

struct Insets {
  double top = 0, left = 0, bottom = 0, right = 0;  // content units
};

struct DeviceInfo {
  std::string identifier;              // made once and stored in the documents folder
  std::string platformName = "Linux";  // "iPhone OS", "Android", ...
  std::string model = "desktop";
  int screenPixelWidth = 640, screenPixelHeight = 960;
  Insets safeArea;
  // The zone's standard offset from UTC in seconds, east positive; absent: the system's zone.
  std::optional<std::int64_t> utcOffsetSeconds;
};

// A random version-4 UUID, lower case.
std::string makeRandomUuid();

// Reads the stored identifier from `path`, or makes a random one and stores it there.
std::string loadOrMakeDeviceId(const std::string& path);

}  // namespace tr::platform
