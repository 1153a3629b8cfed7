// What start-up asks of the presentation kit: the text renderer with its seven styles, and the
// image-sheet registry, both stored in the shared state. Fill StartUpHooks with these.
#pragma once

namespace tr::platform {
class Runtime;
}
namespace tr::shell {
struct Globals;
}

namespace tr::ui {

// Starts decoding the glyph sheets and the image sheets in the background, so that the two steps
// below find their pixels ready instead of decoding one file after another.
void prefetchArtwork(platform::Runtime& runtime);

// Creates `textRenderer` (new texts go to the stage) and registers the styles for the visible
// content width. Throws std::runtime_error when a font cannot be read.
void createTextRenderer(platform::Runtime& runtime, shell::Globals& globals);

// Creates `gsi` from the image sheets under the assets folder. A sheet that cannot be read is
// logged on the "top" channel; its frames fail when asked for. The deferred sheets (flags,
// hands) start decoding in the background two seconds after `sceneGame` becomes the current scene.
void createImageSheetRegistry(platform::Runtime& runtime, shell::Globals& globals);

}  // namespace tr::ui
