// The push service's record of this device, fetched at start-up when a "pushID" is stored:
// a GET of <push API base>/api/v1/players/<id as a path segment> with a 15 s time-out. On the
// desktop, with no push service, a stand-in answers instead, as the service would.
#pragma once

#include <optional>
#include <string>

namespace tr::platform {
class Http;
class Timers;
}  // namespace tr::platform

namespace tr::shell {

struct Globals;
class Dbug;

inline constexpr double kPushRecordTimeoutMs = 15000;

// What the desktop stand-in of the push service answers for a device's record.
enum class PushRecordStandIn {
  subscribed,     // a record with invalid_identifier false
  notSubscribed,  // a record with invalid_identifier true
  noRecord,       // the service's "no such player" answer: a record without the field
  failure,        // no answer: a network error
};
std::optional<PushRecordStandIn> parsePushRecordStandIn(const std::string& name);  // "subscribed", ...

// Every byte but the unreserved letters, digits, "-", "_" and "~" percent-encoded, so the id is
// one path segment whatever it holds ("." too, so ".." cannot climb the path).
std::string encodePathSegment(const std::string& text);
std::string pushRecordUrl(const std::string& pushApiBaseUrl, const std::string& pushId);

// Sends the request; its completion sets `pushPlayerRecord` or logs why it could not.
// Nothing is sent when pushApiBaseUrl is empty (the failure is logged as a network error).
void requestPushPlayerRecord(platform::Http& http, const std::string& pushApiBaseUrl,
                             const std::string& pushId, Globals& globals, const Dbug& dbug);

// The stand-in's answer, delivered on the next loop pass like a completion; the call is logged on
// the `pid` channel.
void standInPushPlayerRecord(platform::Timers& timers, PushRecordStandIn answer, const std::string& pushId,
                             Globals& globals, const Dbug& dbug);

}  // namespace tr::shell
