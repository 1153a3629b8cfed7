// Hex digits and percent-encoding, the one home of them: the game server's query values, a path
// segment for the push service, colour constants, and the trimming of answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tr::shell {

// 0..15 for a hex digit of either case, -1 for anything else.
int hexDigitValue(char c);

// Every byte but ASCII letters, digits and space as %XX (upper-case hex), spaces as "+", a line
// feed as CR LF: the form the game server reads.
std::string formEncode(std::string_view text);
// "+" to space, %XX to its byte; nullopt on a malformed escape.
std::optional<std::string> formDecode(std::string_view text);
// Every byte but the unreserved letters, digits, "-", "_" and "~" as %XX, so a text is one path
// segment whatever it holds (a blank is "%20"; "." too, so ".." cannot climb the path).
std::string encodePathSegment(std::string_view text);
// Removes space, tab, CR, LF, vertical tab and form feed from both ends.
std::string trim(std::string_view text);

}  // namespace tr::shell
