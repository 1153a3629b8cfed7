#include "gameserver/envelope.hpp"

namespace tr::gameserver {

std::string encodeBody(const nlohmann::json& body) {
  const std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '#') {
      out += "\\u0023";
    } else {
      out += c;
    }
  }
  return out;
}

std::string okEnvelope(const nlohmann::json& body) { return "OK###" + encodeBody(body) + "###OK"; }

std::string errorEnvelope(std::string_view reason) {
  return "ERROR###" + encodeBody(nlohmann::json{{"error", std::string(reason)}}) + "###ERROR";
}

}  // namespace tr::gameserver
