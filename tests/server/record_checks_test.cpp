#include "server/record_checks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

#include "server/download_anagram.hpp"

namespace tr::server {
namespace {

using platform::Json;
using shell::isValidPuzzleRecord;
using shell::readPuzzle;

Json good() {
  return Json::parse(R"({"status":1,"id":1752537600,"anagram":"GLNARES","s1":"ANGLERS","d1":"(NOUN) X",
                         "s2":"LARGENS","d2":"(VERB) Y","hint":"H","difficulty":"EASY"})");
}

TEST(PuzzleRecordCheck, NullOptionalFieldsOnTheWireCountAsAbsent) {
  // The bytes as a server sends them, not a merge that drops the nulls.
  const std::string body =
      R"({"status":1,"id":1752537600,"anagram":"GLNARES","s1":"ANGLERS","d1":"(NOUN) X",)"
      R"("s2":null,"d2":null,"s3":null,"hint":null,"difficulty":null})";
  platform::HttpResult answer;
  answer.status = 200;
  answer.response = "OK###" + body + "###OK";
  const AnagramOutcome out = judgeAnagramResponse(answer, 1);
  ASSERT_TRUE(out.puzzle);
  EXPECT_TRUE(out.openGame);
  EXPECT_FALSE(out.puzzle->contains("s2"));  // kept without its nulls
  EXPECT_FALSE(out.puzzle->contains("hint"));
  const auto puzzle = readPuzzle(Json::parse(body));
  ASSERT_TRUE(puzzle);
  EXPECT_EQ(puzzle->solutions, std::vector<std::string>{"ANGLERS"});
  EXPECT_FALSE(puzzle->hint);
  EXPECT_FALSE(puzzle->difficulty);
  for (const char* required : {R"("s1":null)", R"("id":null)", R"("anagram":null)"}) {
    Json record = good();
    record.update(Json::parse(std::string("{") + required + "}"));
    EXPECT_FALSE(isValidPuzzleRecord(record)) << required;
  }
}

TEST(CurrentId, HeldIdOrMinusOne) {
  EXPECT_EQ(urlEncode(currentIdParam(std::nullopt)), "%2D1");
  EXPECT_EQ(urlEncode(currentIdParam(readPuzzle(Json::parse(R"({"anagram":"GLNARES"})")))), "%2D1");
  Json textId = good();
  textId["id"] = "1752537600";
  EXPECT_EQ(urlEncode(currentIdParam(readPuzzle(textId))), "%2D1");
  EXPECT_EQ(urlEncode(currentIdParam(readPuzzle(good()))), "1752537600");
  Json floatId = good();
  floatId["id"] = 1752537600.0;
  EXPECT_EQ(urlEncode(currentIdParam(readPuzzle(floatId))), "1752537600");
}

}  // namespace
}  // namespace tr::server
