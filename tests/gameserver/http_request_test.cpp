// The request reader on its own: the same bytes give the same outcome however the network splits
// them, and framing the front end cannot trust is refused.
#include "gameserver/http_request.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tr::gameserver {
namespace {

namespace bhttp = boost::beast::http;

struct Outcome {
  bool done = false;
  bool failed = false;
  std::size_t left = 0;  // bytes after the request, still buffered
  std::string target;

  bool operator==(const Outcome&) const = default;
};

// Feeds the request in the pieces given (sizes; the rest comes last), as the front end does.
Outcome readIn(const std::string& bytes, const std::vector<std::size_t>& pieces) {
  RequestParser parser(RequestLimits{});
  boost::beast::flat_buffer buffer;
  std::size_t at = 0;
  auto feed = [&](std::size_t n) {
    n = std::min(n, bytes.size() - at);
    auto space = buffer.prepare(n);
    std::memcpy(space.data(), bytes.data() + at, n);
    buffer.commit(n);
    at += n;
  };
  std::size_t next = 0;
  Outcome out;
  while (true) {
    boost::beast::error_code ec;
    const ParseStep step = parseSome(parser, buffer, ec);
    if (step == ParseStep::kHeader) continue;
    if (step == ParseStep::kFailed) {
      out.failed = true;
      break;
    }
    if (step == ParseStep::kDone) {
      out.done = true;
      break;
    }
    if (at == bytes.size()) break;
    feed(next < pieces.size() ? pieces[next++] : bytes.size());
  }
  out.left = buffer.size() + (bytes.size() - at);
  out.target = parser.target;
  return out;
}

const std::string kHead =
    "POST /zq_check_current.php?DEVICEID=a&CURRENTID=%2D1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
    "chunked\r\n\r\n";

TEST(RequestReaderTest, AChunkedBodyReadsTheSameHoweverItIsSplit) {
  // Boost 1.74's last-chunk parser asserts when a trailer arrives a byte at a time: a build with
  // assertions (the sanitized tree) stopped the whole server on it.
  const std::string bodies[] = {
      "0\r\n\r\n",
      "0\r\nX-Trailer: yes\r\n\r\n",
      "5\r\nhello\r\n0\r\n\r\n",
      "5\r\nhello\r\n0\r\nX-Trailer: yes\r\nY: z\r\n\r\n",
      "3;ext=1\r\nabc\r\n0;last\r\n\r\n",
      "0\r\nX-Trailer: yes\r\n\r\nGET /next HTTP/1.1\r\n\r\n",  // a pipelined request stays buffered
  };
  for (const auto& body : bodies) {
    const std::string request = kHead + body;
    const Outcome whole = readIn(request, {request.size()});
    ASSERT_TRUE(whole.done) << body;
    EXPECT_EQ(whole.target, "/zq_check_current.php?DEVICEID=a&CURRENTID=%2D1");
    // The header whole, then the body a byte at a time.
    std::vector<std::size_t> bytewise{kHead.size()};
    bytewise.insert(bytewise.end(), body.size(), 1);
    EXPECT_EQ(readIn(request, bytewise), whole) << body;
    // Every split in two pieces, and every byte alone.
    for (std::size_t cut = 1; cut < request.size(); ++cut) {
      EXPECT_EQ(readIn(request, {cut}), whole) << body << " cut at " << cut;
    }
    EXPECT_EQ(readIn(request, std::vector<std::size_t>(request.size(), 1)), whole) << body;
  }
}

TEST(RequestReaderTest, AMalformedTrailerFailsHoweverItIsSplit) {
  for (const std::string body :
       {"0\r\nno colon here\r\n\r\n", "0\r\n: no name\r\n\r\n", "5\r\nhelloXX0\r\n\r\n"}) {
    const std::string request = kHead + body;
    EXPECT_TRUE(readIn(request, {request.size()}).failed) << body;
    EXPECT_TRUE(readIn(request, std::vector<std::size_t>(request.size(), 1)).failed) << body;
  }
}

TEST(RequestReaderTest, OnlyATransferEncodingEndingInChunkedIsFramed) {
  struct Case {
    const char* value;
    bool framed;
  };
  const Case cases[] = {
      {"chunked", true},
      {"Chunked", true},
      {"gzip, chunked", true},
      {" gzip ,, chunked ", true},
      {"xchunked", false},
      {"identity", false},
      {"gzip", false},
      {"chunked, gzip", false},
      {"chunked, chunked", false},
      {"chunked;q=1", false},
      {"", false},
      {" , ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isChunkedLast(c.value), c.framed) << c.value;

  const std::string hidden = "GET /zq_get_current.php?DEVICEID=smuggled&CURRENTID=%2D1 HTTP/1.1\r\n\r\n";
  auto request = [&](const std::string& version, const std::string& fields) {
    return "POST /zq_check_current.php?DEVICEID=a HTTP/" + version + "\r\nHost: x\r\n" + fields + "\r\n" +
           hidden;
  };
  for (const std::string fields :
       {"Transfer-Encoding: xchunked\r\n", "Transfer-Encoding: identity\r\n", "Transfer-Encoding: gzip\r\n",
        "Transfer-Encoding: chunked, gzip\r\n", "Transfer-Encoding: gzip\r\nContent-Length: 3\r\n",
        "Content-Length: 3\r\nTransfer-Encoding: identity\r\n",
        "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n"}) {
    const std::string bytes = request("1.1", fields);
    EXPECT_TRUE(readIn(bytes, {bytes.size()}).failed) << fields;
  }
  const std::string old = request("1.0", "Transfer-Encoding: chunked\r\n");
  EXPECT_TRUE(readIn(old, {old.size()}).failed);
  // Two lines that together end in chunked frame the body like one.
  const std::string twoLines =
      "POST /a HTTP/1.1\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n";
  EXPECT_TRUE(readIn(twoLines, {twoLines.size()}).done);
}

}  // namespace
}  // namespace tr::gameserver
