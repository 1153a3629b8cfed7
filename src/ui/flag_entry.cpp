#include "ui/flag_entry.hpp"

#include <cctype>

#include "shell/fatal.hpp"
#include "shell/stdreq.hpp"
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

}  // namespace

FlagEntry makeFlagEntry(GraphicSheets& gsi, TextRenderer& renderer, double flagSize, const std::string& code,
                        const std::string& name, const std::string& count, double x, double y,
                        TextList* texts, const std::string& style) {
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

  const double labelWidth = row.label->width();
  if (row.flag) {
    const double gap = flagSize / 2;
    row.totalWidth = row.flag->width + gap + labelWidth;
    const double left = x - row.totalWidth / 2;
    row.flag->x = left;
    row.flag->y = y + row.label->height() * 0.1;
    row.label->x = left + row.flag->width + gap;
  } else {
    row.totalWidth = labelWidth;
    row.label->x = x - labelWidth / 2;
  }

  row.group_->insert(row.label);
  if (row.flag) row.group_->insert(row.flag);  // above the label
  row.totalHeight = row.label->height();
  return row;
}

FlagEntry makeFlagEntry(const std::string& code, const std::string& name, const std::string& count, double x,
                        double y, TextList* texts, const std::string& style) {
  return makeFlagEntry(sharedGraphicSheets(), sharedTextRenderer(),
                       shell::stdReq().constants.HAND_BUTTON_SIZE, code, name, count, x, y, texts, style);
}

FlagEntry makeFlagEntry(const std::string& code, const std::string& name, double count, double x, double y,
                        TextList* texts, const std::string& style) {
  return makeFlagEntry(code, name, plainNumber(count), x, y, texts, style);
}

}  // namespace tr::ui
