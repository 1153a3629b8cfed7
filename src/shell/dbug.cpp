/*
 * Formats and prints debug lines by channel. wwprint drops the message when test is false or its
 * channel is disabled, has format build the stamped line, and gives it to the sink or, without
 * one, to the standard output. Channel settings come from a fixed table indexed by the enum value.
 */
#include "shell/dbug.hpp"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "platform/clock.hpp"

namespace tr::shell {

namespace {

// The rows must stay in the order of Channel, since channelInfo indexes by its value; a new
// channel needs a row here and a higher kChannelCount.
constexpr std::array<ChannelInfo, kChannelCount> kChannels{{
    {"top", true, "T"},
    {"gmt", true, "gmt"},
    {"scroll", true, "scroller"},
    {"tiles", true, "tiles"},
    {"fb", true, "facebook"},
    {"zq_get", true, "zq_get"},
    {"zq_result", true, "zq_result"},
    {"zq_log", true, "zq_log"},
    {"settings", true, "settings"},
    {"gsi", false, "GraphicSheetInterface"},
    {"pop", true, "popup"},
    {"res", true, "results"},
    {"coll", true, "collision"},
    {"crl", true, "countries"},
    {"sc", true, "scene"},
    {"pid", true, "pushID"},
    {"ads", true, "Ads"},
    {"zq_yes", true, "Yesterday"},
    {"tweet", true, "Tweet"},
    {"tcp", true, "TCP"},
}};

// Milliseconds as the clock gives them: whole ones bare, fractions to at most three places.
std::string formatMs(double ms) {
  char buf[64];
  if (ms == std::floor(ms) && std::fabs(ms) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", ms);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.3f", ms);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // 12.0004 prints as 12.000, loses its zeros and then this point, leaving 12.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

const ChannelInfo& channelInfo(Channel c) { return kChannels[static_cast<std::size_t>(c)]; }

std::string Dbug::format(std::string_view message, std::optional<Channel> channel) const {
  std::string line = formatMs(clock ? clock->processMs() : 0);
  line += ", ";
  line += channel ? channelInfo(*channel).label : std::string_view("GENERIC");
  line += ": ";
  line += message;
  return line;
}

void Dbug::wwprint(std::string_view message, std::optional<Channel> channel) const {
  if (!test) return;
  if (channel && !channelInfo(*channel).enabled) return;
  std::string line = format(message, channel);
  if (sink) {
    sink(line);
  } else {
    std::cout << line << '\n';
    std::cout.flush();
  }
}

void makeStdoutUnbuffered() {
  // setvbuf must come before any other operation on stdout, so call this before the first output.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::cout << std::unitbuf;
}

}  // namespace tr::shell
