// `post`: an app-wide named event on a dispatcher, stamped with the clock's process time.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/events.hpp"
#include "platform/json.hpp"

namespace tr::platform {
class Clock;
}

namespace tr::shell {

using AppListener = std::function<void(const platform::AppEvent&)>;

// The event carries the map's fields and `time` (process ms) unless the map has one.
void post(platform::AppEvents& events, const platform::Clock& clock, const std::string& name,
          const std::optional<platform::Json>& fields = std::nullopt);

}  // namespace tr::shell
