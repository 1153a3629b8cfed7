#include "server/server_check.hpp"

#include "platform/runtime.hpp"
#include "server/protocol.hpp"
#include "server/record_checks.hpp"
#include "shell/day.hpp"
#include "shell/stdreq.hpp"

namespace tr::server {

bool newPuzzleIsOut(const platform::HttpResult& result) {
  if (result.isError) return false;
  const Unpacked u = unpackResponse(result.response, TailCheck::untrimmed);
  if (!u.ok() || !u.body->is_object()) return false;
  auto status = u.body->find("status");
  return status != u.body->end() && status->is_number() && status->get<double>() == 1;
}

bool updateServerCheck() {
  if (!shell::needToDownload()) return false;
  platform::Runtime& rt = shell::runtime();
  const std::string url =
      buildApiUrl("zq_check_current", {{"CURRENTID", currentIdParam(shell::stdReq().globals.anagram)}});
  rt.http().request("POST", url, kRequestTimeoutMs, [&rt](const platform::HttpResult& result) {
    if (result.isError) {
      shell::wwprint("updateServerCheck, NETWORK ERROR.");
      return;
    }
    if (!newPuzzleIsOut(result)) return;
    rt.timers().performWithDelay(kOpenLoadingDelayMs, [&rt] { rt.scenes().gotoScene("sceneLoading"); });
  });
  return true;
}

}  // namespace tr::server
