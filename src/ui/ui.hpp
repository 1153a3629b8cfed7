// The presentation kit: the image-sheet registry (graphic_sheets), the bitmap text renderer and
// the seven text styles (text_renderer, text_styles, text_layout), the widgets every screen is
// built from (make_text, button, backgrounds, scroller, flag_entry, solution_button) and the
// formatting of numbers, times and dates (formatting). The artwork start-up loads: artwork.
//
// Ownership, as the screens rely on it:
// - Images and groups belong to the display group they are put in and go with it.
// - Bitmap texts are kept by the renderer until deleteBitmapText: every screen keeps the texts it
//   makes in a list and deletes each when it is torn down (a flag row's label goes into the list
//   the caller passes).
// - A button lives as long as its images; its pending flash and action are cancelled when the
//   images go, or at once with cleanup().
#pragma once

#include "ui/artwork.hpp"
#include "ui/backgrounds.hpp"
#include "ui/bitmap_text.hpp"
#include "ui/button.hpp"
#include "ui/flag_entry.hpp"
#include "ui/formatting.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/make_text.hpp"
#include "ui/scroller.hpp"
#include "ui/solution_button.hpp"
#include "ui/text_layout.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"
