#include "server/screen_requests.hpp"

#include "platform/runtime.hpp"
#include "server/record_checks.hpp"
#include "shell/fatal.hpp"
#include "shell/stdreq.hpp"

namespace tr::server {

namespace {

void call(const std::function<void()>& fn) {
  if (fn) fn();
}

}  // namespace

void downloadYesterday(std::function<void()> success, std::function<void()> failure) {
  shell::stdReq().globals.yesterday.reset();
  shell::runtime().http().request(
      "POST", buildApiUrl("zq_get_yesterday"), kRequestTimeoutMs,
      [success = std::move(success), failure = std::move(failure)](const platform::HttpResult& result) {
        Unpacked u;
        if (!result.isError) u = unpackResponse(result.response);
        if (!u.ok()) {
          call(failure);
          return;
        }
        shell::stdReq().globals.yesterday = std::move(*u.body);
        call(success);
      });
}

void getCountryResultsList(const std::optional<ParamValue>& id, std::function<void()> success,
                           std::function<void()> failure) {
  if (!id) shell::stopProgram("No ID");
  shell::stdReq().globals.CountryResultsList.reset();
  shell::runtime().http().request(
      "POST", buildApiUrl("zq_get_countries", {{"CURRENTID", *id}}), kRequestTimeoutMs,
      [success = std::move(success), failure = std::move(failure)](const platform::HttpResult& result) {
        Unpacked u;
        if (!result.isError) u = unpackResponse(result.response);
        std::function<void()> next = failure;
        if (u.ok() && isCountryList(*u.body)) {
          shell::stdReq().globals.CountryResultsList = std::move(*u.body);
          next = success;
        }
        shell::runtime().timers().performWithDelay(kCountryCallbackDelayMs, [next] { call(next); });
      });
}

void addDeviceToPushList(const std::string& pushId, const std::string& /*deviceId*/,
                         const std::string& platformName, std::int64_t tzOffsetSeconds, int minute,
                         std::function<void()> success) {
  const std::string url = buildApiUrl("zq_add_pushID", {{"PID", pushId},
                                                        {"PLATFORM", platformName},
                                                        {"TZ", tzOffsetSeconds},
                                                        {"MINUTES", std::int64_t{minute}}});
  shell::runtime().http().request("POST", url, kRequestTimeoutMs,
                                  [success = std::move(success)](const platform::HttpResult& result) {
                                    if (result.isError) {
                                      shell::wwprint("Error registering pushID", shell::Channel::pid);
                                      return;
                                    }
                                    call(success);
                                  });
}

}  // namespace tr::server
