#include "server/network.hpp"

#include "platform/http.hpp"
#include "platform/runtime.hpp"
#include "shell/dbug.hpp"
#include "shell/stdreq.hpp"

namespace tr::server {

bool isNetwork(const std::string& host, int port, const shell::Dbug& dbug) {
  const bool reachable = platform::tcpProbe(host, port, kProbeTimeoutMs);
  dbug.wwprint(reachable ? "Internet access is available" : "Internet access is not available",
               shell::Channel::tcp);
  return reachable;
}

bool isNetwork() {
  const auto req = shell::stdReq();
  const shell::ProbeTarget target = shell::probeTarget(req.constants.deployment);
  return isNetwork(target.host, target.port, req.dbug);
}

std::string getPlatform(const std::string& platformName) {
  return platformName == "Android" ? "google" : "apple";
}

std::string getPlatform() { return getPlatform(shell::runtime().device().platformName); }

}  // namespace tr::server
