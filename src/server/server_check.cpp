#include "server/server_check.hpp"

#include "platform/runtime.hpp"
#include "server/protocol.hpp"
#include "server/record_checks.hpp"
#include "shell/day.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"

namespace tr::server {

bool newPuzzleIsOut(const platform::HttpResult& result) {
  if (result.isError) return false;
  const Unpacked u = unpackResponse(result.response, TailCheck::untrimmed);
  if (!u.ok() || !u.body->is_object()) return false;
  auto status = u.body->find("status");
  return status != u.body->end() && status->is_number() && status->get<double>() == 1;
}

bool updateServerCheck(const ServerApi& api, const platform::Clock& clock, platform::SceneManager& scenes) {
  if (!shell::needToDownload(api.records.puzzle, clock)) return false;
  const std::string url = api.url("zq_check_current", {{"CURRENTID", currentIdParam(api.records.puzzle)}});
  api.http.request("POST", url, kRequestTimeoutMs,
                   [&timers = api.timers, &dbug = api.dbug, &scenes](const platform::HttpResult& result) {
                     if (result.isError) {
                       dbug.wwprint("updateServerCheck, NETWORK ERROR.");
                       return;
                     }
                     if (!newPuzzleIsOut(result)) return;
                     timers.performWithDelay(kOpenLoadingDelayMs,
                                             [&scenes] { scenes.gotoScene("sceneLoading"); });
                   });
  return true;
}

}  // namespace tr::server
