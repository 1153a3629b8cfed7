#include "shell/app_events.hpp"

#include "platform/runtime.hpp"
#include "shell/stdreq.hpp"

namespace tr::shell {

platform::ListenerId listen(const std::string& name, AppListener listener) {
  return runtime().events().listen(name, std::move(listener));
}

bool ignore(const std::string& name, platform::ListenerId id) { return runtime().events().ignore(name, id); }

void post(const std::string& name, const std::optional<platform::Json>& fields) {
  platform::Runtime& rt = runtime();
  post(rt.events(), rt.clock(), name, fields);
}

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
