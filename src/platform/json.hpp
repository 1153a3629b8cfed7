// JSON through nlohmann-json; decoding reports a failure as a value with a position and a message.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

namespace tr::platform {

using Json = nlohmann::json;

struct JsonError {
  std::size_t position = 0;  // byte offset where the decoder stopped (1-based, as the decoder counts)
  std::string message;
};

struct JsonDecoded {
  std::optional<Json> value;
  JsonError error;  // meaningful when value is empty
  explicit operator bool() const { return value.has_value(); }
};

JsonDecoded decodeJson(const std::string& text);

}  // namespace tr::platform
