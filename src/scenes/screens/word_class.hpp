// The word class at the head of a definition, "(NOUN) PEOPLE WHO FISH", and the colour that
// marks it in the definition popup.
#pragma once

#include <string>

#include "platform/geometry.hpp"

namespace tr::scenes {

// Up to and including the first ")", in the text's own case; the whole text without one.
std::string classPrefix(const std::string& definition);
// The prefix less its first and last characters ("" for a prefix shorter than two).
std::string wordClass(const std::string& prefix);
// Matched exactly, case included; "VERB-TRANSITIVE" takes VERB's colour, anything else
// CONJUNCTION's.
platform::Color wordClassColour(const std::string& wordClass);
// "#rrggbbaa", each byte over 255; anything else is opaque black.
platform::Color hexColour8(const std::string& hex);

}  // namespace tr::scenes
