#include "gameserver/http_request.hpp"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>

namespace tr::gameserver {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

namespace {

// The fewest bytes a chunked body that has not ended yet can still be made of: "0\r\n\r\n". Boost
// 1.74's chunk parser, once it has seen the last chunk, assumes it is handed at least that many (it
// asserts so; without assertions it reads on regardless), so it is never handed fewer: a well-formed
// body always brings them, and a client that stops short runs into the request's deadline.
constexpr std::size_t kChunkedTail = 5;

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

RequestParser::RequestParser(const RequestLimits& limits) : maxFields_(limits.maxHeaderFields) {
  header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
  body_limit(limits.maxBodyLength);
}

void RequestParser::on_request_impl(bhttp::verb verb, beast::string_view, beast::string_view requestTarget,
                                    int httpVersion, beast::error_code&) {
  method = verb;
  target.assign(requestTarget.data(), requestTarget.size());
  version = httpVersion;
  sawRequestLine = true;
}

void RequestParser::on_field_impl(bhttp::field name, beast::string_view nameText, beast::string_view value,
                                  beast::error_code& ec) {
  if (++fields_ > maxFields_) {
    ec = bhttp::error::header_limit;
    return;
  }
  if (name == bhttp::field::unknown && beast::iequals(nameText, "X-Forwarded-For")) {
    if (!forwardedFor.empty()) forwardedFor += ',';
    forwardedFor.append(value.data(), value.size());
  } else if (name == bhttp::field::accept_encoding) {
    acceptEncoding.assign(value.data(), value.size());
  } else if (name == bhttp::field::if_none_match) {
    ifNoneMatch.assign(value.data(), value.size());
  } else if (name == bhttp::field::expect) {
    expectContinue = beast::iequals(value, "100-continue");
  } else if (name == bhttp::field::transfer_encoding) {
    // Several lines make one list, in order.
    if (sawTransferEncoding_) transferEncoding_ += ',';
    transferEncoding_.append(value.data(), value.size());
    sawTransferEncoding_ = true;
  }
}

void RequestParser::on_header_impl(beast::error_code& ec) {
  // Beast ignores a Transfer-Encoding that does not end in chunked and frames the request by its
  // Content-Length or as bodiless; either way the sender and the server may disagree on where the
  // request ends. HTTP/1.0 has no transfer codings at all.
  if (sawTransferEncoding_ && (version < 11 || !isChunkedLast(transferEncoding_))) {
    ec = bhttp::error::bad_transfer_encoding;
  }
}

bool isChunkedLast(std::string_view transferEncoding) {
  std::size_t chunked = 0;
  bool lastIsChunked = false;
  bool any = false;
  while (true) {
    const auto comma = transferEncoding.find(',');
    const std::string_view coding = trimmed(transferEncoding.substr(0, comma));
    if (!coding.empty()) {
      any = true;
      lastIsChunked = beast::iequals(beast::string_view(coding.data(), coding.size()), "chunked");
      chunked += lastIsChunked;
    }
    if (comma == std::string_view::npos) break;
    transferEncoding.remove_prefix(comma + 1);
  }
  return any && lastIsChunked && chunked == 1;
}

ParseStep parseSome(RequestParser& parser, beast::flat_buffer& buffer, beast::error_code& ec) {
  ec = {};
  while (true) {
    if (parser.is_done()) return ParseStep::kDone;
    const auto data = buffer.data();
    const std::size_t size = data.size();
    // An empty buffer has nothing to parse (the body states would take it for progress).
    if (size == 0) return ParseStep::kNeedMore;
    if (parser.is_header_done() && parser.chunked() && size < kChunkedTail) return ParseStep::kNeedMore;
    const std::size_t used = parser.put(data, ec);
    buffer.consume(used);
    if (ec == bhttp::error::need_more) {
      ec = {};
      return ParseStep::kNeedMore;
    }
    if (ec) return ParseStep::kFailed;
    if (parser.is_header_done() && !parser.headerReported) {
      parser.headerReported = true;
      return ParseStep::kHeader;
    }
    if (used == 0 && !parser.is_done()) return ParseStep::kNeedMore;
  }
}

}  // namespace tr::gameserver
