#include "server/protocol.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tr::server {
namespace {

using platform::Json;

TEST(BuildApiUrl, AddressesTheScriptWithEncodedValues) {
  EXPECT_EQ(
      buildApiUrl("http://127.0.0.1:8080/", "dev42", "zq_get_current", {{"CURRENTID", std::int64_t{-1}}}),
      "http://127.0.0.1:8080/zq_get_current.php?DEVICEID=dev42&CURRENTID=%2D1");
  EXPECT_EQ(buildApiUrl("https://s.example/g/", "d", "zq_get_yesterday", {}),
            "https://s.example/g/zq_get_yesterday.php?DEVICEID=d");
  const std::string url = buildApiUrl("http://h/", "d", "zq_add_pushID",
                                      {{"PID", std::string("a b")},
                                       {"PLATFORM", std::string("iPhone OS")},
                                       {"TZ", std::int64_t{-18000}},
                                       {"MINUTES", std::int64_t{7}}});
  for (const char* part : {"&PID=a+b", "&PLATFORM=iPhone+OS", "&TZ=%2D18000", "&MINUTES=7"})
    EXPECT_NE(url.find(part), std::string::npos) << part << " in " << url;
}

TEST(BuildApiUrl, DeviceIdCannotChangeTheRequest) {
  const std::string hostile = "id&CURRENTID=0/../x?y#z";
  const std::string url =
      buildApiUrl("http://h/", hostile, "zq_get_results", {{"SOLUTION", std::string("ANGLERS")}});
  EXPECT_EQ(url,
            "http://h/zq_get_results.php?DEVICEID=id%26CURRENTID%3D0%2F%2E%2E%2Fx%3Fy%23z&SOLUTION=ANGLERS");
  const std::string encoded = url.substr(url.find('=') + 1, url.find('&') - url.find('=') - 1);
  EXPECT_EQ(urlDecode(encoded), hostile);  // what the server reads back
}

TEST(BuildApiUrlDeathTest, UnknownScriptStops) {
  EXPECT_DEATH(buildApiUrl("http://h/", "d", "zq_drop_tables", {}), "Not an API");
  EXPECT_DEATH(buildApiUrl("http://h/", "d", "zq_get_current.php", {}), "Not an API");
}

TEST(ApiNames, ExactlyTheEight) {
  const std::set<std::string_view> expected{"zq_get_current",   "zq_check_current", "zq_get_results",
                                            "zq_get_yesterday", "zq_get_countries", "zq_add_pushID",
                                            "zq_log",           "zq_get_results2"};
  EXPECT_EQ(std::set<std::string_view>(kApiNames.begin(), kApiNames.end()), expected);
  EXPECT_EQ(kApiNames.size(), expected.size());  // no name twice
  for (auto name : expected) EXPECT_TRUE(isApi(name)) << name;
  for (const char* near : {"zq_add_pushid", "", "zq_log ", "zq_get_results2.php", "ZQ_LOG", "zq_get"})
    EXPECT_FALSE(isApi(near)) << near;
}

TEST(UrlEncode, Cases) {
  struct Case {
    ParamValue value;
    std::string encoded;
  };
  const Case cases[] = {
      {std::int64_t{-1}, "%2D1"},
      {std::int64_t{-18000}, "%2D18000"},
      {std::int64_t{1752537600}, "1752537600"},
      {3600.0, "3600"},  // a whole number has no fraction
      {2.5, "2%2E5"},
      {std::string("iPhone OS"), "iPhone+OS"},
      {std::string("\n"), "%0D%0A"},
      {std::string("a\r\nb"), "a%0D%0D%0Ab"},  // every LF becomes CR LF first
      {std::string("-._~"), "%2D%2E%5F%7E"},
      {std::string("caf\xC3\xA9"), "caf%C3%A9"},
      {std::string("%+&="), "%25%2B%26%3D"},
      {std::string(""), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(urlEncode(c.value), c.encoded);
  }
}

TEST(UrlDecode, UndoesTheEncodingAndRejectsBrokenEscapes) {
  EXPECT_EQ(urlDecode("iPhone+OS"), "iPhone OS");
  EXPECT_EQ(urlDecode("%2D18000"), "-18000");
  EXPECT_EQ(urlDecode("%zz"), std::nullopt);
  EXPECT_EQ(urlDecode("abc%2"), std::nullopt);
}

TEST(Trim, BothEndsOnly) {
  EXPECT_EQ(trim(" \t\r\n\v\fOK \n"), "OK");
  EXPECT_EQ(trim("a b"), "a b");
  EXPECT_EQ(trim(" \n "), "");
  EXPECT_EQ(trim(""), "");
}

struct EnvelopeCase {
  const char* name;
  std::string response;
  TailCheck tail;
  Unpacked::Failure failure;
  std::optional<std::string> head;
};

TEST(UnpackResponse, EnvelopeCases) {
  using F = Unpacked::Failure;
  const EnvelopeCase cases[] = {
      {"well formed, trailing line feed", "OK###{\"status\":2}###OK\n", TailCheck::trimmed, F::none, "OK"},
      {"space before the tail", "OK###{\"status\":2}### OK", TailCheck::trimmed, F::none, "OK"},
      {"space before the tail, freshness check", "OK###{\"status\":2}### OK", TailCheck::untrimmed, F::tail,
       "OK"},
      {"separator inside the body", "OK###{\"a\":\"x###y\"}###OK", TailCheck::trimmed, F::head,
       "OK###{\"a\":\"x"},
      {"HTML error page", "<html><body>502 Bad Gateway</body></html>", TailCheck::trimmed, F::head,
       std::nullopt},
      {"empty", "", TailCheck::trimmed, F::head, std::nullopt},
      {"single separator", "OK###{}", TailCheck::trimmed, F::head, std::nullopt},
      {"empty body", "OK######OK", TailCheck::trimmed, F::head, std::nullopt},
      {"nothing after the last separator", "OK###{}###", TailCheck::trimmed, F::head, std::nullopt},
      {"four hashes", "OK####{}###OK", TailCheck::trimmed, F::head, "OK#"},
      {"lower-case head", "ok###{}###OK", TailCheck::trimmed, F::head, "ok"},
      {"bad tail", "OK###{}###NO", TailCheck::trimmed, F::tail, "OK"},
      {"body not JSON", "OK###{not json###OK", TailCheck::trimmed, F::json, "OK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Unpacked u = unpackResponse(c.response, c.tail);
    EXPECT_EQ(u.failure, c.failure);
    EXPECT_EQ(u.parts.head, c.head);
    EXPECT_EQ(u.ok(), c.failure == F::none);
    if (!c.head) {
      EXPECT_FALSE(u.parts.body);
      EXPECT_FALSE(u.parts.tail);
    }
  }
}

TEST(UnpackResponse, GivesTheBodyAndTheDecoderError) {
  const Unpacked ok = unpackResponse("  OK###{\"status\":2,\"id\":1752537600}###OK\r\n");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.body, (Json{{"status", 2}, {"id", 1752537600}}));
  EXPECT_EQ(ok.parts.tail, "OK");

  const Unpacked bad = unpackResponse("OK###{\"status\":###OK");
  ASSERT_EQ(bad.failure, Unpacked::Failure::json);
  EXPECT_GT(bad.jsonError.position, 0u);
  EXPECT_FALSE(bad.jsonError.message.empty());
  EXPECT_FALSE(bad.body);
}

TEST(UnpackResponse, HugeAndBinaryAnswersDoNotThrow) {
  std::string binary;
  for (int i = 0; i < 100000; ++i) binary += static_cast<char>(i % 256);
  EXPECT_EQ(unpackResponse(binary).failure, Unpacked::Failure::head);
  const std::string manyHashes(1'000'000, '#');
  EXPECT_EQ(unpackResponse(manyHashes).failure, Unpacked::Failure::head);
  EXPECT_EQ(unpackResponse("OK###" + binary + "###OK").failure, Unpacked::Failure::json);
}

}  // namespace
}  // namespace tr::server
