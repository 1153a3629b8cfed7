// The presentation kit: the image-sheet registry (graphic_sheets), the bitmap text renderer and
// the seven text styles (text_renderer, text_styles, text_layout), the widgets every screen is
// built from (make_text, button, backgrounds, scroller, flag_entry, solution_button) and the
// formatting of numbers, times and dates (formatting). Start-up wiring: startup_hooks.
#pragma once

#include "ui/backgrounds.hpp"
#include "ui/bitmap_text.hpp"
#include "ui/button.hpp"
#include "ui/flag_entry.hpp"
#include "ui/formatting.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/make_text.hpp"
#include "ui/scroller.hpp"
#include "ui/solution_button.hpp"
#include "ui/startup_hooks.hpp"
#include "ui/text_layout.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"
