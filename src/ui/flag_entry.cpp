#include "ui/flag_entry.hpp"

#include <algorithm>
#include <cctype>

#include "shell/constants.hpp"
#include "shell/fatal.hpp"
#include "ui/formatting.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/make_text.hpp"
#include "ui/text_renderer.hpp"

namespace tr::ui {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Where the glyphs of any label in the style can reach, relative to the label's (x, y).
platform::Bounds labelBand(const Charset& charset) {
  static constexpr const char* kRowCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.-'&()";
  platform::Bounds band = platform::Bounds::none();
  for (const PositionedGlyph& g : layoutText(charset, kRowCharacters, {}).glyphs) {
    band = band.united({g.centerX - g.width / 2, g.centerY - g.height / 2, g.centerX + g.width / 2,
                        g.centerY + g.height / 2});
  }
  return band;
}

}  // namespace

FlagEntry makeFlagEntry(GraphicSheets& gsi, TextRenderer& renderer, double flagSize, const std::string& code,
                        const std::string& name, const std::string& count, double x, double y,
                        TextList* texts, const std::string& style, double space) {
  if (!texts) shell::stopProgram("Must have textObjects stash");
  FlagEntry row;
  row.group_ = std::make_shared<platform::Group>();

  try {
    row.flag = gsi.getImage(lower(code), flagSize, flagSize, row.group_.get());
    row.flag->anchorX = row.flag->anchorY = 0;
  } catch (const ImageNotFound&) {
    row.flag = nullptr;  // a country we have no flag for: text alone
  }

  row.label = makeText(renderer, style, x, y, upper(name) + " " + prettyNumber(count), HOrigin::LEFT,
                       VOrigin::TOP, LineAlign::CENTER);
  texts->push_back(row.label);

  const double labelHeight = row.label->height();
  const double gap = flagSize / 2;
  const double flagPart = row.flag ? row.flag->width + gap : 0;
  double labelWidth = row.label->width();
  const platform::Bounds band = labelBand(renderer.charset(style));
  if (space > 0 && flagPart + labelWidth > space) {
    // Shrunk about the middle of its band, so it stays level with the flag.
    const double k = std::max(space - flagPart, 1.0) / labelWidth;
    row.label->xScale = row.label->yScale = k;
    row.label->y = y + (band.yMin + band.yMax) / 2 * (1 - k);
    labelWidth *= k;
  }
  row.totalWidth = flagPart + labelWidth;
  const double left = x - row.totalWidth / 2;
  if (row.flag) {
    row.flag->x = left;
    row.flag->y = y + labelHeight * 0.1;
  }
  row.label->x = left + flagPart;

  row.group_->insert(row.label);
  if (row.flag) row.group_->insert(row.flag);  // above the label
  // From y down to the lowest any label of the style or the flag can reach, so the pitch is one
  // for every row and stacked rows never overlap (a character beyond the band still counts).
  const double labelBottom = row.label->y - y + row.label->glyphExtent().yMax * row.label->yScale;
  const double flagBottom = row.flag ? row.flag->y - y + row.flag->height : 0.0;
  row.totalHeight =
      std::max({band.yMax, row.flag ? band.height() * 0.1 + flagSize : 0.0, labelBottom, flagBottom});
  return row;
}

}  // namespace tr::ui
