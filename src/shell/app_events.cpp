#include "shell/app_events.hpp"

#include "platform/clock.hpp"

namespace tr::shell {

void post(platform::AppEvents& events, const platform::Clock& clock, const std::string& name,
          const std::optional<platform::Json>& fields) {
  platform::AppEvent event;
  event.name = name;
  if (fields && fields->is_object()) {
    for (const auto& [key, value] : fields->items())
      if (key != "name") event.fields[key] = value;
  }
  if (!event.fields.contains("time")) event.fields["time"] = clock.processMs();
  events.post(event);
}

}  // namespace tr::shell
