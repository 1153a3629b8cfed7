// A stand-in of the push service's web API, in the process: it answers the start-up fetch of this
// device's record (GET <base>/api/v1/players/<id>) with the answer a setting chooses, so that a
// desktop run can play a subscribed or an unsubscribed device, one the service does not know, or
// a service that cannot be reached. It answers at the next loop pass, like a network completion.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http.hpp"

namespace tr::platform {
class Timers;
}

namespace tr::shell {

enum class PushRecordAnswer { subscribed, notSubscribed, noRecord, failure };

// "subscribed", "not-subscribed", "no-record", "failure"; nullopt for anything else.
std::optional<PushRecordAnswer> pushRecordAnswerNamed(std::string_view name);
const char* pushRecordAnswerName(PushRecordAnswer answer);

inline constexpr const char* kPushRecordStandInBase = "http://push-api.standin.invalid";

class PushRecordStandIn final : public platform::Http {
 public:
  PushRecordStandIn(platform::Timers& timers, PushRecordAnswer answer,
                    std::function<void(const std::string&)> trace = {});
  ~PushRecordStandIn() override;

  platform::RequestId request(const std::string& method, const std::string& url, double timeoutMs,
                              std::function<void(const platform::HttpResult&)> onComplete) override;
  void cancel(platform::RequestId id) override;
  void poll() override {}  // completions come through the timers
  std::size_t inFlight() const override { return pending_.size(); }

  // What it answers for one request (the record names the id it was asked for).
  platform::HttpResult answerFor(const std::string& method, const std::string& url) const;

 private:
  platform::Timers& timers_;
  PushRecordAnswer answer_;
  std::function<void(const std::string&)> trace_;
  platform::RequestId nextId_ = 1;
  std::map<platform::RequestId, std::uint64_t> pending_;  // request -> its timer
};

}  // namespace tr::shell
