#include "server/screen_requests.hpp"

#include "platform/request_handle.hpp"
#include "server/record_checks.hpp"
#include "shell/dbug.hpp"
#include "shell/fatal.hpp"
#include "shell/globals.hpp"

namespace tr::server {

namespace {

void call(const std::function<void()>& fn) {
  if (fn) fn();
}

}  // namespace

platform::RequestHandle downloadYesterday(const ServerApi& api, std::function<void()> success,
                                          std::function<void()> failure) {
  api.records.yesterday.reset();
  auto work = api.newWork();
  work->request("POST", api.url("zq_get_yesterday"), kRequestTimeoutMs,
                [&records = api.records, success = std::move(success),
                 failure = std::move(failure)](const platform::HttpResult& result) {
                  Unpacked u;
                  if (!result.isError) u = unpackResponse(result.response);
                  std::optional<shell::Yesterday> record;
                  if (u.ok()) record = shell::readYesterday(*u.body);
                  if (!record) {
                    call(failure);
                    return;
                  }
                  records.yesterday = std::move(record);
                  call(success);
                });
  return platform::RequestHandle(work);
}

platform::RequestHandle getCountryResultsList(const ServerApi& api, const std::optional<ParamValue>& id,
                                              std::function<void()> success, std::function<void()> failure) {
  if (!id) shell::stopProgram("No ID");
  api.records.CountryResultsList.reset();
  auto work = api.newWork();
  std::weak_ptr<platform::PendingWork> weak = work;
  work->request("POST", api.url("zq_get_countries", {{"CURRENTID", *id}}), kRequestTimeoutMs,
                [&records = api.records, weak, success = std::move(success),
                 failure = std::move(failure)](const platform::HttpResult& result) {
                  Unpacked u;
                  if (!result.isError) u = unpackResponse(result.response);
                  std::function<void()> next = failure;
                  if (u.ok() && shell::isCountryList(*u.body)) {
                    records.CountryResultsList = std::move(*u.body);
                    next = success;
                  }
                  if (auto work = weak.lock()) work->after(kCountryCallbackDelayMs, [next] { call(next); });
                });
  return platform::RequestHandle(work);
}

platform::RequestHandle addDeviceToPushList(const ServerApi& api, const std::string& pushId,
                                            const std::string& /*deviceId*/, const std::string& platformName,
                                            std::int64_t tzOffsetSeconds, int minute,
                                            std::function<void()> success) {
  const std::string url = api.url("zq_add_pushID", {{"PID", pushId},
                                                    {"PLATFORM", platformName},
                                                    {"TZ", tzOffsetSeconds},
                                                    {"MINUTES", std::int64_t{minute}}});
  auto work = api.newWork();
  work->request("POST", url, kRequestTimeoutMs,
                [&dbug = api.dbug, success = std::move(success)](const platform::HttpResult& result) {
                  if (result.isError) {
                    dbug.wwprint("Error registering pushID", shell::Channel::pid);
                    return;
                  }
                  call(success);
                });
  return platform::RequestHandle(work);
}

}  // namespace tr::server
