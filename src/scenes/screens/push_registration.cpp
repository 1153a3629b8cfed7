#include "scenes/screens/push_registration.hpp"

#include "scenes/screens/popup.hpp"
#include "server/screen_requests.hpp"
#include "shell/day.hpp"
#include "shell/services.hpp"

namespace tr::scenes {

namespace {

bool isRealDevice(const std::string& platformName) {
  return platformName == "iPhone OS" || platformName == "Android";
}

std::optional<std::string> readText(shell::Store& store, const std::string& key) {
  auto value = store.sRead(key);
  if (!value || value->is_null()) return std::nullopt;
  std::string text = shell::storeValueText(*value);
  if (text.empty()) return std::nullopt;
  return text;
}

// Reports the identifier to the game server; its answer, whatever it says, acknowledges it.
void sendRegistration(const SceneContext& ctx, const std::string& pushId) {
  platform::Runtime& rt = ctx.runtime;
  shell::Globals& globals = ctx.globals;
  platform::RequestHandle request = server::addDeviceToPushList(
      ctx.api, pushId, rt.device().identifier, rt.device().platformName,
      shell::tzOffset(rt.device(), rt.clock()), shell::minutes(rt.clock()), [&globals, pushId] {
        if (globals.settingsStore) globals.settingsStore->sWrite(kPushIdAcknowledgedKey, pushId);
      });
  // The registration belongs to the device, not to the screen that started it: it runs to its
  // end whichever scene is shown by then (its callback only touches the settings store, which lives as long
  // as the game).
  request.detach();
}

void onIdentifiers(const SceneContext& ctx, const shell::PushIdentifiers& ids) {
  if (!ctx.globals.settingsStore || ids.pushId.empty()) return;
  ctx.globals.settingsStore->sWrite(kPushIdKey, ids.pushId);
  if (!isRealDevice(ctx.runtime.device().platformName)) return;
  sendRegistration(ctx, ids.pushId);
}

void requestIdentifiers(const SceneContext& ctx) {
  if (!ctx.globals.pushClient) return;
  SceneContext copy = ctx;
  ctx.globals.pushClient->requestIdentifiers(
      [copy](const shell::PushIdentifiers& ids) { onIdentifiers(copy, ids); });
}

void askPermissionThenIdentifiers(const SceneContext& ctx) {
  SceneContext copy = ctx;
  makeTextPopup(ctx.runtime, kPleaseTitle, kPleaseText, [copy] {
    if (copy.globals.pushClient) copy.globals.pushClient->registerForNotifications();
    if (copy.globals.settingsStore) copy.globals.settingsStore->sWrite(kRegisterForNotificationsKey, 1);
    requestIdentifiers(copy);
  });
}

bool notSubscribed(const std::optional<platform::Json>& record) {
  if (!record || !record->is_object()) return false;
  auto field = record->find("invalid_identifier");
  return field != record->end() && field->is_boolean() && field->get<bool>();
}

}  // namespace

void runPushStep(const SceneContext& ctx, bool ft) {
  if (!ctx.globals.settingsStore) return;
  shell::Store& store = *ctx.globals.settingsStore;
  const std::string& platformName = ctx.runtime.device().platformName;
  const std::optional<std::string> pushId = readText(store, kPushIdKey);

  if (!pushId) {
    if (platformName == "iPhone OS") {
      if (!store.sRead(kRegisterForNotificationsKey)) {
        askPermissionThenIdentifiers(ctx);
      } else {
        requestIdentifiers(ctx);
      }
    } else if (platformName == "Android") {
      requestIdentifiers(ctx);
    }
    return;
  }

  // Registered, but the server has not taken this identifier yet: try again, quietly.
  if (isRealDevice(platformName) && readText(store, kPushIdAcknowledgedKey) != pushId)
    sendRegistration(ctx, *pushId);

  if (ft && notSubscribed(ctx.globals.pushPlayerRecord))
    makeTextPopup(ctx.runtime, kConsiderTitle, kConsiderText);
}

}  // namespace tr::scenes
