// Advert preparation against the desktop's house-advert client on a headless runtime with a
// virtual clock: first show, later shows, the placement by platform, and the error-code table.
#include "scenes/play/interstitial.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "backends/desktop/house_adverts.hpp"
#include "platform/runtime.hpp"
#include "shell/constants.hpp"

namespace tr::testing {
namespace {

using desktop::HouseAdvertOptions;
using Mode = HouseAdvertOptions::Mode;

// Drives advert preparation against a house-advert client and checks which client calls follow,
// and when. AdvertWorld joins a headless runtime, a virtual clock and a client whose calls go to
// trace, stamped with the time, while debug and deviceLog collect the other output. A test calls
// show() or error(), moves the clock with pass() or advance(), then compares the logs. AD_INIT in
// the shared globals carries the state between shows: it turns true once the client has reported
// its initialisation, and from then on a show asks for a load instead of an initialisation.
class AdvertWorld {
 public:
  explicit AdvertWorld(Mode mode = Mode::on, std::string platformName = "iPhone OS", bool test = true,
                       std::vector<std::string> failCodes = {})
      : settings_(makeSettings(test)), constants_(shell::makeConstants(settings_, {})) {
    platform::RuntimeOptions ro;
    ro.clock = platform::Clock::makeVirtual(1'752'550'200);
    ro.device.platformName = std::move(platformName);
    ro.renderEveryFrame = false;
    rt_ = platform::makeHeadlessRuntime(std::move(ro));
    dbug_.test = test;
    dbug_.clock = &rt_->clock();
    // Cuts the line after its first comma and space, so the tests compare the message without what
    // stands before it.
    dbug_.sink = [this](const std::string& line) { debug.push_back(line.substr(line.find(", ") + 2)); };
    // Set here because the tests dereference AD_INIT, even where no report ever comes.
    globals_.AD_INIT = false;
    // The trace callback reads the time through rt_, so the runtime has to exist before the client
    // does.
    client = std::make_shared<desktop::HouseAdverts>(
        *rt_, HouseAdvertOptions{mode, std::move(failCodes)}, [this](const std::string& line) {
          trace.push_back(std::to_string(std::lround(now())) + " " + line);
        });
    globals_.adverts = client;
    // Made last because it takes the runtime, which exists only once the constructor body has run
    // this far; the optional keeps api_ empty until then.
    api_.emplace(server::makeServerApi(*rt_, settings_, constants_, globals_, dbug_));
  }

  scenes::SceneContext ctx() { return {*rt_, constants_, settings_, globals_, dbug_, *api_}; }
  void show() {
    scenes::prepareInterstitial(ctx(), [this](const std::string& line) { deviceLog.push_back(line); });
  }
  // Hands an error straight to the handler, without the client. Just isError and response are set,
  // so the other fields keep their defaults. The placement is the iOS one whatever platform the
  // world was made with.
  void error(const std::string& response) {
    platform::AdvertEvent e;
    e.isError = true;
    e.response = response;
    scenes::onAdvertEvent(
        ctx(), constants_.IOS_AD_ID, [this](const std::string& l) { deviceLog.push_back(l); }, e);
  }
  // Runs what is already due without moving the clock, which is why the lines traced after a first
  // show still begin with 0.
  void pass() { rt_->advance(0); }
  void advance(double ms) { rt_->advance(ms); }
  double now() const { return rt_->clock().processMs(); }
  shell::Globals& globals() { return globals_; }
  const shell::Constants& constants() const { return constants_; }
  // Skips the time before the first space, then keeps the lines whose text starts with "advert
  // load ". "advert event loaded" does not match, as it starts differently. The result keeps its
  // times, and from is a trace size noted earlier.
  std::vector<std::string> loadsSince(std::size_t from) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < trace.size(); ++i)
      if (trace[i].substr(trace[i].find(' ') + 1).rfind("advert load ", 0) == 0) out.push_back(trace[i]);
    return out;
  }

  std::shared_ptr<desktop::HouseAdverts> client;
  std::vector<std::string> trace, debug, deviceLog;

 private:
  // Static because it runs in the member initialisers, before the other members exist.
  static shell::Settings makeSettings(bool test) {
    shell::Settings s;
    s.test = test;
    return s;
  }
  // Must stay declared before constants_, which is built from it: members are initialised in the
  // order of declaration.
  shell::Settings settings_;
  shell::Constants constants_;
  shell::Globals globals_;
  shell::Dbug dbug_;
  std::unique_ptr<platform::Runtime> rt_;
  std::optional<server::ServerApi> api_;  // no server behind it: the adverts send no request
};

TEST(Interstitial, FirstShowInitialisesAndALoadFollowsOnlyTheInitReport) {
  AdvertWorld w;
  const std::string id = w.constants().IOS_AD_ID;
  w.show();
  ASSERT_EQ(w.trace.size(), 1u);
  EXPECT_EQ(
      w.trace[0],
      "0 advert init testDevices=8d3f1a62c4e97b05a1f2d3c4b5a69788f0e1d2c3,5b7e9c1d3f2a4b6c8d0e1f2a3b4c5d6e");
  EXPECT_FALSE(*w.globals().AD_INIT);
  w.pass();  // the report: a load for the placement, then AD_INIT
  EXPECT_EQ(w.trace,
            (std::vector<std::string>{w.trace[0], "0 advert event init", "0 advert load interstitial " + id,
                                      "0 advert event loaded interstitial " + id}));
  EXPECT_TRUE(*w.globals().AD_INIT);
  EXPECT_EQ(w.debug, (std::vector<std::string>{"Ads: Advert loaded: type interstitial, placement " + id}));
  EXPECT_TRUE(w.client->isLoaded(id));
  EXPECT_TRUE(w.deviceLog.empty());

  // A later show loads one more.
  w.advance(60000);
  // AD_INIT is true by now, so this show goes straight to a load, with no second init line.
  w.show();
  EXPECT_EQ(w.trace.back(), "60000 advert load interstitial " + id);
}

TEST(Interstitial, WithoutTestTheClientGetsNoTestDevices) {
  AdvertWorld w(Mode::on, "iPhone OS", false);
  w.show();
  EXPECT_EQ(w.trace.at(0), "0 advert init testDevices=none");
}

// With the client off no report comes, so AD_INIT stays false and the show at 10000 ms asks again.
// The ten minutes after it add nothing to the trace: it is a show that repeats the request, not a
// timer.
TEST(Interstitial, AnInitialisationThatNeverReportsIsAskedForAgainAtEachShow) {
  AdvertWorld w(Mode::off);
  w.show();
  w.advance(10000);
  w.show();
  w.advance(600000);
  EXPECT_EQ(w.trace.size(), 2u);
  EXPECT_EQ(w.trace[1].substr(0, 18), "10000 advert init ");
  EXPECT_TRUE(w.loadsSince(0).empty());
  EXPECT_FALSE(*w.globals().AD_INIT);
}

// Android alone of these four gets the Google placement; a desktop name such as Linux falls to the
// iOS one.
TEST(Interstitial, ThePlacementFollowsThePlatform) {
  for (const auto& [platformName, apple] : {std::pair{"iPhone OS", true}, std::pair{"Android", false},
                                            std::pair{"Linux", true}, std::pair{"iPad OS", true}}) {
    SCOPED_TRACE(platformName);
    AdvertWorld w(Mode::on, platformName);
    const std::string id = apple ? w.constants().IOS_AD_ID : w.constants().GOOGLE_AD_ID;
    EXPECT_EQ(scenes::advertPlacementId(w.ctx()), id);
    w.show();
    w.pass();
    EXPECT_EQ(w.loadsSince(0), (std::vector<std::string>{"0 advert load interstitial " + id}));
  }
}

struct CodeRow {
  const char* response;
  // Kept in ascending order, because the test compares them with loads in the order they were
  // traced.
  std::vector<double> retriesMs;  // when the loads come, after the error
  bool testersLine = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to sit in CodeRow's namespace; a
// failing row is then named by its text and not by its raw bytes.
void PrintTo(const CodeRow& row, std::ostream* os) { *os << row.response; }

class AdvertCodeTable : public ::testing::TestWithParam<CodeRow> {};

TEST_P(AdvertCodeTable, RetriesByTheCodesInTheText) {
  const CodeRow& row = GetParam();
  AdvertWorld w;  // adverts that load: each retry succeeds, so nothing follows it
  w.show();
  w.pass();
  w.pass();
  // Taken after the first load, so that loadsSince(from) returns just the retries.
  const std::size_t from = w.trace.size();
  const double t0 = w.now();
  w.error(row.response);
  ASSERT_EQ(w.deviceLog.size(), 1u);
  EXPECT_EQ(w.deviceLog[0], "ADVERT ERROR: " + platform::Json({{"isError", true},
                                                               {"response", row.response},
                                                               {"phase", ""},
                                                               {"type", ""},
                                                               {"placementId", ""}})
                                                   .dump());
  // Three hours, 10800000 ms, is well past the longest retry at 1860000 ms, so a surplus load
  // would be caught too.
  w.advance(3 * 3600 * 1000.0);
  std::vector<std::string> expected;
  for (double ms : row.retriesMs)
    expected.push_back(std::to_string(std::lround(t0 + ms)) + " advert load interstitial " +
                       w.constants().IOS_AD_ID);
  EXPECT_EQ(w.loadsSince(from), expected);
  // Searched for, not compared whole, since debug also holds the lines for loaded adverts.
  const bool testers = std::any_of(w.debug.begin(), w.debug.end(), [](const std::string& l) {
    return l.find("Advert error 1203") != std::string::npos;
  });
  EXPECT_EQ(testers, row.testersLine);
  EXPECT_TRUE(*w.globals().AD_INIT);  // an error leaves it alone
}

// 1001 and 2001 retry after 30 seconds, 1002 and 2000 after 31 minutes (31 x 60000 = 1860000 ms),
// and 1203 gives a debug line with no retry. Matching is by substring: "410021" holds 1002 from
// its second digit, so it gets the long retry.
INSTANTIATE_TEST_SUITE_P(Codes, AdvertCodeTable,
                         ::testing::Values(CodeRow{"No fill (1001)", {30000}},
                                           CodeRow{"error 2001: internal", {30000}},
                                           CodeRow{"1002 too many requests", {1860000}},
                                           CodeRow{"code=2000", {1860000}},
                                           CodeRow{"1203 not a tester", {}, true},
                                           // one row, two of its codes: one retry
                                           CodeRow{"1001 and 2001", {30000}},
                                           // codes of two rows: both reactions
                                           CodeRow{"1001 then 1002", {30000, 1860000}},
                                           CodeRow{"2000/2001/1203", {30000, 1860000}, true},
                                           CodeRow{"999 unknown", {}}, CodeRow{"", {}},
                                           // anywhere in the text, also inside a longer number
                                           CodeRow{"ref 410021", {1860000}}));

TEST(Interstitial, The1002RetryComesOnceAndExactlyAt31Minutes) {
  AdvertWorld w;
  w.show();
  w.pass();
  w.pass();
  const std::size_t from = w.trace.size();
  const double t0 = w.now();
  w.error("1002");
  // One millisecond short of the delay, so that the next step of 1 ms lands exactly on it.
  w.advance(1860000 - 1);
  EXPECT_TRUE(w.loadsSince(from).empty());
  w.advance(1);
  EXPECT_EQ(w.loadsSince(from).size(), 1u);
  EXPECT_EQ(w.now(), t0 + 1860000);
  w.advance(4 * 3600 * 1000.0);
  EXPECT_EQ(w.loadsSince(from).size(), 1u);
}

// Loads at 0, 30000 and 60000 ms fail with 1001, and each failure schedules the next. The clock
// stops at 65000, before the one due at 90000, which leaves three loads and three device log
// lines.
TEST(Interstitial, ARetrysOwnFailureGoesThroughTheTableAgain) {
  AdvertWorld w(Mode::fail, "iPhone OS", true, {"1001"});
  w.show();
  w.pass();  // the init report, and the first load, which the house client fails
  w.advance(65000);
  const auto loads = w.loadsSince(0);
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_EQ(loads[1].substr(0, 6), "30000 ");
  EXPECT_EQ(loads[2].substr(0, 6), "60000 ");
  EXPECT_EQ(w.deviceLog.size(), 3u);
}

TEST(Interstitial, TheErrorLineIsWrittenInEveryBuild) {
  AdvertWorld w(Mode::on, "Android", false);
  w.error("1001");
  EXPECT_EQ(w.deviceLog.size(), 1u);
  EXPECT_TRUE(w.debug.empty());  // the debug lines need TEST
}

TEST(Interstitial, NoClientNoCalls) {
  AdvertWorld w;
  // The test's own client pointer keeps the object alive, so an empty trace means that nobody
  // called it.
  w.globals().adverts.reset();
  w.show();
  w.advance(1000);
  EXPECT_TRUE(w.trace.empty());
  EXPECT_FALSE(*w.globals().AD_INIT);
}

}  // namespace
}  // namespace tr::testing
