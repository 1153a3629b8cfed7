#include "platform/json.hpp"

namespace tr::platform {

JsonDecoded decodeJson(const std::string& text) {
  JsonDecoded out;
  try {
    out.value = Json::parse(text);
  } catch (const Json::parse_error& e) {
    out.error.position = e.byte;
    out.error.message = e.what();
  } catch (const Json::exception& e) {
    out.error.message = e.what();
  }
  return out;
}

}  // namespace tr::platform
