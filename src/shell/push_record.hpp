// The push service's record of this device, fetched at start-up when a "pushID" is stored:
// a GET of <push API base>/api/v1/players/<id as a path segment> with a 15 s time-out.
#pragma once

#include <string>

namespace tr::platform {
class Http;
}

namespace tr::shell {

struct Globals;
class Dbug;

inline constexpr double kPushRecordTimeoutMs = 15000;

// The record's address: the id as one path segment (shell/url_encoding.hpp).
std::string pushRecordUrl(const std::string& pushApiBaseUrl, const std::string& pushId);

// Sends the request; its completion sets `pushPlayerRecord` or logs why it could not.
// Nothing is sent when pushApiBaseUrl is empty (the failure is logged as a network error).
void requestPushPlayerRecord(platform::Http& http, const std::string& pushApiBaseUrl,
                             const std::string& pushId, Globals& globals, const Dbug& dbug);

}  // namespace tr::shell
