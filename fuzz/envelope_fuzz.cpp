// The answer envelope both ways: whatever JSON the server wraps, the game's unpacking gives back
// exactly that JSON; and the game's unpacking takes any text without failing hard.
#include <cstdint>
#include <string>

#include "fuzz_common.hpp"
#include "gameserver/envelope.hpp"
#include "server/protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto any = tr::server::unpackResponse(text);
  if (any.ok()) FUZZ_CHECK(any.parts.head == "OK" && any.body.has_value());
  (void)tr::server::unpackResponse(text, tr::server::TailCheck::untrimmed);

  auto body = nlohmann::json::parse(text, nullptr, false);
  if (body.is_discarded()) body = nlohmann::json{{"error", text}};  // any bytes as a text
  const std::string encoded = tr::gameserver::encodeBody(body);
  FUZZ_CHECK(encoded.find('#') == std::string::npos);
  if (nlohmann::json::parse(text, nullptr, false).is_discarded()) {
    // Invalid UTF-8 goes out replaced, so only the envelope's shape can be compared.
    FUZZ_CHECK(tr::server::unpackResponse(tr::gameserver::errorEnvelope(text)).failure ==
               tr::server::Unpacked::Failure::head);
    return 0;
  }
  const auto unpacked = tr::server::unpackResponse(tr::gameserver::okEnvelope(body));
  FUZZ_CHECK(unpacked.ok());
  FUZZ_CHECK(*unpacked.body == body);
  return 0;
}
