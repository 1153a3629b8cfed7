#include "scenes/screens/record_fields.hpp"

#include <cctype>

#include "server/record_checks.hpp"

namespace tr::scenes {

std::optional<std::string> textField(const platform::Json& record, const std::string& key) {
  return server::lenientText(record, key);
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace tr::scenes
