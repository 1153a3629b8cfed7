// The push service stand-in behind the start-up record: each answer a setting can choose, through
// the real fetch and its decoding, with every call told to the trace.
#include "shell/push_record_standin.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "runtime_world.hpp"
#include "shell/settings.hpp"
#include "shell/startup.hpp"

namespace tr::shell {
namespace {

struct Row {
  const char* setting;
  std::optional<bool> invalidIdentifier;  // absent: the record has no such field
  bool recordKept;
  const char* logged;  // a debug line that must appear ("" : none)
  const char* traced;
};

TEST(PushRecordStandIn, EachAnswerThroughStartUp) {
  const Row rows[] = {
      {"subscribed", false, true, "", "-> subscribed 200"},
      {"not-subscribed", true, true, "", "-> not-subscribed 200"},
      {"no-record", std::nullopt, true, "", "-> no-record 404"},
      {"failure", std::nullopt, false, "pushID: Error getting player record for (dev-7/x)",
       "-> failure error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.setting);
    testing::TempDir dir;
    auto rt = testing::makeHeadlessRuntime(dir.str(), dir.str());
    ASSERT_TRUE(rt);
    std::ofstream(dir.path() / "settings") << "CREATED##1752550200\npushID##dev-7/x\n";
    std::vector<std::string> lines, trace;
    Settings settings;
    settings.test = true;
    settings.pushApiBaseUrl = "http://127.0.0.1:9/";  // never asked while the stand-in answers
    settings.pushRecordStandIn = row.setting;
    rt->http().onSend = [&](platform::RequestId, const std::string&, const std::string& url) {
      lines.push_back("real request " + url);
    };
    Dbug dbug(true, rt->clock());
    dbug.sink = [&](const std::string& l) { lines.push_back(l); };
    Globals g;
    openPlayerStores(g, *rt, dbug);
    auto standIn =
        fetchPushPlayerRecord(*rt, settings, g, dbug, [&](const std::string& l) { trace.push_back(l); });
    ASSERT_TRUE(standIn);
    EXPECT_FALSE(g.pushPlayerRecord);  // not inside start-up: at the next pass
    rt->advance(1);

    ASSERT_EQ(g.pushPlayerRecord.has_value(), row.recordKept);
    if (row.recordKept && row.invalidIdentifier) {
      EXPECT_EQ((*g.pushPlayerRecord)["invalid_identifier"], *row.invalidIdentifier);
      EXPECT_EQ((*g.pushPlayerRecord)["id"], "dev-7/x");
    } else if (row.recordKept) {
      EXPECT_FALSE(g.pushPlayerRecord->contains("invalid_identifier"));
    }
    bool logged = *row.logged == '\0';
    for (const auto& l : lines) {
      EXPECT_EQ(l.find("real request"), std::string::npos) << l;
      if (l.find(row.logged) != std::string::npos) logged = true;
    }
    EXPECT_TRUE(logged) << row.logged;
    std::vector<std::string> apiCalls;
    for (const auto& l : trace)
      if (l.rfind("push-api ", 0) == 0) apiCalls.push_back(l);
    ASSERT_EQ(apiCalls.size(), 1u);
    EXPECT_EQ(apiCalls[0], std::string("push-api GET ") + kPushRecordStandInBase +
                               "/api/v1/players/dev-7%2Fx " + row.traced);
  }
}

TEST(PushRecordStandIn, AnswerNames) {
  for (const char* name : {"subscribed", "not-subscribed", "no-record", "failure"})
    EXPECT_STREQ(pushRecordAnswerName(*pushRecordAnswerNamed(name)), name);
  EXPECT_FALSE(pushRecordAnswerNamed(""));
  EXPECT_FALSE(pushRecordAnswerNamed("Subscribed"));
}

}  // namespace
}  // namespace tr::shell
