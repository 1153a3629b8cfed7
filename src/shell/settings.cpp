#include "shell/settings.hpp"

#include <charconv>

namespace tr::shell {

namespace {

// Host and port of "scheme://host[:port]/..." ("[v6]" hosts keep their brackets off).
ProbeTarget parseServerUrl(const std::string& url) {
  ProbeTarget target;
  std::string_view rest = url;
  std::string_view scheme = "http";
  if (auto p = rest.find("://"); p != std::string_view::npos) {
    scheme = rest.substr(0, p);
    rest.remove_prefix(p + 3);
  }
  target.port = (scheme == "https") ? 443 : 80;
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  std::string_view host = rest, port;
  if (!rest.empty() && rest.front() == '[') {
    auto close = rest.find(']');
    host = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    if (close != std::string_view::npos && close + 1 < rest.size() && rest[close + 1] == ':')
      port = rest.substr(close + 2);
  } else if (auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  target.host = std::string(host);
  int value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (!port.empty() && ec == std::errc() && end == port.data() + port.size() && value > 0 && value < 65536)
    target.port = value;
  return target;
}

}  // namespace

ProbeTarget probeTarget(const Settings& settings) {
  ProbeTarget target = parseServerUrl(settings.serverBaseUrl);
  if (settings.probeHost) target.host = *settings.probeHost;
  if (settings.probePort) target.port = *settings.probePort;
  return target;
}

}  // namespace tr::shell
