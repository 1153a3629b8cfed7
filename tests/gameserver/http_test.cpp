// The HTTP front on raw sockets: pipelining, bodies on any method, header limits and the
// connection cap, each answered with the refusal envelope.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <thread>

#include "gameserver/clock.hpp"
#include "gameserver/metrics.hpp"
#include "gameserver/server_instance.hpp"
#include "gameserver/store.hpp"
#include "test_support.hpp"

namespace tr::gameserver {
namespace {

constexpr std::int64_t kNoon = 1784116800;
constexpr std::int64_t kDay = 1784073600;

struct RawAnswer {
  int status = 0;
  testing::Answer answer;
  bool closes = false;
};

// Splits what came back on one connection into its answers, by their Content-Length.
std::vector<RawAnswer> answersIn(const std::string& raw) {
  std::vector<RawAnswer> out;
  std::size_t at = 0;
  while (at < raw.size()) {
    const auto headEnd = raw.find("\r\n\r\n", at);
    if (raw.compare(at, 9, "HTTP/1.1 ") != 0 || headEnd == std::string::npos) break;
    const std::string head = raw.substr(at, headEnd - at);
    const auto lengthAt = head.find("Content-Length: ");
    if (lengthAt == std::string::npos) break;
    const std::size_t length = std::stoul(head.substr(lengthAt + 16));
    RawAnswer a;
    a.status = std::stoi(head.substr(9, 3));
    a.closes = head.find("Connection: close") != std::string::npos;
    a.answer = testing::unpack(a.status, raw.substr(headEnd + 4, length));
    out.push_back(a);
    at = headEnd + 4 + length;
  }
  return out;
}

// A connection kept open across several exchanges, each write sent as its own segment.
class KeptConnection {
 public:
  explicit KeptConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    timeval limit{10, 0};  // only so a broken server fails the test rather than hanging it
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~KeptConnection() { close(fd_); }
  KeptConnection(const KeptConnection&) = delete;
  KeptConnection& operator=(const KeptConnection&) = delete;

  bool connected() const { return connected_; }
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Reads until one whole answer is in (or the server closes).
  std::optional<RawAnswer> answer() {
    char buffer[4096];
    while (true) {
      auto answers = answersIn(received_);
      if (!answers.empty()) {
        received_.clear();
        return answers.front();
      }
      const ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
      if (n <= 0) return std::nullopt;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // The server has closed its side (an end of stream is waiting), without blocking.
  bool closedByServer() {
    char byte;
    return recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string received_;
};

class HttpFrontTest : public ::testing::Test {
 protected:
  void start(int maxConnections = 50000, const std::function<void(ServerSettings&)>& adjust = {}) {
    ServerSettings settings = defaultSettings();
    settings.databaseUrl = "sqlite:" + (dir_.path() / "front.db").string();
    settings.port = 0;
    settings.bankPath = testing::fixtureBankPath();
    settings.countriesPath = testing::fixtureCountriesPath();
    settings.clock = clock_;
    settings.locator = std::make_shared<testing::TableLocator>(std::map<std::string, std::string>{});
    settings.threads = 2;
    settings.workers = 2;
    settings.maxConnections = maxConnections;
    if (adjust) adjust(settings);
    server_ = std::make_unique<ServerInstance>(settings);
    serving_ = std::thread([this] { server_->serve(); });
    server_->waitUntilServing();
  }
  void stop() {
    if (!server_) return;
    server_->stop();
    serving_.join();
    server_.reset();
  }
  void TearDown() override { stop(); }
  // Waits for the server to see the given number of open connections (it accepts asynchronously).
  bool openBecomes(int n) {
    for (int i = 0; i < 2000000 && server_->openConnections() != n; ++i) std::this_thread::yield();
    return server_->openConnections() == n;
  }
  std::string exchange(const std::string& request) { return testing::rawExchange(server_->port(), request); }

  testing::TempDir dir_;
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(kNoon);
  std::unique_ptr<ServerInstance> server_;
  std::thread serving_;
};

TEST_F(HttpFrontTest, PipelinedRequestsAreAnsweredInOrderAndNoBodyBecomesARequest) {
  start();
  // A GET whose body is a whole request: the body is read and dropped, never run.
  const std::string hidden =
      "GET /zq_get_current.php?DEVICEID=smuggled&CURRENTID=%2D1 HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string raw =
      exchange("GET /zq_check_current.php?DEVICEID=a&CURRENTID=%2D1 HTTP/1.1\r\nHost: x\r\nContent-Length: " +
               std::to_string(hidden.size()) + "\r\n\r\n" + hidden +
               "POST /zq_get_current.php?DEVICEID=dev1&CURRENTID=%2D1 HTTP/1.1\r\nHost: x\r\n"
               "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
               "GET /zq_check_current.php?DEVICEID=a&CURRENTID=" +
               std::to_string(kDay) + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const auto answers = answersIn(raw);
  ASSERT_EQ(answers.size(), 3u) << raw;
  EXPECT_EQ(answers[0].answer.body, nlohmann::json({{"status", 1}}));
  EXPECT_EQ(answers[1].answer.body["id"], kDay);
  EXPECT_TRUE(answers[1].answer.body.contains("anagram"));
  EXPECT_EQ(answers[2].answer.body, nlohmann::json({{"status", 2}}));
  EXPECT_FALSE(answers[1].closes);
  EXPECT_TRUE(answers[2].closes);
  stop();
  auto store = openStore("sqlite:" + (dir_.path() / "front.db").string());
  EXPECT_TRUE(store->startedAt(kDay, "dev1").has_value());
  EXPECT_FALSE(store->startedAt(kDay, "smuggled").has_value());
}

TEST_F(HttpFrontTest, OversizedOrUnusualRequestsAreRefusedAtOnceWithOneMessageEach) {
  start();
  const std::string get = "GET /zq_check_current.php?DEVICEID=a&CURRENTID=%2D1";
  std::string manyFields;
  for (int i = 0; i < 65; ++i) manyFields += "X-" + std::to_string(i) + ": y\r\n";
  struct Case {
    std::string name, request;
    int status;
    std::string reason;
  };
  const Case cases[] = {
      {"long target", get + "&X=" + std::string(3000, 'x') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414,
       "REQUEST TOO LONG"},
      {"request line over the header limit", get + "&X=" + std::string(9000, 'x') + " HTTP/1.1\r\n\r\n", 414,
       "REQUEST TOO LONG"},
      {"65 header lines", get + " HTTP/1.1\r\nHost: x\r\n" + manyFields + "\r\n", 431, "HEADERS TOO LARGE"},
      {"one huge header", get + " HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9000, 'b') + "\r\n\r\n", 431,
       "HEADERS TOO LARGE"},
      {"PUT without a body", "PUT /zq_check_current.php?DEVICEID=a HTTP/1.1\r\nHost: x\r\n\r\n", 405,
       "METHOD NOT ALLOWED"},
      {"body over the limit",
       get + " HTTP/1.1\r\nHost: x\r\nContent-Length: 10000\r\n\r\n" + std::string(10000, 'x'), 413,
       "REQUEST TOO LARGE"},
      {"chunked body over the limit",
       get + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2710\r\n" + std::string(10000, 'x') +
           "\r\n0\r\n\r\n",
       413, "REQUEST TOO LARGE"},
      {"not HTTP", "HELLO THERE\r\n\r\n", 400, "BAD REQUEST"},
      {"two lengths", get + " HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400,
       "BAD REQUEST"},
  };
  for (const auto& c : cases) {
    const auto answers = answersIn(exchange(c.request));
    ASSERT_EQ(answers.size(), 1u) << c.name;
    EXPECT_EQ(answers[0].status, c.status) << c.name;
    EXPECT_EQ(answers[0].answer.head, "ERROR") << c.name;
    EXPECT_EQ(answers[0].answer.body["error"], c.reason) << c.name;
    EXPECT_TRUE(answers[0].closes) << c.name;
  }
  // Within the limits all is well: 64 header lines and a body of 4096 bytes.
  std::string fields;
  for (int i = 0; i < 63; ++i) fields += "X-" + std::to_string(i) + ": y\r\n";
  const auto fine = answersIn(exchange("POST /zq_check_current.php?DEVICEID=a&CURRENTID=%2D1 HTTP/1.1\r\n" +
                                       fields + "Content-Length: 4096\r\n\r\n" + std::string(4096, 'x')));
  ASSERT_EQ(fine.size(), 1u);
  EXPECT_TRUE(fine[0].answer.ok());
}

TEST_F(HttpFrontTest, BeyondTheConnectionCapNewcomersAreToldTheServerIsBusy) {
  start(2);
  // The process's figures, which other tests' servers also moved: compared by difference.
  const Gauge& openGauge = metrics().gauge("tessarune_open_connections");
  const Counter& refusedCounter = metrics().counter("tessarune_connections_refused_total");
  const double openBefore = openGauge.value(), refusedBefore = refusedCounter.value();
  auto first = std::make_unique<testing::IdleConnection>(server_->port());
  testing::IdleConnection second(server_->port());
  ASSERT_TRUE(first->connected() && second.connected());
  ASSERT_TRUE(openBecomes(2));
  EXPECT_EQ(openGauge.value(), openBefore + 2);
  const auto refused = answersIn(exchange(""));
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].status, 503);
  EXPECT_EQ(refused[0].answer.body["error"], "SERVER BUSY, TRY AGAIN");
  EXPECT_EQ(server_->openConnections(), 2);
  EXPECT_EQ(refusedCounter.value(), refusedBefore + 1);
  EXPECT_EQ(openGauge.value(), openBefore + 2);

  first.reset();
  ASSERT_TRUE(openBecomes(1));
  EXPECT_EQ(openGauge.value(), openBefore + 1);
  const auto served = answersIn(
      exchange("GET /zq_check_current.php?DEVICEID=a&CURRENTID=%2D1 HTTP/1.1\r\nConnection: close\r\n\r\n"));
  ASSERT_EQ(served.size(), 1u);
  EXPECT_TRUE(served[0].answer.ok());
}

TEST_F(HttpFrontTest, EachAddressHasItsOwnBucketsForNewDevicesAndWrites) {
  start(50000, [](ServerSettings& s) {
    s.trustForwardedFor = true;
    s.newDevicesPerMinute = 3;
    s.writesPerMinute = 4;
  });
  const Counter& newDeviceLimited =
      metrics().counter("tessarune_rate_limited_total", {{"limit", "new_devices"}});
  const Counter& writeLimited = metrics().counter("tessarune_rate_limited_total", {{"limit", "writes"}});
  const double newDeviceBefore = newDeviceLimited.value(), writeBefore = writeLimited.value();
  testing::Client client(server_->port());
  auto download = [&](const std::string& device, const std::string& from) {
    return client.call("zq_get_current", "DEVICEID=" + device + "&CURRENTID=%2D1", from);
  };
  const std::string a = "203.0.113.1", b = "203.0.113.2";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(download("a" + std::to_string(i), a).ok()) << i;
  const auto refused = download("a3", a);
  EXPECT_EQ(refused.httpStatus, 429);
  EXPECT_EQ(refused.head, "ERROR");
  EXPECT_EQ(refused.body["error"], "TOO MANY REQUESTS");
  const auto again = download("a0", a);  // a device that already started is not new
  ASSERT_TRUE(again.ok());
  const std::string word = again.body["s1"];
  EXPECT_TRUE(download("b0", b).ok());  // another address has its own bucket
  clock_->advance(20);                  // 3 a minute: one more after 20 s
  EXPECT_TRUE(download("a3", a).ok());
  EXPECT_EQ(download("a4", a).httpStatus, 429);

  // Writes, 4 a minute: a's starts left a third of a token over, and 20 s earned 1.33: one
  // completion, then 429 until 12 s more earn the next.
  auto complete = [&](const std::string& device) {
    return client.call(
        "zq_get_results",
        "DEVICEID=" + device + "&CURRENTID=" + std::to_string(kDay) + "&SOLUTION=" + word + "&VERSION=2", a);
  };
  ASSERT_TRUE(complete("a0").ok());
  EXPECT_EQ(complete("a1").httpStatus, 429);
  EXPECT_EQ(client.call("zq_add_pushID", "DEVICEID=a1&PID=p&PLATFORM=Android&TZ=0&MINUTES=1", a).httpStatus,
            429);
  EXPECT_EQ(newDeviceLimited.value(), newDeviceBefore + 2);  // a3 and a4
  EXPECT_EQ(writeLimited.value(), writeBefore + 2);          // a1's completion and its registration
  clock_->advance(12);
  const auto counted = complete("a1");
  ASSERT_TRUE(counted.ok()) << counted.text;
  EXPECT_EQ(counted.body["completed"], 2);
}

TEST_F(HttpFrontTest, AChunkedTrailerArrivingAByteAtATimeIsAnsweredAndTheServerLives) {
  start();
  const std::string head =
      "POST /zq_check_current.php?DEVICEID=a&CURRENTID=%2D1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
      "chunked\r\n\r\n";
  struct Case {
    std::string body, trickled;
    int status;
  };
  const Case cases[] = {
      {"", "0\r\n\r\n", 200},
      {"5\r\nhello\r\n0\r\n", "X-Trailer: yes\r\n\r\n", 200},
      {"0\r\n", "X-Trailer: yes\r\n\r\n", 200},
      {"0\r\n", "no colon\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    KeptConnection connection(server_->port());
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send(head + c.body));
    for (char byte : c.trickled) ASSERT_TRUE(connection.send(std::string(1, byte)));
    const auto answer = connection.answer();
    ASSERT_TRUE(answer) << "no answer to " << c.body << c.trickled;
    EXPECT_EQ(answer->status, c.status) << c.body << c.trickled;
    if (c.status == 200) {
      EXPECT_EQ(answer->answer.body, nlohmann::json({{"status", 1}}));
    }
  }
  const auto after =
      answersIn(exchange("GET /zq_check_current.php?DEVICEID=a&CURRENTID=%2D1 HTTP/1.1\r\n\r\n"));
  ASSERT_EQ(after.size(), 1u);
  EXPECT_TRUE(after[0].answer.ok());
}

TEST_F(HttpFrontTest, ATransferEncodingNotEndingInChunkedIsRefusedAndNothingAfterItRuns) {
  start();
  const std::string hidden =
      "GET /zq_get_current.php?DEVICEID=smuggled&CURRENTID=%2D1 HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string fields[] = {
      "Transfer-Encoding: xchunked\r\n",
      "Transfer-Encoding: identity\r\n",
      "Transfer-Encoding: gzip\r\n",
      "Transfer-Encoding: chunked, gzip\r\n",
      "Transfer-Encoding: gzip\r\nContent-Length: 0\r\n",
      "Content-Length: 0\r\nTransfer-Encoding: identity\r\n",
  };
  for (const auto& f : fields) {
    const auto answers =
        answersIn(exchange("POST /zq_check_current.php?DEVICEID=a&CURRENTID=%2D1 HTTP/1.1\r\n"
                           "Host: x\r\n" +
                           f + "\r\n" + hidden));
    ASSERT_EQ(answers.size(), 1u) << f;
    EXPECT_EQ(answers[0].status, 400) << f;
    EXPECT_EQ(answers[0].answer.body["error"], "BAD REQUEST") << f;
    EXPECT_TRUE(answers[0].closes) << f;
  }
  const auto old =
      answersIn(exchange("POST /zq_check_current.php?DEVICEID=a HTTP/1.0\r\n"
                         "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
                         hidden));
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0].status, 400);
  stop();
  auto store = openStore("sqlite:" + (dir_.path() / "front.db").string());
  EXPECT_FALSE(store->startedAt(kDay, "smuggled").has_value());
}

TEST_F(HttpFrontTest, OneAddressCannotTakeEveryConnection) {
  start(50000, [](ServerSettings& s) { s.maxConnectionsPerAddress = 2; });
  const Counter& refused = metrics().counter("tessarune_requests_refused_total", {{"status", "429"}});
  const double before = refused.value();
  auto first = std::make_unique<testing::IdleConnection>(server_->port());
  testing::IdleConnection second(server_->port());
  ASSERT_TRUE(openBecomes(2));
  const auto third = answersIn(exchange(""));
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].status, 429);
  EXPECT_EQ(third[0].answer.body["error"], "TOO MANY CONNECTIONS");
  EXPECT_EQ(refused.value(), before + 1);
  EXPECT_EQ(server_->openConnections(), 2);
  first.reset();
  ASSERT_TRUE(openBecomes(1));
  const auto served =
      answersIn(exchange("GET /zq_check_current.php?DEVICEID=a&CURRENTID=%2D1 HTTP/1.1\r\n\r\n"));
  ASSERT_EQ(served.size(), 1u);
  EXPECT_TRUE(served[0].answer.ok());
}

TEST_F(HttpFrontTest, BehindATrustedProxyConnectionsCountAgainstTheForwardedAddress) {
  start(50000, [](ServerSettings& s) {
    s.maxConnectionsPerAddress = 1;
    s.trustForwardedFor = true;
  });
  auto request = [](const std::string& from) {
    return "GET /zq_check_current.php?DEVICEID=a&CURRENTID=%2D1 HTTP/1.1\r\nX-Forwarded-For: " + from +
           "\r\n\r\n";
  };
  // The proxy's own connections all come from loopback: not counted as one address.
  KeptConnection a1(server_->port()), a2(server_->port()), b(server_->port());
  ASSERT_TRUE(a1.connected() && a2.connected() && b.connected());
  ASSERT_TRUE(a1.send(request("203.0.113.1")));
  auto answer = a1.answer();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->answer.ok());
  ASSERT_TRUE(a2.send(request("198.51.100.7, 203.0.113.1")));
  answer = a2.answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 429);
  EXPECT_EQ(answer->answer.body["error"], "TOO MANY CONNECTIONS");
  EXPECT_TRUE(answer->closes);
  ASSERT_TRUE(b.send(request("203.0.113.2")));
  answer = b.answer();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->answer.ok());
  // A kept proxy connection that now carries another client's requests moves to that address.
  ASSERT_TRUE(a1.send(request("203.0.113.3")));
  answer = a1.answer();
  ASSERT_TRUE(answer && answer->answer.ok());
  KeptConnection a3(server_->port());
  ASSERT_TRUE(a3.send(request("203.0.113.1")));
  answer = a3.answer();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->answer.ok());
}

TEST_F(HttpFrontTest, RequestsThatNeedTheDatabaseTakeFromAPerAddressBucket) {
  start(50000, [](ServerSettings& s) {
    s.trustForwardedFor = true;
    s.readsPerMinute = 3;
  });
  const Counter& limited = metrics().counter("tessarune_rate_limited_total", {{"limit", "reads"}});
  const double before = limited.value();
  testing::Client client(server_->port());
  const std::string a = "203.0.113.1", b = "203.0.113.2";
  auto yesterday = [&](const std::string& from) {
    return client.call("zq_get_yesterday", "DEVICEID=d", from);
  };
  for (int i = 0; i < 3; ++i) EXPECT_NE(yesterday(a).httpStatus, 429) << i;
  const auto refused = yesterday(a);
  EXPECT_EQ(refused.httpStatus, 429);
  EXPECT_EQ(refused.body["error"], "TOO MANY REQUESTS");
  EXPECT_EQ(limited.value(), before + 1);
  // Answers made from memory take nothing; another address has its own bucket.
  EXPECT_TRUE(client.call("zq_check_current", "DEVICEID=d&CURRENTID=%2D1", a).ok());
  EXPECT_NE(yesterday(b).httpStatus, 429);
  clock_->advance(20);  // 3 a minute: one more after 20 s
  EXPECT_NE(yesterday(a).httpStatus, 429);
  EXPECT_EQ(yesterday(a).httpStatus, 429);
}

TEST_F(HttpFrontTest, ASlowClientOnTheMetricsAddressHoldsUpNoScrape) {
  start(50000, [](ServerSettings& s) { s.metricsPort = 0; });
  const int port = server_->metricsPort();
  ASSERT_GT(port, 0);
  // Two clients that started a request and send nothing more.
  KeptConnection slow(port), slower(port);
  ASSERT_TRUE(slow.connected() && slower.connected());
  ASSERT_TRUE(slow.send("GET /met"));
  ASSERT_TRUE(slower.send("G"));
  for (int i = 0; i < 3; ++i) {
    const std::string scrape = testing::rawExchange(port, "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(scrape.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << i;
    EXPECT_NE(scrape.find("tessarune_open_connections"), std::string::npos) << i;
  }
  // Answered while the slow ones are still waiting, not after they were cut off.
  EXPECT_FALSE(slow.closedByServer());
  EXPECT_FALSE(slower.closedByServer());
}

TEST(HttpSettingsTest, ThePerAddressLimitsAreSettings) {
  const auto defaults = parseCommandLine({"serve", "--db", "sqlite:/tmp/x.db"});
  EXPECT_EQ(defaults.settings.readsPerMinute, 2400);
  EXPECT_EQ(defaults.settings.maxConnectionsPerAddress, 1000);
  const auto set = parseCommandLine(
      {"serve", "--db", "sqlite:/tmp/x.db", "--read-rate", "0", "--max-connections-per-address", "16"});
  ASSERT_EQ(set.action, CommandLine::Action::kServe) << set.error;
  EXPECT_EQ(set.settings.readsPerMinute, 0);
  EXPECT_EQ(set.settings.maxConnectionsPerAddress, 16);
  for (const auto& bad : {std::vector<std::string>{"--read-rate", "-1"},
                          {"--read-rate", "x"},
                          {"--max-connections-per-address", "-3"},
                          {"--max-connections-per-address", "2000000"}}) {
    std::vector<std::string> args{"serve", "--db", "sqlite:/tmp/x.db"};
    args.insert(args.end(), bad.begin(), bad.end());
    EXPECT_EQ(parseCommandLine(args).action, CommandLine::Action::kError) << bad[0] << " " << bad[1];
  }
}

}  // namespace
}  // namespace tr::gameserver
