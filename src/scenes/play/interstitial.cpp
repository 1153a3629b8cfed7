/*
 * Loads an advert ahead of its use. The first call sets up the advert client, whose events come to
 * onAdvertEvent; its "init" event starts the first load and sets AD_INIT in the shared globals,
 * after which each call loads directly. Certain errors schedule another load after a short or a
 * long wait.
 */
#include "scenes/play/interstitial.hpp"

#include <iostream>

#include "platform/json.hpp"
#include "shell/network.hpp"

namespace tr::scenes {

namespace {

const std::string kInterstitial = "interstitial";

// Finds the code anywhere in the text, so the message around it does not matter.
bool holds(const std::string& text, const char* code) { return text.find(code) != std::string::npos; }

std::string eventRecord(const platform::AdvertEvent& e) {
  platform::Json j = {{"isError", e.isError},
                      {"response", e.response},
                      {"phase", e.phase},
                      {"type", e.type},
                      {"placementId", e.placementId}};
  // Bytes that are not valid UTF-8 are replaced, as dump would otherwise throw on them; -1 keeps
  // the record on one line.
  return j.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
}

// The timer belongs to the runtime, not to a scene's scope, so it outlasts a visit. The client is
// looked up when the timer fires, as it may be gone by then.
void retryLoad(const SceneContext& ctx, const std::string& placementId, double delayMs) {
  shell::Globals* globals = &ctx.globals;
  ctx.runtime.timers().performWithDelay(delayMs, [globals, placementId] {
    if (globals->adverts) globals->adverts->load(kInterstitial, placementId);
  });
}

}  // namespace

void writeDeviceLog(const std::string& line) { std::cerr << line << std::endl; }

// Platforms other than "apple" get the Google id.
std::string advertPlacementId(const SceneContext& ctx) {
  return shell::getPlatform(ctx.runtime.device().platformName) == "apple" ? ctx.constants.IOS_AD_ID
                                                                          : ctx.constants.GOOGLE_AD_ID;
}

void prepareInterstitial(const SceneContext& ctx, DeviceLog log) {
  const std::shared_ptr<platform::AdvertClient> client = ctx.globals.adverts;
  if (!client) return;
  const std::string placementId = advertPlacementId(ctx);
  // Until the "init" event has set this flag, a call takes the init path below.
  if (ctx.globals.AD_INIT.value_or(false)) {
    client->load(ctx.constants.AD_TYPE, placementId);
    return;
  }
  std::vector<std::string> testDevices;
  if (ctx.constants.TEST) testDevices = ctx.settings.adTestDevices;
  // The context is copied into the callback, which can run long after this call's reference has
  // ended.
  client->init([ctx, placementId, log = std::move(log)](
                   const platform::AdvertEvent& event) { onAdvertEvent(ctx, placementId, log, event); },
               testDevices);
}

void onAdvertEvent(const SceneContext& ctx, const std::string& placementId, const DeviceLog& log,
                   const platform::AdvertEvent& event) {
  // Errors are handled first and return, so a failed event never reaches the phases below.
  if (event.isError) {
    if (log) log("ADVERT ERROR: " + eventRecord(event));
    const std::string& text = event.response;
    // Each row is its own test: a text with codes of two rows gets both reactions.
    if (holds(text, "1001") || holds(text, "2001")) {
      ctx.dbug.wwprint("Advert error 1001/2001: another load in 30 seconds", shell::Channel::ads);
      retryLoad(ctx, placementId, kAdvertRetryShortMs);
    }
    if (holds(text, "1002") || holds(text, "2000")) {
      ctx.dbug.wwprint("Advert error 1002/2000: another load in more than 30 minutes", shell::Channel::ads);
      retryLoad(ctx, placementId, kAdvertRetryLongMs);
    }
    if (holds(text, "1203")) {
      ctx.dbug.wwprint(
          "Advert error 1203: the social-network user must be added to the advert network's testers "
          "before the first advert",
          shell::Channel::ads);
    }
    return;
  }
  if (event.phase == "init") {
    if (ctx.globals.adverts) ctx.globals.adverts->load(ctx.constants.AD_TYPE, placementId);
    ctx.globals.AD_INIT = true;
    return;
  }
  if (event.phase == "loaded") {
    ctx.dbug.wwprint("Advert loaded: type " + event.type + ", placement " + event.placementId,
                     shell::Channel::ads);
  }
}

}  // namespace tr::scenes
