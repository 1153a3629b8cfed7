// What the results scene's action rows hand to the outside components: the share popup for
// "twitter" with the share message and "twitter.png", the social SDK's login and its "requests"
// dialog, and the store popup with the store identifiers.
#pragma once

#include <string>

#include "platform/sharing.hpp"
#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

inline const std::string kShareService = "twitter";
inline const std::string kShareImage = "twitter.png";
inline const std::string kInvitationMessage = "You should download this game!";
inline const std::string kNookStoreId = "0987654321";

std::string shareMessage(const shell::Constants& constants);
platform::StoreOptions reviewStoreOptions(const shell::Constants& constants);

bool canShare(platform::SharePopup* share);
void shareOnTwitter(const SceneContext& ctx, platform::SharePopup* share);
// `inviteFriends`: asks the SDK to log in; the login event opens the invitation dialog. Always true.
bool inviteFriends(const SceneContext& ctx, platform::SocialSdk* social);
void openReview(const SceneContext& ctx, platform::StorePopup* store);

}  // namespace tr::scenes
