#include "app/iso_time.hpp"

#include <cctype>
#include <cstdio>

#include "shell/civil_time.hpp"

namespace tr::app {
namespace {

bool digits(const std::string& s, std::size_t at, std::size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<double> parseIsoTime(const std::string& text) {
  int year, month, day, hour = 0, minute = 0, second = 0;
  if (!digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (!digits(text, 5, 2, month) || !digits(text, 8, 2, day)) return std::nullopt;
  if (!shell::isValidDate(year, month, day)) return std::nullopt;
  std::size_t at = 10;
  double fraction = 0;
  if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
    if (!digits(text, at + 1, 2, hour) || at + 3 >= text.size() || text[at + 3] != ':' ||
        !digits(text, at + 4, 2, minute))
      return std::nullopt;
    at += 6;
    if (at < text.size() && text[at] == ':') {
      if (!digits(text, at + 1, 2, second)) return std::nullopt;
      at += 3;
      if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        ++at;
        const std::size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
          fraction += (text[at] - '0') * scale;
          scale /= 10;
          ++at;
        }
        if (at == start) return std::nullopt;
      }
    }
    if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
  }
  long long offsetSeconds = 0;
  if (at < text.size()) {
    if (text[at] == 'Z' && at + 1 == text.size()) {
      at += 1;
    } else if ((text[at] == '+' || text[at] == '-') && at + 6 == text.size() && text[at + 3] == ':') {
      int oh, om;
      if (!digits(text, at + 1, 2, oh) || !digits(text, at + 4, 2, om) || oh > 23 || om > 59)
        return std::nullopt;
      offsetSeconds = (oh * 3600LL + om * 60LL) * (text[at] == '+' ? 1 : -1);
      at += 6;
    } else {
      return std::nullopt;
    }
  }
  // A leap second reads as the first second of the next minute.
  const std::int64_t epoch = shell::epochFromUtc({{year, month, day}, hour, minute, second});
  return static_cast<double>(epoch - offsetSeconds) + fraction;
}

}  // namespace tr::app
