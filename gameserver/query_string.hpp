// Decodes a request's query string the way the game encodes it: "+" is a space and "%XX" a byte.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tr::gameserver {

// The parameters after the first '?' of a request target, in order; a malformed escape is kept as
// written, so the value then fails its own check.
std::multimap<std::string, std::string> parseQuery(std::string_view target);

std::string decodeQueryComponent(std::string_view text);

}  // namespace tr::gameserver
