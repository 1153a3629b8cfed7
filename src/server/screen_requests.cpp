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

std::shared_ptr<platform::PendingWork> newWork() {
  platform::Runtime& rt = shell::runtime();
  return std::make_shared<platform::PendingWork>(rt.http(), rt.timers());
}

}  // namespace

platform::RequestHandle downloadYesterday(std::function<void()> success, std::function<void()> failure) {
  shell::stdReq().globals.yesterday.reset();
  auto work = newWork();
  work->request(
      "POST", buildApiUrl("zq_get_yesterday"), kRequestTimeoutMs,
      [success = std::move(success), failure = std::move(failure)](const platform::HttpResult& result) {
        Unpacked u;
        if (!result.isError) u = unpackResponse(result.response);
        if (!u.ok() || !isShowableYesterday(*u.body)) {
          call(failure);
          return;
        }
        shell::stdReq().globals.yesterday = std::move(*u.body);
        call(success);
      });
  return platform::RequestHandle(work);
}

platform::RequestHandle getCountryResultsList(const std::optional<ParamValue>& id,
                                              std::function<void()> success, std::function<void()> failure) {
  if (!id) shell::stopProgram("No ID");
  shell::stdReq().globals.CountryResultsList.reset();
  auto work = newWork();
  std::weak_ptr<platform::PendingWork> weak = work;
  work->request(
      "POST", buildApiUrl("zq_get_countries", {{"CURRENTID", *id}}), kRequestTimeoutMs,
      [weak, success = std::move(success), failure = std::move(failure)](const platform::HttpResult& result) {
        Unpacked u;
        if (!result.isError) u = unpackResponse(result.response);
        std::function<void()> next = failure;
        if (u.ok() && isCountryList(*u.body)) {
          shell::stdReq().globals.CountryResultsList = std::move(*u.body);
          next = success;
        }
        if (auto work = weak.lock()) work->after(kCountryCallbackDelayMs, [next] { call(next); });
      });
  return platform::RequestHandle(work);
}

platform::RequestHandle addDeviceToPushList(const std::string& pushId, const std::string& /*deviceId*/,
                                            const std::string& platformName, std::int64_t tzOffsetSeconds,
                                            int minute, std::function<void()> success) {
  const std::string url = buildApiUrl("zq_add_pushID", {{"PID", pushId},
                                                        {"PLATFORM", platformName},
                                                        {"TZ", tzOffsetSeconds},
                                                        {"MINUTES", std::int64_t{minute}}});
  auto work = newWork();
  work->request("POST", url, kRequestTimeoutMs,
                [success = std::move(success)](const platform::HttpResult& result) {
                  if (result.isError) {
                    shell::wwprint("Error registering pushID", shell::Channel::pid);
                    return;
                  }
                  call(success);
                });
  return platform::RequestHandle(work);
}

}  // namespace tr::server
