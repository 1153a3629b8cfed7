// Reading one HTTP request off a connection's buffer, with no I/O of its own: Boost.Beast's parser
// with the callbacks the front end needs, fed so that its result never depends on how the bytes were
// split by the network, nor on the build type. The front end and the fuzz harness both use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
// After <utility>: Boost 1.74's Asio uses std::exchange without including it.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <utility>

namespace tr::gameserver {

struct RequestLimits {
  std::size_t maxHeaderBytes = 8192;  // request line and header lines together
  std::size_t maxHeaderFields = 64;
  std::size_t maxBodyLength = 4096;
};

// Keeps only what answering needs (method, target, the client address a proxy forwarded) and
// counts the header lines. Bodies are read and dropped for every method alike, so no body can be
// taken for a request of its own.
class RequestParser : public boost::beast::http::basic_parser<true> {
 public:
  explicit RequestParser(const RequestLimits& limits);

  boost::beast::http::verb method = boost::beast::http::verb::unknown;
  std::string target;
  std::string forwardedFor;
  std::string acceptEncoding, ifNoneMatch;  // for the web files
  int version = 11;
  bool sawRequestLine = false;
  bool expectContinue = false;
  bool headerReported = false;  // parseSome() has said kHeader for this request

 private:
  void on_request_impl(boost::beast::http::verb verb, boost::beast::string_view,
                       boost::beast::string_view target, int version, boost::beast::error_code&) override;
  void on_response_impl(int, boost::beast::string_view, int, boost::beast::error_code&) override {}
  void on_field_impl(boost::beast::http::field name, boost::beast::string_view nameText,
                     boost::beast::string_view value, boost::beast::error_code& ec) override;
  void on_header_impl(boost::beast::error_code& ec) override;
  void on_body_init_impl(const boost::optional<std::uint64_t>&, boost::beast::error_code&) override {}
  std::size_t on_body_impl(boost::beast::string_view body, boost::beast::error_code&) override {
    return body.size();
  }
  void on_chunk_header_impl(std::uint64_t, boost::beast::string_view, boost::beast::error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, boost::beast::string_view body,
                                 boost::beast::error_code&) override {
    return body.size();
  }
  void on_finish_impl(boost::beast::error_code&) override {}

  std::size_t fields_ = 0;
  std::size_t maxFields_;
  std::string transferEncoding_;
  bool sawTransferEncoding_ = false;
};

// A Transfer-Encoding the front end can frame: a list of codings whose last, and only chunked, one
// is "chunked". Any other (xchunked, identity, gzip, chunked twice) leaves the body's end unknown,
// so the bytes after the header could run as a request of their own.
bool isChunkedLast(std::string_view transferEncoding);

enum class ParseStep {
  kNeedMore,  // read more bytes, then call again
  kHeader,    // the header is in (once per request); the body may follow
  kDone,      // the request is in whole; the buffer holds whatever follows it
  kFailed,    // `ec` says why
};

// Parses what `buffer` holds, consuming what the parser took.
ParseStep parseSome(RequestParser& parser, boost::beast::flat_buffer& buffer, boost::beast::error_code& ec);

}  // namespace tr::gameserver
