// Keys that press a control on screen, as a finger would: the frontmost object that carries the
// key as its `shortcut` and could be tapped gets a tap at its centre. What covers it (a modal
// popup, an advert card) takes that tap instead, so a key never reaches past what a finger could.
#pragma once

#include <string>

#include "platform/display.hpp"
#include "platform/input.hpp"

namespace tr::platform {

// The frontmost object in `root` with this shortcut that is shown, or hit-testable under shown
// parents; nullptr when there is none.
DisplayObject* findShortcut(Group& root, const std::string& key);

// Taps the object findShortcut names; false when no object carries the key.
bool pressShortcut(InputDispatcher& input, Group& root, const std::string& key, double nowMs);

}  // namespace tr::platform
