// The answer envelope the game reads: "OK###<json>###OK", or a refusal whose head is not "OK".
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tr::gameserver {

// Serialises a body so that it can never hold the "###" separator: every '#' (only ever inside a
// string) is written as its \u escape.
std::string encodeBody(const nlohmann::json& body);

std::string okEnvelope(const nlohmann::json& body);

// Head and tail "ERROR", body {"error": reason}.
std::string errorEnvelope(std::string_view reason);

}  // namespace tr::gameserver
