#include "shell/push_record.hpp"

#include "platform/http.hpp"
#include "platform/json.hpp"
#include "platform/timers.hpp"
#include "server/protocol.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"

namespace tr::shell {

namespace {

std::string failureLine(const std::string& pushId) {
  return "Error getting player record for (" + pushId + ")";
}

// The completion, shared by the service and its stand-in.
void acceptRecord(const platform::HttpResult& result, const std::string& pushId, Globals& globals,
                  const Dbug& dbug) {
  if (result.isError) {
    dbug.wwprint(failureLine(pushId), Channel::pid);
    return;
  }
  platform::JsonDecoded decoded = platform::decodeJson(server::trim(result.response));
  if (!decoded) {
    dbug.wwprint("Decode of player record failed at " + std::to_string(decoded.error.position) + ": " +
                     decoded.error.message,
                 Channel::top);
    return;
  }
  globals.pushPlayerRecord = std::move(decoded.value);
}

platform::HttpResult standInAnswer(PushRecordStandIn answer, const std::string& pushId) {
  platform::HttpResult r;
  switch (answer) {
    case PushRecordStandIn::subscribed:
    case PushRecordStandIn::notSubscribed:
      r.status = 200;
      r.response =
          platform::Json{{"id", pushId}, {"invalid_identifier", answer == PushRecordStandIn::notSubscribed}}
              .dump();
      break;
    case PushRecordStandIn::noRecord:
      r.status = 404;
      r.response = R"({"errors":["No user with this id found"]})";
      break;
    case PushRecordStandIn::failure:
      r.isError = true;
      r.errorText = "the stand-in push service does not answer";
      break;
  }
  return r;
}

}  // namespace

std::optional<PushRecordStandIn> parsePushRecordStandIn(const std::string& name) {
  if (name == "subscribed") return PushRecordStandIn::subscribed;
  if (name == "not-subscribed") return PushRecordStandIn::notSubscribed;
  if (name == "no-record") return PushRecordStandIn::noRecord;
  if (name == "failure") return PushRecordStandIn::failure;
  return std::nullopt;
}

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
  if (pushApiBaseUrl.empty()) {
    dbug.wwprint(failureLine(pushId), Channel::pid);
    return;
  }
  http.request("GET", pushRecordUrl(pushApiBaseUrl, pushId), kPushRecordTimeoutMs,
               [&globals, &dbug, pushId](const platform::HttpResult& result) {
                 acceptRecord(result, pushId, globals, dbug);
               });
}

void standInPushPlayerRecord(platform::Timers& timers, PushRecordStandIn answer, const std::string& pushId,
                             Globals& globals, const Dbug& dbug) {
  dbug.wwprint("Push service stand-in: GET /api/v1/players/" + encodePathSegment(pushId), Channel::pid);
  timers.performWithDelay(0, [answer, pushId, &globals, &dbug] {
    acceptRecord(standInAnswer(answer, pushId), pushId, globals, dbug);
  });
}

}  // namespace tr::shell
