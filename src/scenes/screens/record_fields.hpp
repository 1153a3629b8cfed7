// Reading the fields of the records the screens are still handed as JSON (the popup's parameters,
// the country list) leniently: a text may come as a text or a number; anything else reads as
// absent.
#pragma once

#include <optional>
#include <string>

#include "platform/json.hpp"

namespace tr::scenes {

std::optional<std::string> textField(const platform::Json& record, const std::string& key);
std::string upper(std::string text);

}  // namespace tr::scenes
