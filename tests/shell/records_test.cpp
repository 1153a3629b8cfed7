// The records as the game holds them: which puzzle records the tiles can be built from, and how
// the puzzle, results and yesterday records and the country list read.
#include "shell/records.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tr::shell {
namespace {

using platform::Json;

Json good() {
  return Json::parse(R"({"status":1,"id":1752537600,"anagram":"GLNARES","s1":"ANGLERS","d1":"(NOUN) X",
                         "s2":"LARGENS","d2":"(VERB) Y","hint":"H","difficulty":"EASY"})");
}

struct PuzzleCase {
  const char* what;
  const char* patch;  // merged into the good record; null values remove the key
  bool valid;
};

TEST(PuzzleRecordCheck, AcceptsOnlyRecordsTheTilesCanBeBuiltFrom) {
  const PuzzleCase cases[] = {
      {"the good record", "{}", true},
      {"id as a whole float", R"({"id":1752537600.0})", true},
      {"only s1, no texts", R"({"d1":null,"s2":null,"d2":null,"hint":null,"difficulty":null})", true},
      {"id as text", R"({"id":"1752537600"})", false},
      {"id with a fraction", R"({"id":1752537600.5})", false},
      {"no id", R"({"id":null})", false},
      {"id 1e308, no day", R"({"id":1e308})", false},
      {"id 2^63 as a float", R"({"id":9223372036854775808.0})", false},
      {"id 2^63 as an integer", R"({"id":9223372036854775808})", false},
      {"id past the year 9999", R"({"id":253402300800})", false},
      {"id before the year 1", R"({"id":-62135683200})", false},
      {"id of 9999-12-31", R"({"id":253402214400})", true},
      {"id of 1969-12-31", R"({"id":-86400})", true},
      {"six letters", R"({"anagram":"GLNARE"})", false},
      {"eight letters", R"({"anagram":"GLNARESS"})", false},
      {"lower case letters", R"({"anagram":"glnares"})", false},
      {"a digit among the letters", R"({"anagram":"GLN4RES"})", false},
      {"anagram as a list", R"({"anagram":["G","L","N","A","R","E","S"]})", false},
      {"no anagram", R"({"anagram":null})", false},
      {"no s1", R"({"s1":null})", false},
      {"s1 as a number", R"({"s1":7})", false},
      {"s1 empty", R"({"s1":""})", false},
      {"s2 with a space", R"({"s2":"LARG NS"})", false},
      {"s6 lower case", R"({"s6":"angLERS"})", false},
      {"d3 as a number", R"({"d3":3})", false},
      {"hint as an object", R"({"hint":{}})", false},
      {"difficulty as null text", R"({"difficulty":false})", false},
  };
  for (const auto& c : cases) {
    Json record = good();
    record.merge_patch(Json::parse(c.patch));
    EXPECT_EQ(isValidPuzzleRecord(record), c.valid) << c.what;
  }
  EXPECT_FALSE(isValidPuzzleRecord(Json::array()));
  EXPECT_FALSE(isValidPuzzleRecord(Json("GLNARES")));
}

TEST(PuzzleRecord, ReadsTheFieldsTheGameUses) {
  Json record = good();
  record["s3"] = "GNARLES";
  record["id"] = 1752537600.0;
  const auto p = readPuzzle(record);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->id, 1752537600);
  EXPECT_EQ(p->letters, "GLNARES");
  EXPECT_EQ(p->solutions, (std::vector<std::string>{"ANGLERS", "LARGENS", "GNARLES"}));
  // Each answer's definition beside it; the third has none.
  EXPECT_EQ(p->definitions, (std::vector<std::optional<std::string>>{"(NOUN) X", "(VERB) Y", std::nullopt}));
  EXPECT_TRUE(p->isSolution("GNARLES"));
  EXPECT_FALSE(p->isSolution("ANGLER"));
  EXPECT_EQ(p->hint, "H");
  EXPECT_EQ(p->difficulty, "EASY");
  EXPECT_FALSE(readPuzzle(Json::parse(R"({"id":1})")));
}

TEST(ResultsRecordCheck, EveryDecodedObjectIsARecord) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"solutions":[]})", true},
      {R"({"solutions":[{"word":"ANGLERS","count":3},{"word":"LARGENS"}],"started":9})", true},
      {R"({"started":9})", true},  // no solutions: the lines it has
      {R"({"solutions":{"word":"ANGLERS"}})", true},
      {R"({"solutions":[{"count":3}]})", true},
      {R"({"solutions":["ANGLERS"]})", true},
      {R"({"solutions":[],"id":"1752537600"})", true},
      {R"({"solutions":[],"started":2.5})", true},
      {R"({"solutions":[{"word":"ANGLERS","count":"3"}]})", true},
      {"{}", true},
      {R"([{"word":"ANGLERS"}])", false},
      {R"("x")", false},
      {"null", false},
      {"3", false},
  };
  for (const auto& [text, showable] : cases) {
    EXPECT_EQ(isShowableResults(Json::parse(text)), showable) << text;
    EXPECT_EQ(isShowableYesterday(Json::parse(text)), showable) << text;  // `id` or not
  }
}

Json fullResults() {
  Json times = Json::array();
  for (int i = 0; i < 35; ++i) times.push_back(i);
  times[1] = "9";
  times[2] = -4;
  Json r = Json::parse(R"({"fromServer":true,"id":1752537600,"timeComplete":"187","started":3000,
      "completed":2000,"c1":"us","c1en":"United States","c1n":1234,"c2":"XX","c2en":"","c2n":0,
      "c3":7,"c3n":5.0,"under":19,"underCount":340,
      "solutions":[{"word":"ANGLERS","def":"(NOUN) X","count":300},{"word":"lar-gens"},
                   {"word":"123","def":"gone","count":2}]})");
  r["times"] = times;
  return r;
}

TEST(ResultsRecord, ReadsTheFieldsTheScreensUse) {
  const auto r = readResults(fullResults());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->fromServer);
  EXPECT_EQ(r->id, 1752537600);
  EXPECT_EQ(r->timeComplete, 187);  // a time may come as digits
  EXPECT_EQ(r->started, 3000);
  EXPECT_EQ(r->completed, 2000);
  EXPECT_EQ(r->under, 19);
  EXPECT_EQ(r->underCount, 340);
  ASSERT_TRUE(r->countries[0]);
  EXPECT_EQ(r->countries[0]->code, "us");
  EXPECT_EQ(r->countries[0]->name, "United States");
  EXPECT_EQ(r->countries[0]->count, 1234);
  EXPECT_FALSE(r->countries[1]);  // "XX"
  ASSERT_TRUE(r->countries[2]);
  EXPECT_EQ(r->countries[2]->code, "7");
  EXPECT_EQ(r->countries[2]->name, "");
  EXPECT_EQ(r->countries[2]->count, 5);
  ASSERT_EQ(r->solutions.size(), 2u);  // "123" has no letter to show
  EXPECT_EQ(r->solutions[0].word, "ANGLERS");
  EXPECT_EQ(r->solutions[0].def, "(NOUN) X");
  EXPECT_EQ(r->solutions[0].count, 300);
  EXPECT_EQ(r->solutions[1].word, "LARGENS");
  EXPECT_EQ(r->solutions[1].def, "");
  EXPECT_EQ(r->solutions[1].count, -1);
  ASSERT_EQ(r->times.size(), 30u);
  EXPECT_EQ(r->times[0], 0);
  EXPECT_EQ(r->times[1], 9);  // numeric text
  EXPECT_EQ(r->times[2], 0);  // below 0
  EXPECT_EQ(r->times[29], 29);

  // Nulls, and what the fallback record leaves out, read as absent.
  const auto bare = readResults(Json::parse(
      R"({"fromServer":"true","id":null,"started":null,"c1":null,"c1n":null,"times":null,
          "solutions":[{"word":"ANGLERS","def":null,"count":null}]})"));
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->fromServer);
  EXPECT_FALSE(bare->id);
  EXPECT_FALSE(bare->started);
  EXPECT_FALSE(bare->completed);
  EXPECT_FALSE(bare->timeComplete);
  EXPECT_FALSE(bare->under);
  EXPECT_FALSE(bare->countries[0]);
  EXPECT_TRUE(bare->times.empty());
  ASSERT_EQ(bare->solutions.size(), 1u);
  EXPECT_EQ(bare->solutions[0].count, -1);
  const auto noId = readYesterday(Json::parse(R"({"id":null,"solutions":[]})"));
  ASSERT_TRUE(noId);
  EXPECT_FALSE(noId->id);

  const auto y = readYesterday(fullResults());
  ASSERT_TRUE(y);
  EXPECT_EQ(y->id, 1752537600);
  EXPECT_EQ(y->completed, 2000);
  EXPECT_EQ(y->solutions.size(), 2u);
  // An id no calendar day has is no id.
  EXPECT_FALSE(readResults(Json::parse(R"({"id":9223372036854775807,"solutions":[]})"))->id);
  EXPECT_EQ(readResults(Json::parse(R"({"id":253402214400,"solutions":[]})"))->id, kMaxDayId);
}

// One slip in a field costs only the line that shows it: the rest of the record is read as it is.
TEST(ResultsRecord, AFieldThatCannotBeReadCostsOnlyItself) {
  struct Case {
    const char* what;
    const char* patch;
    std::function<void(const Results&)> check;
  };
  const Case cases[] = {
      {"started as digits", R"({"started":"3000"})", [](const Results& r) { EXPECT_EQ(r.started, 3000); }},
      {"started with a fraction", R"({"started":3000.5})",
       [](const Results& r) { EXPECT_EQ(r.started, 3001); }},
      {"completed as digits", R"({"completed":"1234"})",
       [](const Results& r) { EXPECT_EQ(r.completed, 1234); }},
      {"completed a boolean", R"({"completed":true})", [](const Results& r) { EXPECT_FALSE(r.completed); }},
      {"completed negative", R"({"completed":-5})", [](const Results& r) { EXPECT_FALSE(r.completed); }},
      {"c1n as digits", R"({"c1n":"56"})", [](const Results& r) { EXPECT_EQ(r.countries[0]->count, 56); }},
      {"c1n words", R"({"c1n":"many"})", [](const Results& r) { EXPECT_EQ(r.countries[0]->count, 0); }},
      {"under as digits", R"({"under":"3"})", [](const Results& r) { EXPECT_EQ(r.under, 3); }},
      {"underCount with a fraction", R"({"underCount":0.4})",
       [](const Results& r) { EXPECT_EQ(r.underCount, 0); }},
      {"id as digits", R"({"id":"1752537600"})", [](const Results& r) { EXPECT_EQ(r.id, 1752537600); }},
      {"id with a fraction", R"({"id":1752537600.5})", [](const Results& r) { EXPECT_FALSE(r.id); }},
      {"id past 64 bits", R"({"id":9223372036854775808})", [](const Results& r) { EXPECT_FALSE(r.id); }},
      {"id past 64 bits as a float", R"({"id":1e19})", [](const Results& r) { EXPECT_FALSE(r.id); }},
      {"id as hex text", R"({"id":"0x10"})", [](const Results& r) { EXPECT_FALSE(r.id); }},
      {"no solutions", R"({"solutions":null})", [](const Results& r) { EXPECT_TRUE(r.solutions.empty()); }},
      {"solutions not a list", R"({"solutions":{"word":"ANGLERS"}})",
       [](const Results& r) { EXPECT_TRUE(r.solutions.empty()); }},
      {"an entry not an object", R"({"solutions":["ANGLERS",{"word":"LARGENS","count":"7"}]})",
       [](const Results& r) {
         ASSERT_EQ(r.solutions.size(), 1u);
         EXPECT_EQ(r.solutions[0].word, "LARGENS");
         EXPECT_EQ(r.solutions[0].count, 7);
       }},
      {"a word not a text", R"({"solutions":[{"word":7},{"word":"ANGLERS","count":1.5}]})",
       [](const Results& r) {
         ASSERT_EQ(r.solutions.size(), 1u);
         EXPECT_EQ(r.solutions[0].count, 2);
       }},
      {"a count negative", R"({"solutions":[{"word":"ANGLERS","count":-3}]})",
       [](const Results& r) { EXPECT_EQ(r.solutions.at(0).count, -1); }},
  };
  for (const Case& c : cases) {
    Json record = fullResults();
    const Json change = Json::parse(c.patch);
    for (auto it = change.begin(); it != change.end(); ++it) record[it.key()] = it.value();
    for (int reader = 0; reader < 2; ++reader) {
      std::optional<Results> r;
      if (reader == 0) {
        r = readResults(record);
      } else if (auto y = readYesterday(record)) {
        r = Results{};
        static_cast<Standings&>(*r) = *y;
      }
      ASSERT_TRUE(r) << c.what;
      if (reader == 0) c.check(*r);  // the yesterday reader has no `under` lines
      // Everything the patch did not touch is still there.
      const bool c1 = !change.contains("c1n"), started = !change.contains("started"),
                 id = !change.contains("id");
      EXPECT_TRUE(!c1 || (r->countries[0] && r->countries[0]->count == 1234)) << c.what;
      EXPECT_TRUE(!started || r->started == 3000) << c.what;
      EXPECT_TRUE(!id || r->id == 1752537600) << c.what;
      EXPECT_TRUE(change.contains("completed") || r->completed == 2000) << c.what;
    }
  }
  for (const char* text : {"[]", R"("x")", "null", "3"}) {
    EXPECT_FALSE(readResults(Json::parse(text))) << text;
    EXPECT_FALSE(readYesterday(Json::parse(text))) << text;
  }
}

TEST(CountryListEntry, CountsReadLikeTheRecords) {
  EXPECT_EQ(countField(Json::parse(R"({"completed":"1234"})"), "completed"), 1234);
  EXPECT_EQ(countField(Json::parse(R"({"completed":2.6})"), "completed"), 3);
  EXPECT_FALSE(countField(Json::parse(R"({"completed":-1})"), "completed"));
  EXPECT_FALSE(countField(Json::parse(R"({"completed":"lots"})"), "completed"));
  EXPECT_FALSE(countField(Json("us"), "completed"));
}

TEST(CountryListCheck, IsAList) {
  EXPECT_TRUE(isCountryList(Json::parse(R"([{"iso":"us","country":"UNITED STATES","completed":3}])")));
  EXPECT_TRUE(isCountryList(Json::array()));
  EXPECT_FALSE(isCountryList(Json::parse(R"({"iso":"us"})")));
  EXPECT_FALSE(isCountryList(Json("us")));
}

}  // namespace
}  // namespace tr::shell
