#include "shell/push_record_standin.hpp"

#include "platform/json.hpp"
#include "platform/timers.hpp"
#include "shell/url_encoding.hpp"

namespace tr::shell {

namespace {

constexpr std::string_view kPlayersPath = "/api/v1/players/";

constexpr struct {
  PushRecordAnswer answer;
  const char* name;
} kAnswerNames[] = {
    {PushRecordAnswer::subscribed, "subscribed"},
    {PushRecordAnswer::notSubscribed, "not-subscribed"},
    {PushRecordAnswer::noRecord, "no-record"},
    {PushRecordAnswer::failure, "failure"},
};

platform::HttpResult answered(long status, const platform::Json& body) {
  return {false, "", status, body.dump()};
}

}  // namespace

std::optional<PushRecordAnswer> pushRecordAnswerNamed(std::string_view name) {
  for (const auto& a : kAnswerNames)
    if (name == a.name) return a.answer;
  return std::nullopt;
}

const char* pushRecordAnswerName(PushRecordAnswer answer) {
  for (const auto& a : kAnswerNames)
    if (answer == a.answer) return a.name;
  return "?";
}

PushRecordStandIn::PushRecordStandIn(platform::Timers& timers, PushRecordAnswer answer,
                                     std::function<void(const std::string&)> trace)
    : timers_(timers), answer_(answer), trace_(std::move(trace)) {}

PushRecordStandIn::~PushRecordStandIn() {
  for (const auto& [id, timer] : pending_) timers_.cancel(timer);
}

platform::HttpResult PushRecordStandIn::answerFor(const std::string& method, const std::string& url) const {
  if (answer_ == PushRecordAnswer::failure) return {true, "push service unreachable (stand-in)", 0, ""};
  const auto at = url.find(kPlayersPath);
  std::optional<std::string> id;
  if (method == "GET" && at != std::string::npos) id = formDecode(url.substr(at + kPlayersPath.size()));
  if (!id || id->empty() || answer_ == PushRecordAnswer::noRecord)
    return answered(404, {{"errors", {"No user with this id found"}}});
  const bool subscribed = answer_ == PushRecordAnswer::subscribed;
  return answered(200, {{"id", *id},
                        {"invalid_identifier", !subscribed},
                        {"notification_types", subscribed ? 1 : -2},
                        {"session_count", 1}});
}

platform::RequestId PushRecordStandIn::request(const std::string& method, const std::string& url, double,
                                               std::function<void(const platform::HttpResult&)> onComplete) {
  const platform::RequestId id = nextId_++;
  if (onSend) onSend(id, method, url);
  platform::HttpResult result = answerFor(method, url);
  if (trace_)
    trace_("push-api " + method + " " + url + " -> " + pushRecordAnswerName(answer_) + " " +
           (result.isError ? "error" : std::to_string(result.status)));
  pending_[id] = timers_.performWithDelay(0, [this, id, result, onComplete = std::move(onComplete)] {
    pending_.erase(id);
    if (onDone) onDone(id, result);
    if (onComplete) onComplete(result);
  });
  return id;
}

void PushRecordStandIn::cancel(platform::RequestId id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  timers_.cancel(it->second);
  pending_.erase(it);
}

}  // namespace tr::shell
