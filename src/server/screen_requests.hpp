// The requests the results and yesterday screens make besides the results download: yesterday's
// results (utils.downloadYesterday), the completions by country (utils.getCountryResultsList) and
// the push registration (utils.addDeviceToPushList). None repeats; every callback takes nothing.
// Each returns a handle: dropping it cancels the request and its callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/request_handle.hpp"
#include "server/protocol.hpp"

namespace tr::server {

inline constexpr double kCountryCallbackDelayMs = 10;

// The records' `yesterday` (decoded where it lands) is absent while the request runs and after a
// failure; both callbacks come at once.
[[nodiscard]] platform::RequestHandle downloadYesterday(const ServerApi& api, std::function<void()> success,
                                                        std::function<void()> failure);

// `CountryResultsList` is absent while the request runs and after a failure; the callbacks come
// 10 ms after the answer. A missing id stops the program with "No ID".
[[nodiscard]] platform::RequestHandle getCountryResultsList(const ServerApi& api,
                                                            const std::optional<ParamValue>& id,
                                                            std::function<void()> success,
                                                            std::function<void()> failure);

// Any answer counts as success; a network error is only logged ("Error registering pushID").
// `deviceId` is not sent on its own: DEVICEID carries it.
[[nodiscard]] platform::RequestHandle addDeviceToPushList(const ServerApi& api, const std::string& pushId,
                                                          const std::string& deviceId,
                                                          const std::string& platformName,
                                                          std::int64_t tzOffsetSeconds, int minute,
                                                          std::function<void()> success);

}  // namespace tr::server
