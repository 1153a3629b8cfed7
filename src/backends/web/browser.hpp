// The browser as the game's host: it owns the loop (one Runtime step per animation frame), tells
// the game when the page is hidden or shown, and opens links. The rest of the browser platform is
// in this folder too: HTTP through fetch (web_http.cpp) and the player's data folder on IndexedDB
// (web_storage.js, run before main()).
#pragma once

#include <functional>
#include <string>

#include "platform/runtime.hpp"

namespace tr::web {

// Hands the loop to the browser and returns at once; the runtime lives as long as the page.
// Hiding the page suspends the game and pauses the loop, showing it resumes both. `command` runs
// a driver command the page sends (Module.trCommand("texts")): the browser tests play that way.
void runInBrowser(platform::Runtime& runtime, std::function<void(const std::string&)> command);

// A new tab (a browser allows it while the tap that asked is recent). A link starting with
// `shareBase` is a share: the Web Share API takes its text where the browser has one.
void openInBrowser(const std::string& url, const std::string& shareBase);

// Puts `text` on the clipboard (the page's clipboard API, written as the tap that asked ends).
bool copyToClipboard(const std::string& text);

}  // namespace tr::web
