#include "shell/push_record.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <thread>
#include <vector>

#include "runtime_world.hpp"
#include "shell/constants.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"
#include "shell/settings.hpp"
#include "shell/startup.hpp"

namespace tr::shell {
namespace {

// A stand-in for the push service's web API on 127.0.0.1.
class PushService {
 public:
  explicit PushService(std::string body) : body_(std::move(body)) {
    server_.Get(R"(/api/v1/players/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      ids_.push_back(req.matches[1]);
      res.set_header("Connection", "close");  // no idle connection to hold up stop()
      res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PushService() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::vector<std::string>& ids() const { return ids_; }

 private:
  httplib::Server server_;
  std::string body_;
  std::vector<std::string> ids_;
  int port_ = 0;
  std::thread thread_;
};

class PushRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt = testing::makeHeadlessRuntime(dir.str(), dir.str());
    ASSERT_TRUE(rt);
    dbug.test = true;
    dbug.sink = [this](const std::string& l) { lines.push_back(l); };
    rt->http().onSend = [this](platform::RequestId, const std::string& m, const std::string& url) {
      urls.push_back(m + " " + url);
    };
  }

  testing::TempDir dir;
  std::unique_ptr<platform::Runtime> rt;
  Globals globals;
  Dbug dbug;
  std::vector<std::string> lines, urls;
};

// The id is one path segment: nothing in it may change the path, and a blank is "%20" there.
TEST(PushRecordUrl, EncodesTheIdAsAPathSegment) {
  struct Case {
    std::string base, id, url;
  };
  const Case cases[] = {
      {"https://push.example/", "abc123", "https://push.example/api/v1/players/abc123"},
      {"https://push.example", "a/b?c#d&e", "https://push.example/api/v1/players/a%2Fb%3Fc%23d%26e"},
      {"https://push.example", "a b+c", "https://push.example/api/v1/players/a%20b%2Bc"},
      {"https://push.example", "..", "https://push.example/api/v1/players/%2E%2E"},  // no dot segment
      {"https://push.example", "5f0c-3c7e_x~", "https://push.example/api/v1/players/5f0c-3c7e_x~"},
      {"https://push.example", "a\nb%", "https://push.example/api/v1/players/a%0Ab%25"},
  };
  for (const Case& c : cases) EXPECT_EQ(pushRecordUrl(c.base, c.id), c.url) << c.id;
}

TEST_F(PushRecordTest, RecordArrives) {
  PushService service("  {\"invalid_identifier\": true, \"id\": \"x\"}\n");
  requestPushPlayerRecord(rt->http(), service.base(), "a/b?c#d", globals, dbug);
  ASSERT_TRUE(testing::settle(*rt));
  ASSERT_TRUE(globals.pushPlayerRecord);
  EXPECT_EQ((*globals.pushPlayerRecord)["invalid_identifier"], true);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], "GET " + service.base() + "/api/v1/players/a%2Fb%3Fc%23d");
  ASSERT_EQ(service.ids().size(), 1u);
  EXPECT_EQ(service.ids()[0], "a/b?c#d");  // the service decodes it back to the same id
}

TEST_F(PushRecordTest, BodyNotJsonIsLogged) {
  PushService service("<html>oops</html>");
  requestPushPlayerRecord(rt->http(), service.base(), "p1", globals, dbug);
  ASSERT_TRUE(testing::settle(*rt));
  EXPECT_FALSE(globals.pushPlayerRecord);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("T: Decode of player record failed at 1: "), std::string::npos) << lines[0];
}

TEST_F(PushRecordTest, NetworkErrorIsLogged) {
  std::string base;
  {
    PushService gone("{}");
    base = gone.base();
  }
  requestPushPlayerRecord(rt->http(), base, "p1", globals, dbug);
  ASSERT_TRUE(testing::settle(*rt));
  EXPECT_FALSE(globals.pushPlayerRecord);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("pushID: Error getting player record for (p1)"), std::string::npos) << lines[0];
}

TEST_F(PushRecordTest, NoServiceConfiguredSendsNothing) {
  requestPushPlayerRecord(rt->http(), "", "p1", globals, dbug);
  EXPECT_TRUE(urls.empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("pushID: Error getting player record for (p1)"), std::string::npos);
}

// Start-up asks for the record only when a pushID is stored.
TEST_F(PushRecordTest, StartUpRequestsTheStoredId) {
  PushService service("{\"invalid_identifier\": false}");
  Settings settings;
  settings.pushApiBaseUrl = service.base();
  Globals fresh;
  openPlayerStores(fresh, *rt, dbug);
  EXPECT_FALSE(fetchPushPlayerRecord(*rt, settings, fresh, dbug));  // nothing stored: nothing asked
  ASSERT_TRUE(testing::settle(*rt));
  EXPECT_TRUE(service.ids().empty());

  std::ofstream(dir.path() / "settings") << "CREATED##1752550200\npushID##dev-77\n";
  Globals g;
  openPlayerStores(g, *rt, dbug);
  EXPECT_FALSE(fetchPushPlayerRecord(*rt, settings, g, dbug));  // the service answers, no stand-in
  ASSERT_TRUE(testing::settle(*rt));
  ASSERT_TRUE(g.pushPlayerRecord);
  EXPECT_EQ((*g.pushPlayerRecord)["invalid_identifier"], false);
  EXPECT_EQ(service.ids(), (std::vector<std::string>{"dev-77"}));
}

// Without a push service base URL or a named answer (the desktop by default) the stand-in answers
// "subscribed", so a stored id does not stand for an error on every launch.
TEST_F(PushRecordTest, StartUpWithoutAServiceGetsTheStandInsRecord) {
  std::ofstream(dir.path() / "settings") << "CREATED##1752550200\npushID##dev 77\n";
  Settings settings;
  settings.test = true;
  std::vector<std::string> log;
  Dbug loud(true, rt->clock());
  loud.sink = [&log](const std::string& l) { log.push_back(l); };
  Globals g;
  openPlayerStores(g, *rt, loud);
  auto standIn = fetchPushPlayerRecord(*rt, settings, g, loud);
  ASSERT_TRUE(standIn);
  rt->advance(1);
  ASSERT_TRUE(g.pushPlayerRecord);
  EXPECT_EQ((*g.pushPlayerRecord)["id"], "dev 77");
  EXPECT_EQ((*g.pushPlayerRecord)["invalid_identifier"], false);
  EXPECT_TRUE(urls.empty());  // nothing went to the network
  for (const std::string& l : log) EXPECT_EQ(l.find("Error getting player record"), std::string::npos) << l;
}

}  // namespace
}  // namespace tr::shell
