// The push step: run from the results scene 2000 ms after each of its visits appears (the results
// scene owns that delay). It asks for permission where the platform needs it ("iPhone OS"),
// collects the device's push identifier, reports it to the game server, and pleads with a
// registered player whose device is not subscribed, on the visit after a solved puzzle (`ft`).
//
// The server's acknowledgement is kept too ("pushIDAcknowledged", the identifier it took): a
// registration that failed is sent again on the next visit, quietly, until one gets through.
#pragma once

#include <string>

#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

inline const std::string kPushIdKey = "pushID";
inline const std::string kRegisterForNotificationsKey = "RegisterForNotifications";
inline const std::string kPushIdAcknowledgedKey = "pushIDAcknowledged";

inline const std::string kPleaseTitle = "PLEASE";
inline const std::string kPleaseText = "SELECT 'OK' TO GET DAILY REMINDER. NEVER MISS A SINGLE ANAGRAM.";
inline const std::string kConsiderTitle = "CONSIDER";
inline const std::string kConsiderText =
    "TO AVOID MISSING YOUR DAILY BRAIN WORKOUT. PLEASE TURN ON PUSH NOTIFICATIONS FOR THIS APP, UNDER "
    "SETTINGS - NOTIFICATIONS.";

// One run of the step; `ft` is the results visit's entry parameter.
void runPushStep(const SceneContext& context, bool ft);

}  // namespace tr::scenes
