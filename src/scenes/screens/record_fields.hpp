// Reading the fields of a server record leniently: a number may come as a number or as a string
// of digits, a text as a text or a number; anything else reads as absent.
#pragma once

#include <optional>
#include <string>

#include "platform/json.hpp"

namespace tr::scenes {

std::optional<double> numberField(const platform::Json& record, const std::string& key);
std::optional<std::string> textField(const platform::Json& record, const std::string& key);
std::string upper(std::string text);

}  // namespace tr::scenes
