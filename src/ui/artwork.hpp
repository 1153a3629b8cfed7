// The game's artwork as start-up loads it: the background decoding of the glyph and image sheets,
// the text renderer with its seven styles, and the image-sheet registry. Each is made for the
// caller, which owns it; nothing here keeps any of them.
#pragma once

#include <memory>

namespace tr::platform {
class Runtime;
}
namespace tr::shell {
struct Constants;
class Dbug;
}  // namespace tr::shell

namespace tr::ui {

class GraphicSheets;
class TextRenderer;

// Starts decoding the glyph sheets and the image sheets in the background, so that the two steps
// below find their pixels ready instead of decoding one file after another.
void prefetchArtwork(platform::Runtime& runtime, const shell::Constants& constants);

// The text renderer (new texts go to the stage) with the styles registered for the visible content
// width. Throws std::runtime_error when a font cannot be read.
std::shared_ptr<TextRenderer> makeTextRenderer(platform::Runtime& runtime, const shell::Constants& constants);

// The registry of the image sheets under the assets folder. A sheet that cannot be read is
// logged on the "top" channel; its frames fail when asked for. The deferred sheets (flags,
// hands) start decoding in the background two seconds after `sceneGame` becomes the current scene.
std::shared_ptr<GraphicSheets> makeImageSheets(platform::Runtime& runtime, const shell::Constants& constants,
                                               const shell::Dbug& dbug);

}  // namespace tr::ui
