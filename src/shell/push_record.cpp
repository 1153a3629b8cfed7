#include "shell/push_record.hpp"

#include "platform/http.hpp"
#include "platform/json.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"
#include "shell/url_encoding.hpp"

namespace tr::shell {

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
                 platform::JsonDecoded decoded = platform::decodeJson(trim(result.response));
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
