#include "scenes/screens/sharing_actions.hpp"

namespace tr::scenes {

std::string shareMessage(const shell::Constants& c) {
  return "I just completed today's anagram, why don't you try it. iOS " + c.APPLE_URL + " ANDROID " +
         c.GOOGLE_URL;
}

platform::StoreOptions reviewStoreOptions(const shell::Constants& c) {
  return {c.APPLE_APP_ID, c.GOOGLE_APP_ID, kNookStoreId, {"google", "samsung", "amazon"}};
}

bool canShare(platform::SharePopup* share) { return share && share->canShowPopup(kShareService); }

// The row's button is greyed when the popup cannot be shown, so a tap means it can.
void shareOnTwitter(const SceneContext& ctx, platform::SharePopup* share) {
  if (!share) return;
  const shell::Dbug* dbug = &ctx.dbug;
  share->show(kShareService, shareMessage(ctx.constants), {{kShareImage, "resources"}},
              [dbug](const platform::SharePopupEvent& e) {
                dbug->wwprint("name " + e.name + " type " + e.type + " action " + e.action +
                                  " limitReached " + (e.limitReached ? "true" : "false"),
                              shell::Channel::tweet);
              });
}

bool inviteFriends(const SceneContext& ctx, platform::SocialSdk* social) {
  if (!social) return true;
  const shell::Dbug* dbug = &ctx.dbug;
  // The SDK calls its own listener, so the pointer is alive whenever the listener runs.
  social->login([social, dbug](const platform::SocialEvent& e) {
    if (e.type == "session" && e.phase == "login") {
      social->showDialog("requests", {{"message", kInvitationMessage}, {"to", ""}});
    } else if (e.type == "dialog") {
      dbug->wwprint("dialog response " + e.response, shell::Channel::fb);
    }
  });
  return true;
}

void openReview(const SceneContext& ctx, platform::StorePopup* store) {
  if (store) store->show("appStore", reviewStoreOptions(ctx.constants));
}

}  // namespace tr::scenes
