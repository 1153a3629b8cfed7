// utils.isNetwork and utils.getPlatform: the blocking network probe and the platform name.
#pragma once

#include <string>

namespace tr::shell {
class Dbug;
}

namespace tr::server {

inline constexpr double kProbeTimeoutMs = 3000;

// Opens and closes a TCP connection (3 s time-out for the whole attempt) and logs the outcome on
// the `tcp` channel. Blocks the calling thread.
bool isNetwork(const std::string& host, int port, const shell::Dbug& dbug);
// The probe target of the process's settings.
bool isNetwork();

// "google" for "Android", "apple" for anything else.
std::string getPlatform(const std::string& platformName);
std::string getPlatform();  // the Runtime's device

}  // namespace tr::server
