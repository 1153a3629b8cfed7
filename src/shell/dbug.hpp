// Named debug channels and `wwprint`. A line is printed only when `TEST` is true and the channel
// is enabled: the process milliseconds, ", ", the channel's label, ": ", the message.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tr::platform {
class Clock;
}

namespace tr::shell {

enum class Channel {
  top,
  gmt,
  scroll,
  tiles,
  fb,
  zq_get,
  zq_result,
  zq_log,
  settings,
  gsi,
  pop,
  res,
  coll,
  crl,
  sc,
  pid,
  ads,
  zq_yes,
  tweet,
  tcp
};

struct ChannelInfo {
  std::string_view key;  // the channel's name in the table ("zq_get")
  bool enabled;
  std::string_view label;  // printed in each line ("zq_get")
};

const ChannelInfo& channelInfo(Channel c);
inline constexpr int kChannelCount = 20;

class Dbug {
 public:
  Dbug() = default;
  // `test` is the constants' `TEST`; the lines are stamped with the clock's process milliseconds.
  Dbug(bool test, const platform::Clock& clock) : test(test), clock(&clock) {}

  bool test = false;
  const platform::Clock* clock = nullptr;  // process ms come from here (0 when none)
  // Where lines go; by default the standard output, which is made unbuffered at start-up.
  std::function<void(const std::string& line)> sink;

  bool enabled(Channel c) const { return channelInfo(c).enabled; }
  // No channel: enabled, labelled "GENERIC".
  void wwprint(std::string_view message, std::optional<Channel> channel = std::nullopt) const;
  // The line as printed, without the line feed.
  std::string format(std::string_view message, std::optional<Channel> channel) const;
};

// Switches the standard output to unbuffered, as loading the channels does.
void makeStdoutUnbuffered();

}  // namespace tr::shell
