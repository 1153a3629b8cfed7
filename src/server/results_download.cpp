#include "server/results_download.hpp"

#include <memory>
#include <string>

#include "server/protocol.hpp"
#include "server/record_checks.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"
#include "shell/network.hpp"

namespace tr::server {

namespace {

using platform::Json;

using Work = std::shared_ptr<platform::PendingWork>;

void callBackLater(const Work& work, std::function<void()> done) {
  work->after(kResultsCallbackDelayMs, [done = std::move(done)] {
    if (done) done();
  });
}

// A refresh that fails leaves the server's record of this puzzle as it is: the record made from
// the puzzle has no figures, and would put an empty screen in place of a full one.
void giveUp(shell::Globals& g) {
  const bool serversOwn = g.results && g.results->fromServer && g.puzzle && g.results->id == g.puzzle->id;
  if (!serversOwn) g.results = shell::readResults(makeDummyResults(g.puzzle));
}

void requestResults(const ServerApi& api, const Work& work, std::shared_ptr<std::function<void()>> done);

void resultsCompleted(const ServerApi& api, const Work& work, const platform::HttpResult& result,
                      std::shared_ptr<std::function<void()>> done) {
  shell::Globals& g = api.records;
  g.downloadCount = g.downloadCount.value_or(0) + 1;
  const bool mayRepeat = *g.downloadCount == 1;
  Unpacked u;
  if (!result.isError) u = unpackResponse(result.response);
  const bool repeatable = result.isError || u.failure == Unpacked::Failure::tail;
  if (repeatable && mayRepeat) {
    work->after(kResultsRetryMs, [api, w = std::weak_ptr(work), done] {
      if (auto work = w.lock()) requestResults(api, work, done);
    });
    return;
  }
  const std::optional<shell::Results> read = u.ok() ? shell::readResults(*u.body) : std::nullopt;
  if (read) {
    // The record is kept whatever slips it has; without one solution it can list, it lists the
    // puzzle's answers (without counts) and keeps its figures. The definitions are the puzzle's,
    // put in before the one decoding the game keeps.
    if (read->solutions.empty()) (*u.body)["solutions"] = puzzleSolutions(g.puzzle);
    g.results = shell::readResults(fillDefinitions(std::move(*u.body), g.puzzle));
    g.results->fromServer = true;
  } else {
    if (u.failure == Unpacked::Failure::json)
      api.dbug.wwprint("zq_get_results: JSON error at " + std::to_string(u.jsonError.position) + ": " +
                           u.jsonError.message,
                       shell::Channel::zq_result);
    else if (u.ok())
      api.dbug.wwprint("zq_get_results: the results record has no usable solutions",
                       shell::Channel::zq_result);
    giveUp(g);
  }
  callBackLater(work, *done);
}

void requestResults(const ServerApi& api, const Work& work, std::shared_ptr<std::function<void()>> done) {
  const shell::Globals& g = api.records;
  const auto id = g.puzzle ? std::optional<ParamValue>(g.puzzle->id) : std::nullopt;
  // The record shown stays until a new one has arrived: a screen left and entered again while
  // this runs shows the old one, never an empty screen.
  if (!id || !g.solution) return;
  const std::string url =
      api.url("zq_get_results", {{"CURRENTID", *id}, {"SOLUTION", *g.solution}, {"VERSION", api.apiVersion}});
  work->request("POST", url, kRequestTimeoutMs,
                [api, w = std::weak_ptr(work), done](const platform::HttpResult& r) {
                  if (auto work = w.lock()) resultsCompleted(api, work, r, done);
                });
}

}  // namespace

platform::RequestHandle downloadResults(const ServerApi& api, std::function<void()> done) {
  auto work = api.newWork();
  // The probe is a step of the chain, so a player on a network that swallows packets does not
  // see the game stand still for its time-out.
  auto callback = std::make_shared<std::function<void()>>(std::move(done));
  shell::probeNetwork(*work, api.probeHost, api.probePort, api.dbug,
                      [api, w = std::weak_ptr(work), callback](bool reachable) {
                        auto work = w.lock();
                        if (!work) return;
                        if (!reachable) {
                          giveUp(api.records);
                          callBackLater(work, *callback);
                          return;
                        }
                        api.records.downloadCount = 0;
                        requestResults(api, work, callback);
                      });
  return platform::RequestHandle(work);
}

platform::Json makeDummyResults(const std::optional<shell::Puzzle>& puzzle) {
  return Json{{"solutions", puzzleSolutions(puzzle)}};
}

platform::Json puzzleSolutions(const std::optional<shell::Puzzle>& puzzle) {
  Json solutions = Json::array();
  if (!puzzle) return solutions;
  for (std::size_t i = 0; i < puzzle->solutions.size(); ++i) {
    Json entry = {{"word", puzzle->solutions[i]}, {"count", -1}};
    if (const auto& def = puzzle->definitions[i]) entry["def"] = *def;
    solutions.push_back(std::move(entry));
  }
  return solutions;
}

platform::Json fillDefinitions(Json results, const std::optional<shell::Puzzle>& puzzle) {
  if (!results.is_object()) return results;
  auto solutions = results.find("solutions");
  if (solutions == results.end() || !solutions->is_array()) return results;
  for (Json& entry : *solutions) {
    if (!entry.is_object()) continue;
    const std::optional<std::string>* def = nullptr;
    auto word = entry.find("word");
    for (std::size_t i = 0; puzzle && i < puzzle->solutions.size() && word != entry.end(); ++i) {
      if (*word == puzzle->solutions[i]) {
        def = &puzzle->definitions[i];
        break;
      }
    }
    if (def && *def)
      entry["def"] = **def;
    else
      entry.erase("def");
  }
  return results;
}

}  // namespace tr::server
