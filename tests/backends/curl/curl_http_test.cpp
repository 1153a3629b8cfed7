// The libcurl client against a real server on 127.0.0.1. Polls wait a millisecond between them:
// this is real network I/O, not a timer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "local_server.hpp"
#include "platform/http.hpp"

namespace tr::platform {
namespace {

using tr::testing::LocalServer;

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    local.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hi there", "text/plain");
    });
    local.server.Post("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    local.server.Post(R"(/zq_.*\.php)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(seenMutex);
      seenTarget = req.target;
      seenBody = req.body;
      seenLength = req.get_header_value("Content-Length");
      res.set_content("OK###{}###OK", "text/plain");
    });
    local.server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      local.holdUntilReleased();
      res.set_content("late", "text/plain");
    });
    local.start();
  }

  // Polls until `done` holds; the number of polls it took, or nullopt after `maxPolls`.
  std::optional<int> pollUntil(const std::function<bool()>& done, int maxPolls = 800) {
    for (int i = 1; i <= maxPolls; ++i) {
      http->poll();
      if (done()) return i;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
  }

  // One request polled to its end.
  HttpResult fetch(const std::string& method, const std::string& url, double timeoutMs = 2000) {
    std::optional<HttpResult> result;
    http->request(method, url, timeoutMs, [&](const HttpResult& r) { result = r; });
    EXPECT_TRUE(pollUntil([&] { return result.has_value(); })) << method << " " << url;
    return result.value_or(HttpResult{});
  }

  LocalServer local;  // declared first: the client goes before the server stops
  std::unique_ptr<Http> http = makeHttp();
  std::mutex seenMutex;
  std::string seenTarget, seenBody, seenLength;
};

TEST_F(HttpTest, AnyAnswerIsAResponseWhateverItsStatus) {
  struct Case {
    std::string method, target;
    long status;
    std::string body;
  };
  for (const Case& c : {Case{"GET", "/hello", 200, "hi there"}, Case{"POST", "/missing", 404, "not here"}}) {
    const HttpResult r = fetch(c.method, local.url(c.target));
    EXPECT_FALSE(r.isError) << c.target << ": " << r.errorText;
    EXPECT_EQ(r.status, c.status) << c.target;
    EXPECT_EQ(r.response, c.body) << c.target;
  }
  EXPECT_EQ(http->inFlight(), 0u);
}

TEST_F(HttpTest, PostCarriesEverythingInTheQueryStringAndAnEmptyBody) {
  const std::string target = "/zq_get_current.php?DEVICEID=ab-12&CURRENTID=%2D1&PLATFORM=iPhone+OS&X=%0D%0A";
  const HttpResult r = fetch("POST", local.url(target));
  ASSERT_FALSE(r.isError) << r.errorText;
  EXPECT_EQ(r.response, "OK###{}###OK");
  std::lock_guard lock(seenMutex);
  EXPECT_EQ(seenTarget, target);
  EXPECT_EQ(seenBody, "");
  EXPECT_EQ(seenLength, "0");
}

TEST_F(HttpTest, RefusedConnectionIsAnErrorLongBeforeTheTimeOut) {
  const int port = tr::testing::closedPort();
  ASSERT_GT(port, 0);
  std::optional<HttpResult> result;
  http->request("POST", "http://127.0.0.1:" + std::to_string(port) + "/x.php", 10000,
                [&](const HttpResult& r) { result = r; });
  const auto polls = pollUntil([&] { return result.has_value(); }, 200);
  ASSERT_TRUE(polls.has_value());
  EXPECT_TRUE(result->isError);
  EXPECT_NE(result->errorText.find("onnect"), std::string::npos) << result->errorText;
  EXPECT_EQ(http->inFlight(), 0u);
}

TEST_F(HttpTest, SlowAnswerTimesOutAtItsLimit) {
  const auto started = std::chrono::steady_clock::now();
  const HttpResult r = fetch("GET", local.url("/slow"), 150);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(r.isError);
  EXPECT_NE(r.errorText.find("imeout"), std::string::npos) << r.errorText;
  EXPECT_GE(elapsed, std::chrono::milliseconds(140));  // not before its limit
}

TEST_F(HttpTest, UnusableRequestsAreErrorsDeliveredByPoll) {
  struct Case {
    std::string method, url;
  };
  const std::vector<Case> cases = {
      {"POST", "not a url"},         {"POST", "http://"},
      {"GET", "file:///etc/passwd"},  // only the web is allowed
      {"GET", "ftp://127.0.0.1/x"},  {"PUT", local.url("/hello")},
  };
  for (const Case& c : cases) {
    std::optional<HttpResult> result;
    http->request(c.method, c.url, 2000, [&](const HttpResult& r) { result = r; });
    EXPECT_FALSE(result.has_value()) << "called back from inside request(): " << c.url;
    ASSERT_TRUE(pollUntil([&] { return result.has_value(); })) << c.url;
    EXPECT_TRUE(result->isError) << c.method << " " << c.url;
    EXPECT_FALSE(result->errorText.empty()) << c.url;
    EXPECT_EQ(result->response, "") << c.url;
  }
}

TEST_F(HttpTest, CancelledRequestNeverCallsBack) {
  bool cancelledCalled = false;
  std::optional<HttpResult> other;
  const RequestId id =
      http->request("GET", local.url("/hello"), 2000, [&](const HttpResult&) { cancelledCalled = true; });
  http->request("GET", local.url("/hello"), 2000, [&](const HttpResult& r) { other = r; });
  http->cancel(id);
  http->cancel(id);      // twice: harmless
  http->cancel(999999);  // unknown: harmless
  EXPECT_EQ(http->inFlight(), 1u);
  ASSERT_TRUE(pollUntil([&] { return other.has_value(); }));
  for (int i = 0; i < 20; ++i) http->poll();
  EXPECT_FALSE(cancelledCalled);
  EXPECT_EQ(http->inFlight(), 0u);
}

TEST_F(HttpTest, CallbacksMayStartAndCancelOtherRequests) {
  bool heldCalled = false;
  std::optional<HttpResult> followUp;
  const RequestId held =
      http->request("GET", local.url("/slow"), 2000, [&](const HttpResult&) { heldCalled = true; });
  http->request("GET", local.url("/hello"), 2000, [&](const HttpResult&) {
    http->cancel(held);
    http->request("POST", local.url("/missing"), 2000, [&](const HttpResult& r) { followUp = r; });
  });
  ASSERT_TRUE(pollUntil([&] { return followUp.has_value(); }));
  EXPECT_EQ(followUp->status, 404);
  EXPECT_FALSE(heldCalled);
  EXPECT_EQ(http->inFlight(), 0u);
}

TEST_F(HttpTest, CallbackMayCancelARequestThatFinishedInTheSamePoll) {
  // Two requests that fail at once finish together; the first one's callback cancels the second.
  bool secondCalled = false;
  int firstCalls = 0;
  RequestId second = 0;
  http->request("GET", "ftp://127.0.0.1/a", 2000, [&](const HttpResult&) {
    ++firstCalls;
    http->cancel(second);
  });
  second = http->request("GET", "ftp://127.0.0.1/b", 2000, [&](const HttpResult&) { secondCalled = true; });
  ASSERT_TRUE(pollUntil([&] { return firstCalls > 0; }));
  for (int i = 0; i < 5; ++i) http->poll();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_FALSE(secondCalled);
  EXPECT_EQ(http->inFlight(), 0u);
}

TEST_F(HttpTest, TraceHooksSeeTheSendAndTheDeliveredResult) {
  std::vector<std::string> trace;
  http->onSend = [&](RequestId id, const std::string& method, const std::string& url) {
    trace.push_back("send " + std::to_string(id) + " " + method + " " + url);
  };
  http->onDone = [&](RequestId id, const HttpResult& r) {
    trace.push_back("done " + std::to_string(id) + " " + std::to_string(r.status) + " " + r.response);
  };
  std::optional<HttpResult> result;
  const RequestId id = http->request("GET", local.url("/hello"), 2000, [&](const HttpResult& r) {
    trace.push_back("callback");
    result = r;
  });
  ASSERT_TRUE(pollUntil([&] { return result.has_value(); }));
  const std::string n = std::to_string(id);
  EXPECT_EQ(trace, (std::vector<std::string>{"send " + n + " GET " + local.url("/hello"),
                                             "done " + n + " 200 hi there", "callback"}));
}

TEST_F(HttpTest, DestroyingTheClientDropsWhatIsInFlight) {
  bool called = false;
  http->request("GET", local.url("/slow"), 2000, [&](const HttpResult&) { called = true; });
  for (int i = 0; i < 5; ++i) http->poll();
  http.reset();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tr::platform
