/*
 * Runs a download as a chain of requests and timers. Each finished request raises the count, and
 * judgeAnagramResponse turns the answer and that count into an outcome without touching any state.
 * completed then carries the outcome out: it logs, stores the puzzle, shows the message, and sets
 * a timer for a repeat or for opening the game. The pending request and timer ids tell whether the
 * download is running and what cancel has to stop.
 */
#include "server/download_anagram.hpp"

#include "platform/runtime.hpp"
#include "server/protocol.hpp"
#include "server/record_checks.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"

namespace tr::server {

namespace {

const std::string kNetworkProblem =
    "PROBLEM DOWNLOADING ANAGRAM FOR TODAY, WILL TRY AGAIN, CHECK YOU HAVE INTERNET.||ATTEMPT ";
const std::string kGaveUpNetwork = "3 FAILED ATTEMPTS|PLEASE COME BACK LATER...";
const std::string kGaveUpHead = "3 FAILED ATTEMPTS.|PLEASE COME BACK LATER...";
const std::string kIncomplete = "DATA STREAM INCOMPLETE, TRYING AGAIN...";
const std::string kGaveUpTail = "3 DOWNLOAD ATTEMPTS HAVE FAILED, PLEASE COME BACK LATER...";
const std::string kBadData = "THERE IS A PROBLEM WITH THE DATA, PLEASE CONTACT SUPPORT.";
const std::string kGotIt = "GOT IT...";

AnagramOutcome retryOrStop(int downloadCount, std::string retryMessage, double retryMs,
                           std::string stopMessage) {
  AnagramOutcome out;
  // The count already includes the request just finished, so 1, 2 and 3 lead to a repeat and 4
  // stops: one first request and three repeats.
  if (downloadCount <= kMaxDownloadRepeats) {
    out.message = std::move(retryMessage);
    out.retryAfterMs = retryMs;
  } else {
    out.message = std::move(stopMessage);
  }
  return out;
}

// Sets neither a retry nor `openGame`, so the download ends here with the message; the reason goes
// to the debug line.
AnagramOutcome badData(std::string why) {
  AnagramOutcome out;
  out.message = kBadData;
  out.debugLine = "zq_get_current: " + why;
  return out;
}

bool hasStatusOne(const platform::Json& body) {
  if (!body.is_object()) return false;
  auto status = body.find("status");
  // A numeric 1.0 passes, but the string "1" does not.
  return status != body.end() && status->is_number() && status->get<double>() == 1;
}

}  // namespace

AnagramOutcome judgeAnagramResponse(const platform::HttpResult& result, int downloadCount) {
  const std::string attempt = kNetworkProblem + std::to_string(downloadCount);
  if (result.isError) return retryOrStop(downloadCount, attempt, kNetworkRetryMs, kGaveUpNetwork);
  Unpacked u = unpackResponse(result.response);
  switch (u.failure) {
    case Unpacked::Failure::head:
      return retryOrStop(downloadCount, attempt, kNetworkRetryMs, kGaveUpHead);
    case Unpacked::Failure::tail:
      return retryOrStop(downloadCount, kIncomplete, kTailRetryMs, kGaveUpTail);
    case Unpacked::Failure::json:
      return badData("JSON error at " + std::to_string(u.jsonError.position) + ": " + u.jsonError.message);
    case Unpacked::Failure::none:
      break;
  }
  // A body that decodes without status 1 still opens the game, with no message and the stored
  // puzzle left as it was.
  AnagramOutcome out;
  if (hasStatusOne(*u.body)) {
    // A record the tiles cannot be built from goes no further than a body that does not decode.
    if (!shell::isValidPuzzleRecord(*u.body)) return badData("the puzzle record is not usable");
    out.puzzle = shell::withoutNullFields(std::move(*u.body));
    out.message = kGotIt;
  }
  out.openGame = true;
  return out;
}

AnagramDownload::AnagramDownload(ServerApi api, platform::SceneManager& scenes, ShowMessage showMessage)
    : api_(std::move(api)), scenes_(scenes), showMessage_(std::move(showMessage)) {}

// Dropping the last owner stops whatever is pending.
AnagramDownload::~AnagramDownload() { cancel(); }

void AnagramDownload::start() {
  // Stops an earlier run first, so that two chains cannot share the count.
  cancel();
  api_.records.downloadCount = 0;
  request();
}

void AnagramDownload::cancel() {
  if (pendingRequest_) api_.http.cancel(pendingRequest_);
  if (pendingTimer_) api_.timers.cancel(pendingTimer_);
  // Zeroed ids make running() false and a second cancel harmless.
  pendingRequest_ = 0;
  pendingTimer_ = 0;
}

void AnagramDownload::request() {
  // A repeat is called from the timer that has just fired, so its id no longer stands for anything
  // pending.
  pendingTimer_ = 0;
  const std::string url = api_.url("zq_get_current", {{"CURRENTID", currentIdParam(api_.records.puzzle)}});
  // A weak pointer lets the callback find the download without keeping it alive; otherwise
  // dropping the handle would not end it.
  std::weak_ptr<AnagramDownload> self = weak_from_this();
  pendingRequest_ =
      api_.http.request("POST", url, kGetCurrentTimeoutMs, [self](const platform::HttpResult& r) {
        if (auto d = self.lock()) d->completed(r);
      });
}

void AnagramDownload::completed(const platform::HttpResult& result) {
  pendingRequest_ = 0;
  shell::Globals& g = api_.records;
  // An unset count is taken as 0, so the first answer is judged as attempt 1.
  g.downloadCount = g.downloadCount.value_or(0) + 1;
  AnagramOutcome out = judgeAnagramResponse(result, *g.downloadCount);
  if (out.debugLine) api_.dbug.wwprint(*out.debugLine, shell::Channel::zq_get);
  if (out.puzzle) g.puzzle = shell::readPuzzle(*out.puzzle);
  if (out.message && showMessage_) showMessage_(*out.message);

  std::weak_ptr<AnagramDownload> self = weak_from_this();
  if (out.retryAfterMs) {
    pendingTimer_ = api_.timers.performWithDelay(*out.retryAfterMs, [self] {
      if (auto d = self.lock()) d->request();
    });
  } else if (out.openGame) {
    pendingTimer_ = api_.timers.performWithDelay(kOpenGameDelayMs, [self] {
      auto d = self.lock();
      if (!d) return;
      // Cleared before the scene change, because a scene that cancels its download while hiding
      // would otherwise cancel the timer now running. The local `d` keeps the object alive if the
      // handle is dropped meanwhile.
      d->pendingTimer_ = 0;
      d->scenes_.gotoScene("sceneGame");
    });
  }
}

platform::RequestHandle downloadAnagram(const ServerApi& api, platform::SceneManager& scenes,
                                        AnagramDownload::ShowMessage showMessage) {
  // The object must be owned by a shared_ptr before start, since request takes a weak pointer to
  // it; from the constructor that pointer would be empty.
  auto download = std::make_shared<AnagramDownload>(api, scenes, std::move(showMessage));
  download->start();
  return platform::RequestHandle(download);
}

}  // namespace tr::server
