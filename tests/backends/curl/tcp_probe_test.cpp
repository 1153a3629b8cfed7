// The blocking network probe against real sockets on this machine.
#include <gtest/gtest.h>

#include <string>

#include "local_server.hpp"
#include "platform/http.hpp"

namespace tr::platform {
namespace {

TEST(TcpProbe, TrueOnlyWhenTheConnectionOpens) {
  tr::testing::LocalServer local;
  local.start();
  const int closed = tr::testing::closedPort();
  struct Case {
    std::string host;
    int port;
    bool expected;
  };
  const Case cases[] = {
      {"127.0.0.1", local.port, true}, {"localhost", local.port, true},  // a name, looked up
      {"127.0.0.1", closed, false},    {"no-such-host.invalid", 80, false}, {"", local.port, false},
      {"127.0.0.1", 0, false},         {"127.0.0.1", 70000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tcpProbe(c.host, c.port, 500), c.expected) << c.host << ":" << c.port;
  }
}

}  // namespace
}  // namespace tr::platform
