// The HTTP front on raw sockets: pipelining, bodies on any method, header limits and the
// connection cap, each answered with the refusal envelope.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tr::gameserver
