#include "shell/push_record.hpp"

#include "platform/http.hpp"
#include "platform/json.hpp"
#include "server/protocol.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"

namespace tr::shell {

std::string encodePathSegment(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string pushRecordUrl(const std::string& pushApiBaseUrl, const std::string& pushId) {
  std::string base = pushApiBaseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/api/v1/players/" + encodePathSegment(pushId);
}

void requestPushPlayerRecord(platform::Http& http, const std::string& pushApiBaseUrl,
                             const std::string& pushId, Globals& globals, const Dbug& dbug) {
  const std::string failure = "Error getting player record for (" + pushId + ")";
  if (pushApiBaseUrl.empty()) {
    dbug.wwprint(failure, Channel::pid);
    return;
  }
  http.request("GET", pushRecordUrl(pushApiBaseUrl, pushId), kPushRecordTimeoutMs,
               [&globals, &dbug, failure](const platform::HttpResult& result) {
                 if (result.isError) {
                   dbug.wwprint(failure, Channel::pid);
                   return;
                 }
                 platform::JsonDecoded decoded = platform::decodeJson(server::trim(result.response));
                 if (!decoded) {
                   dbug.wwprint("Decode of player record failed at " +
                                    std::to_string(decoded.error.position) + ": " + decoded.error.message,
                                Channel::top);
                   return;
                 }
                 globals.pushPlayerRecord = std::move(decoded.value);
               });
}

}  // namespace tr::shell
