// The front end's request reader on hostile bytes, split at fuzzer-chosen points as the network
// might split them: it must never stop the process (Beast's assertions are on in this build), and
// what it reads must not depend on the split. Beast judges an unfinished header only once its end
// is in, so a stream that stops short may be refused whole and merely unfinished in pieces (the
// front end then refuses it when more comes, or its deadline ends it): the requests read must be
// the same, and so must the ending, unless one of the two is unfinished.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_common.hpp"
#include "gameserver/http_request.hpp"
#include "gameserver/query_string.hpp"

namespace {

using tr::gameserver::ParseStep;
using tr::gameserver::RequestLimits;
using tr::gameserver::RequestParser;

// The requests read whole (method and target), then how the stream ended.
std::string readAll(const std::string& bytes, std::uint32_t seed) {
  const RequestLimits limits;
  boost::beast::flat_buffer buffer(limits.maxHeaderBytes + limits.maxBodyLength + 16384);
  std::string out;
  std::size_t at = 0;
  std::uint32_t state = seed | 1;
  auto pieceSize = [&]() -> std::size_t {
    if (seed == 0) return bytes.size();
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return 1 + state % (seed % 23 + 1);
  };
  for (int requests = 0; requests < 16; ++requests) {
    RequestParser parser(limits);
    while (true) {
      boost::beast::error_code ec;
      const ParseStep step = tr::gameserver::parseSome(parser, buffer, ec);
      if (step == ParseStep::kHeader) continue;
      if (step == ParseStep::kFailed) return out + "failed:" + ec.message();
      if (step == ParseStep::kDone) {
        out += std::to_string(static_cast<int>(parser.method)) + " " + parser.target + "\n";
        // The front end decodes every target it serves.
        (void)tr::gameserver::parseQuery(parser.target);
        break;
      }
      if (at == bytes.size()) return out + (parser.got_some() ? "partial" : "end");
      const std::size_t room = buffer.max_size() - buffer.size();
      if (room == 0) return out + "full";
      const std::size_t n = std::min({pieceSize(), bytes.size() - at, room});
      auto space = buffer.prepare(n);
      std::memcpy(space.data(), bytes.data() + at, n);
      buffer.commit(n);
      at += n;
    }
  }
  return out + "more";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t seed = data[0] | (data[1] << 8);
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string whole = readAll(bytes, 0);
  const auto ending = [](const std::string& outcome) { return outcome.substr(outcome.rfind('\n') + 1); };
  const auto requests = [](const std::string& outcome) { return outcome.substr(0, outcome.rfind('\n') + 1); };
  for (const std::uint32_t split : {seed, 1u}) {  // fuzzer-chosen pieces, then a byte at a time
    const std::string pieces = readAll(bytes, split);
    const bool same =
        requests(pieces) == requests(whole) &&
        (ending(pieces) == ending(whole) || ending(pieces) == "partial" || ending(whole) == "partial");
    if (!same) std::fprintf(stderr, "whole:\n%s\nin pieces:\n%s\n", whole.c_str(), pieces.c_str());
    FUZZ_CHECK(same);
  }
  return 0;
}
