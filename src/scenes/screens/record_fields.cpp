#include "scenes/screens/record_fields.hpp"

#include <cctype>

#include "shell/records.hpp"

namespace tr::scenes {

std::optional<std::string> textField(const platform::Json& record, const std::string& key) {
  return shell::lenientText(record, key);
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace tr::scenes
