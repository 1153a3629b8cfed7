#include "shell/network.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/clock.hpp"
#include "platform/http.hpp"
#include "platform/request_handle.hpp"
#include "platform/timers.hpp"
#include "shell/dbug.hpp"
#include "support/loopback_ports.hpp"

namespace tr::shell {
namespace {

using testing::BlackHole;
using testing::Listener;
using testing::Targets;

struct Log {
  Dbug dbug;
  std::vector<std::string> lines;
  Log() {
    dbug.test = true;
    dbug.sink = [this](const std::string& l) { lines.push_back(l); };
  }
};

TEST(IsNetwork, TrueWhenTheTargetAccepts) {
  Listener server;
  ASSERT_GT(server.port(), 0);
  Log log;
  EXPECT_TRUE(isNetwork("127.0.0.1", server.port(), log.dbug));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0, TCP: Internet access is available"}));
}

TEST(IsNetwork, FalseWhenRefused) {
  Listener gone;
  const int port = gone.port();
  gone.release();
  Log log;
  EXPECT_FALSE(isNetwork("127.0.0.1", port, log.dbug));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0, TCP: Internet access is not available"}));
}

TEST(IsNetwork, FalseForAnUnresolvableHost) {
  Log log;
  EXPECT_FALSE(isNetwork("no-such-host.invalid", 80, log.dbug));
}

// Polls until the HTTP client has delivered every probe in flight (real waiting: the network's).
void settle(platform::Http& http, platform::Timers& timers) {
  for (int i = 0; i < 5'000 && http.inFlight() > 0; ++i) {
    http.poll();
    timers.runDue();
    if (http.inFlight() > 0) ::usleep(1'000);
  }
  timers.runDue();
}

// The resume poll's probe: polling never waits for it, a second probe never starts while one
// runs, the answer is handed over (and logged) once, and the next poll starts the next probe.
TEST(PolledProbe, AnswersOnThePollOneProbeAtATime) {
  Targets targets;
  struct Case {
    const char* what;
    int port;
    bool reachable;
  };
  const Case cases[] = {{"accepting", targets.accepting.port(), true},
                        {"refused", targets.refusedPort, false},
                        {"silently dropped", targets.silent.port(), false}};
  auto clock = platform::Clock::makeVirtual(0);
  platform::Timers timers(clock);
  auto http = platform::makeHttp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    PolledProbe probe(*http, timers, "127.0.0.1", c.port, log.dbug, 500);
    EXPECT_EQ(probe.poll(), std::nullopt);  // started: no answer inside the call
    EXPECT_TRUE(probe.running());
    EXPECT_EQ(probe.poll(), std::nullopt);  // still out: nothing more started
    EXPECT_EQ(probe.started(), 1);
    settle(*http, timers);
    EXPECT_EQ(probe.poll(), c.reachable);
    EXPECT_FALSE(probe.running());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], c.reachable ? "0, TCP: Internet access is available"
                                        : "0, TCP: Internet access is not available");
    EXPECT_EQ(probe.poll(), std::nullopt);  // the next poll starts the next probe
    EXPECT_EQ(probe.started(), 2);
    settle(*http, timers);
  }
  // Dropped while its probe hangs on a silent host: the connection is called off with it.
  Log log;
  {
    PolledProbe probe(*http, timers, "127.0.0.1", targets.silent.port(), log.dbug, 500);
    EXPECT_EQ(probe.poll(), std::nullopt);
    EXPECT_EQ(http->inFlight(), 1u);
  }
  EXPECT_EQ(http->inFlight(), 0u);
  EXPECT_TRUE(log.lines.empty());
}

TEST(GetPlatform, AndroidIsGoogleEverythingElseApple) {
  EXPECT_EQ(getPlatform("Android"), "google");
  EXPECT_EQ(getPlatform("iPhone OS"), "apple");
  EXPECT_EQ(getPlatform("Linux"), "apple");
  EXPECT_EQ(getPlatform("android"), "apple");
}

// The probe as a step of a request chain: the call returns at once, the answer comes from a poll
// of the HTTP client on this thread, and a host that could change what the URL means is refused
// without a connection.
TEST(ProbeNetwork, AnswersFromThePollLikeARequest) {
  Targets targets;
  const int refusedPort = targets.refusedPort;
  Listener& accepting = targets.accepting;
  BlackHole& silent = targets.silent;
  struct Case {
    const char* what;
    std::string host;
    int port;
    bool reachable;
    bool opens;  // a connection is attempted
  };
  const Case cases[] = {{"accepting", "127.0.0.1", accepting.port(), true, true},
                        {"refused", "127.0.0.1", refusedPort, false, true},
                        {"silently dropped", "127.0.0.1", silent.port(), false, true},
                        {"a host with a path in it", "127.0.0.1/x?", accepting.port(), false, false},
                        {"a user part", "evil@127.0.0.1", accepting.port(), false, false},
                        {"no port", "127.0.0.1", 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    auto clock = platform::Clock::makeVirtual(0);
    platform::Timers timers(clock);
    auto http = platform::makeHttp();
    auto work = std::make_shared<platform::PendingWork>(*http, timers);
    std::optional<bool> answer;
    probeNetwork(
        *work, c.host, c.port, log.dbug, [&](bool reachable) { answer = reachable; }, 500);
    EXPECT_EQ(answer, std::nullopt);  // never from inside the call
    EXPECT_EQ(http->inFlight(), c.opens ? 1u : 0u);
    settle(*http, timers);
    EXPECT_EQ(answer, c.reachable);
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

}  // namespace
}  // namespace tr::shell
