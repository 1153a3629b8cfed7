// `listen`, `ignore` and `post`: app-wide named events, on the Runtime's dispatcher.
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

platform::ListenerId listen(const std::string& name, AppListener listener);
bool ignore(const std::string& name, platform::ListenerId id);
// The event carries the map's fields and `time` (process ms) unless the map has one.
void post(const std::string& name, const std::optional<platform::Json>& fields = std::nullopt);

// The same on a given dispatcher and clock.
void post(platform::AppEvents& events, const platform::Clock& clock, const std::string& name,
          const std::optional<platform::Json>& fields);

}  // namespace tr::shell
