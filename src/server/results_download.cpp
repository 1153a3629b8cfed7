#include "server/results_download.hpp"

#include <memory>
#include <string>

#include "platform/runtime.hpp"
#include "server/protocol.hpp"
#include "server/record_checks.hpp"
#include "shell/network.hpp"
#include "shell/stdreq.hpp"

namespace tr::server {

namespace {

using platform::Json;

// The puzzle's answer i (1..6) and its definition, when it has that answer.
const Json* answer(const std::optional<Json>& anagram, int i) {
  if (!anagram || !anagram->is_object()) return nullptr;
  auto it = anagram->find("s" + std::to_string(i));
  return it != anagram->end() && it->is_string() ? &*it : nullptr;
}

const Json* definition(const std::optional<Json>& anagram, int i) {
  auto it = anagram->find("d" + std::to_string(i));
  return it != anagram->end() ? &*it : nullptr;
}

using Work = std::shared_ptr<platform::PendingWork>;

void callBackLater(const Work& work, std::function<void()> done) {
  work->after(kResultsCallbackDelayMs, [done = std::move(done)] {
    if (done) done();
  });
}

void giveUp() {
  makeDummyResults();
  (*shell::stdReq().globals.results)["fromServer"] = false;
}

void requestResults(const Work& work, std::shared_ptr<std::function<void()>> done);

void resultsCompleted(const Work& work, const platform::HttpResult& result,
                      std::shared_ptr<std::function<void()>> done) {
  const shell::StdReq req = shell::stdReq();
  shell::Globals& g = req.globals;
  g.downloadCount = g.downloadCount.value_or(0) + 1;
  const bool mayRepeat = *g.downloadCount == 1;
  Unpacked u;
  if (!result.isError) u = unpackResponse(result.response);
  const bool repeatable = result.isError || u.failure == Unpacked::Failure::tail;
  if (repeatable && mayRepeat) {
    work->after(kResultsRetryMs, [w = std::weak_ptr(work), done] {
      if (auto work = w.lock()) requestResults(work, done);
    });
    return;
  }
  if (u.ok() && isShowableResults(*u.body)) {
    // The record is kept whatever slips it has; without one solution it can list, it lists the
    // puzzle's answers (without counts) and keeps its figures.
    if (readResults(*u.body)->solutions.empty()) (*u.body)["solutions"] = puzzleSolutions();
    g.results = std::move(*u.body);
    fillDefinitions();
    (*g.results)["fromServer"] = true;
  } else {
    if (u.failure == Unpacked::Failure::json)
      req.dbug.wwprint("zq_get_results: JSON error at " + std::to_string(u.jsonError.position) + ": " +
                           u.jsonError.message,
                       shell::Channel::zq_result);
    else if (u.ok())
      req.dbug.wwprint("zq_get_results: the results record has no usable solutions",
                       shell::Channel::zq_result);
    giveUp();
  }
  callBackLater(work, *done);
}

void requestResults(const Work& work, std::shared_ptr<std::function<void()>> done) {
  const shell::StdReq req = shell::stdReq();
  shell::Globals& g = req.globals;
  const auto id = g.anagram ? puzzleIdParam(*g.anagram) : std::nullopt;
  // The record shown stays until a new one has arrived: a screen left and entered again while
  // this runs shows the old one, never an empty screen.
  if (!id || !g.solution) return;
  const std::string url =
      buildApiUrl("zq_get_results",
                  {{"CURRENTID", *id}, {"SOLUTION", *g.solution}, {"VERSION", req.constants.API_VERSION}});
  work->request("POST", url, kRequestTimeoutMs,
                [w = std::weak_ptr(work), done](const platform::HttpResult& r) {
                  if (auto work = w.lock()) resultsCompleted(work, r, done);
                });
}

}  // namespace

platform::RequestHandle downloadResults(std::function<void()> done) {
  platform::Runtime& rt = shell::runtime();
  auto work = std::make_shared<platform::PendingWork>(rt.http(), rt.timers());
  // The probe is a step of the chain, so a player on a network that swallows packets does not
  // see the game stand still for its time-out.
  auto callback = std::make_shared<std::function<void()>>(std::move(done));
  shell::probeNetwork(*work, [w = std::weak_ptr(work), callback](bool reachable) {
    auto work = w.lock();
    if (!work) return;
    if (!reachable) {
      giveUp();
      callBackLater(work, *callback);
      return;
    }
    shell::stdReq().globals.downloadCount = 0;
    requestResults(work, callback);
  });
  return platform::RequestHandle(work);
}

void makeDummyResults() { shell::stdReq().globals.results = Json{{"solutions", puzzleSolutions()}}; }

platform::Json puzzleSolutions() {
  shell::Globals& g = shell::stdReq().globals;
  Json solutions = Json::array();
  for (int i = 1; i <= 6; ++i) {
    const Json* word = answer(g.anagram, i);
    if (!word) continue;
    Json entry = {{"word", *word}, {"count", -1}};
    if (const Json* def = definition(g.anagram, i)) entry["def"] = *def;
    solutions.push_back(std::move(entry));
  }
  return solutions;
}

void fillDefinitions() {
  shell::Globals& g = shell::stdReq().globals;
  if (!g.results || !g.results->is_object()) return;
  auto solutions = g.results->find("solutions");
  if (solutions == g.results->end() || !solutions->is_array()) return;
  for (Json& entry : *solutions) {
    if (!entry.is_object()) continue;
    const Json* def = nullptr;
    auto word = entry.find("word");
    for (int i = 1; i <= 6 && word != entry.end(); ++i) {
      const Json* s = answer(g.anagram, i);
      if (s && *s == *word) {
        def = definition(g.anagram, i);
        break;
      }
    }
    if (def)
      entry["def"] = *def;
    else
      entry.erase("def");
  }
}

}  // namespace tr::server
