// A fingerprint of everything in a display tree that decides its pixels: which objects, in which
// order, and each one's position, size, colours, opacity, frame and sunbeam seed. Two equal
// fingerprints draw the same frame, so a window need not draw again; walking the tree costs far
// less than drawing it.
#pragma once

#include <cstdint>

#include "platform/display.hpp"

namespace tr::platform {

std::uint64_t drawSignature(const DisplayObject& root);

}  // namespace tr::platform
