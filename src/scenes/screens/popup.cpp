#include "scenes/screens/popup.hpp"

#include <algorithm>
#include <utility>

#include "platform/input.hpp"
#include "platform/runtime.hpp"
#include "scenes/screens/history_sync.hpp"
#include "scenes/screens/popup_scene.hpp"
#include "scenes/screens/record_fields.hpp"
#include "scenes/screens/text_metrics.hpp"
#include "scenes/screens/word_class.hpp"
#include "shell/records.hpp"
#include "ui/backgrounds.hpp"
#include "ui/flag_entry.hpp"
#include "ui/formatting.hpp"
#include "ui/make_text.hpp"
#include "ui/text_styles.hpp"

namespace tr::scenes {

namespace {

constexpr double kCardMargin = 8;      // around the column and the OK button
constexpr double kCardBorder = 4;      // DARK_RED frame
constexpr double kMaxCardShare = 0.8;  // of the content height

std::string titleFor(const nlohmann::json& params, const std::string& type) {
  if (type == "hint") return "HINT";
  if (type == "def") return textField(params, "word").value_or("");
  if (type == "flags") return "BY COUNTRY";
  return textField(params, "title").value_or("");
}

PopupScene* popupScene(platform::Runtime& runtime) {
  if (!runtime.scenes().has("popup")) return nullptr;  // registered with the screens
  return dynamic_cast<PopupScene*>(runtime.scenes().scene("popup"));
}

void openPopup(platform::Runtime& runtime, nlohmann::json params, std::function<void()> followUp = {}) {
  if (PopupScene* scene = popupScene(runtime)) scene->open(std::move(params), std::move(followUp));
}

}  // namespace

void PopupScene::open(nlohmann::json params, std::function<void()> followUp) {
  // A card shown (or on its way in) is not replaced: the new one waits, so the shown card's
  // closing step is not lost.
  if (ctx_.runtime.scenes().overlayName() == "popup") {
    queue_.push_back({std::move(params), std::move(followUp)});
    return;
  }
  show(std::move(params), std::move(followUp));
}

void PopupScene::openNext() {
  if (queue_.empty() || ctx_.runtime.scenes().overlayName()) return;
  Asked next = std::move(queue_.front());
  queue_.pop_front();
  show(std::move(next.params), std::move(next.followUp));
}

void PopupScene::show(nlohmann::json params, std::function<void()> followUp) {
  pendingOk_ = std::move(followUp);
  ctx_.dbug.wwprint("open " + textField(params, "popupType").value_or("") + " " +
                        titleFor(params, textField(params, "popupType").value_or("")),
                    shell::Channel::pop);
  ctx_.runtime.scenes().showOverlay("popup", std::move(params), kPopupFadeMs, true);
}

void PopupScene::show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json& params) {
  if (phase == platform::ScenePhase::will) build(view, params);
}

void PopupScene::hide(platform::ScenePhase phase, platform::Group&) {
  if (phase != platform::ScenePhase::did) return;
  visit_.reset();  // the texts go from the renderer
  if (column_) column_->removeSelf();
  column_.reset();
  // Taken down without its OK (a change of scene): its closing step still runs, once, and the next
  // card asked for comes after it. Both wait for the change under way to finish.
  auto dropped = std::exchange(okFunc_, nullptr);
  if (dropped || !queue_.empty()) {
    ctx_.runtime.timers().performWithDelay(0, [this, dropped] {
      if (dropped) dropped();
      openNext();
    });
  }
}

void PopupScene::build(platform::Group& view, const nlohmann::json& params) {
  visit_ = std::make_unique<platform::Scope>(ctx_.runtime);
  okFunc_ = std::move(pendingOk_);
  pendingOk_ = nullptr;
  closing_ = false;
  platform::Scope& visit = *visit_;
  ui::TextRenderer& texts = ctx_.texts();
  auto own = [&](std::shared_ptr<ui::BitmapText> t) { return ctx_.own(visit, std::move(t)); };

  const double Wc = ctx_.width(), Hc = ctx_.height();
  const double Wp = 0.95 * Wc, Wi = 0.95 * Wp, Wt = 0.95 * Wi;
  const std::string type = textField(params, "popupType").value_or("text");

  // The dim layer takes every touch the card does not, so nothing reaches the scene below.
  auto dim = view.add<platform::RectShape>(Wc * 3, Hc * 3);
  dim->x = Wc / 2;
  dim->y = Hc / 2;
  dim->fill = {0, 0, 0, 1};
  dim->alpha = 0.7;
  dim->isHitTestable = true;
  dim->onTouch = [](const platform::TouchEvent&) { return true; };
  dim->onTap = [](const platform::TapEvent&) { return true; };
  dim->name = "popupDim";

  // The column's content, laid out from its top.
  auto content = std::make_shared<platform::Group>();
  auto title = own(ui::makeText(texts, ui::SmallBlackHead, Wi / 2, 0, titleFor(params, type),
                                ui::HOrigin::CENTER, ui::VOrigin::CENTER, ui::LineAlign::LEFT, Wt));
  const double titleHeight = title->height();
  title->y = titleHeight;  // its centre one title height down
  content->insert(title);
  double y = 2.1 * titleHeight;

  if (type == "def") {
    if (auto subhead = textField(params, "subhead"); subhead && !subhead->empty()) {
      auto line = own(ui::makeText(texts, ui::SmallBlackBody, Wi / 2, y, upper(*subhead), ui::HOrigin::CENTER,
                                   ui::VOrigin::TOP, ui::LineAlign::LEFT, Wt));
      content->insert(line);
      y = textBottom(*line);
    }
  }
  const std::string text = textField(params, "text").value_or("");
  if ((type == "hint" || type == "def" || type == "text") && !text.empty()) {
    auto body = own(ui::makeText(texts, ui::SmallBlackBody, Wi / 2, y, upper(text), ui::HOrigin::CENTER,
                                 ui::VOrigin::TOP, ui::LineAlign::LEFT, Wt));
    content->insert(body);
    if (type == "def") {
      // The class prefix measured as the body draws it, then marked behind the body.
      const std::string prefix = classPrefix(text);
      const ui::TextProbe measure(
          texts, ui::makeText(texts, ui::SmallBlackBody, 0, 0, upper(prefix), ui::HOrigin::LEFT,
                              ui::VOrigin::TOP, ui::LineAlign::LEFT, Wt));
      const double prefixWidth = measure->width(), prefixHeight = measure->height();
      const platform::Bounds extent = body->glyphExtent();
      auto mark = std::make_shared<platform::RectShape>(prefixWidth + 2, 0.8 * prefixHeight);
      mark->anchorX = mark->anchorY = 0;
      mark->x = body->x + (extent.empty() ? 0 : extent.xMin);
      mark->y = y;
      mark->fill = wordClassColour(wordClass(prefix));
      mark->name = "wordClass";
      content->insert(content->numChildren() - 1, mark);  // behind the body
    }
    y = std::max(y, textBottom(*body));
  }
  if (type == "flags" && ctx_.globals.CountryResultsList && ctx_.globals.CountryResultsList->is_array()) {
    ui::TextList flagTexts;
    for (const auto& entry : *ctx_.globals.CountryResultsList) {
      if (!entry.is_object()) continue;  // nothing to show: no row
      const std::string count = ui::plainNumber(shell::countField(entry, "completed").value_or(0));
      const ui::FlagEntry row = ui::makeFlagEntry(
          ctx_.sheets(), texts, ctx_.constants.HAND_BUTTON_SIZE, textField(entry, "iso").value_or(""),
          textField(entry, "country").value_or(""), count, Wi / 2, y, &flagTexts, ui::SmallBlackBody, Wt);
      row.group()->name = "flagRow";
      content->insert(row.group());
      y += row.height();
    }
    for (auto& t : flagTexts) own(t);
  }
  // What was drawn may reach below the last line (a flag sits lower than its label).
  const platform::Bounds drawn = content->localBounds();
  const double contentHeight = std::max(y, drawn.empty() ? 0.0 : drawn.yMax);

  // The card: grown to its content, at most 80% of the screen with the column scrolling.
  const double B = ctx_.constants.BAR_BUTTON_SIZE;
  double cardHeight = kCardMargin + contentHeight + kCardMargin + B + kCardMargin;
  const bool scrolls = cardHeight > kMaxCardShare * Hc;
  if (scrolls) cardHeight = kMaxCardShare * Hc;
  const double columnHeight = cardHeight - 3 * kCardMargin - B;
  const double cardLeft = (Wc - Wp) / 2, cardTop = (Hc - cardHeight) / 2;

  auto card = view.add<platform::RectShape>(Wp, cardHeight, 6);
  card->anchorX = card->anchorY = 0;
  card->x = cardLeft;
  card->y = cardTop;
  card->fill = ctx_.constants.palette.YELLOW_BACKGROUND;
  card->stroke = ctx_.constants.palette.DARK_RED;
  card->strokeWidth = kCardBorder;
  card->name = "popupCard";
  const shell::Constants& c = ctx_.constants;
  auto paper =
      ui::makePopupBackground(Wp - kCardBorder, cardHeight - kCardBorder, c.BACKGROUND_TILE_SIZE * 0.8,
                              c.palette.YELLOW_BACKGROUND, c.palette.LIGHT_ORANGE);
  paper->x = cardLeft + kCardBorder / 2;
  paper->y = cardTop + kCardBorder / 2;
  view.insert(paper);

  column_ = std::make_shared<platform::ScrollView>(Wi, columnHeight);
  column_->x = (Wc - Wi) / 2;
  column_->y = cardTop + kCardMargin;
  column_->name = "popupColumn";
  column_->content().insert(content);
  column_->setScrollHeight(contentHeight + 1.1 * titleHeight);
  column_->setLocked(!scrolls);
  view.insert(column_);

  // OK: the image, a wider tap area around it and the press highlight over it.
  const double okTop = column_->y + columnHeight + kCardMargin;
  auto area = view.add<platform::RectShape>(2 * B + 20, B + 10, 12);
  area->x = Wc / 2;
  area->y = okTop - 5 + (B + 10) / 2;
  area->isVisible = false;
  area->isHitTestable = true;
  area->name = "popupOkArea";
  area->shortcut = "Escape";
  auto ok = ctx_.sheets().getImage("ok2", 2 * B, B, &view);
  ok->x = Wc / 2;
  ok->y = okTop + B / 2;
  auto highlight = view.add<platform::RectShape>(2 * B, B, 6);
  highlight->x = ok->x;
  highlight->y = ok->y;
  highlight->fill = ctx_.constants.palette.DARK_RED;
  highlight->alpha = 0;
  highlight->name = "popupOkHighlight";
  okHighlight_ = highlight;
  area->onTap = [this](const platform::TapEvent&) {
    okTapped();
    return true;
  };
}

void PopupScene::okTapped() {
  // One close per card: a second tap while the first is under way does nothing.
  if (closing_ || !visit_) return;
  closing_ = true;
  if (ctx_.globals.Sounds) {
    if (const auto& tap = ctx_.globals.Sounds->get(shell::SoundId::button)) ctx_.runtime.audio().play(tap);
  }
  if (auto h = okHighlight_.lock()) h->alpha = 0.1;
  visit_->after(kPopupOkDelayMs, [this] {
    ctx_.dbug.wwprint("close", shell::Channel::pop);
    auto followUp = std::exchange(okFunc_, nullptr);  // it runs once, here
    // Fading out, the card no longer counts as shown: what the follow-up asks for opens at once.
    ctx_.runtime.scenes().hideOverlay(kPopupFadeMs);
    if (followUp) followUp();
    openNext();
  });
}

void registerPopup(const SceneContext& ctx) {
  if (!ctx.runtime.scenes().has("popup"))
    ctx.runtime.scenes().registerScene("popup", std::make_shared<PopupScene>(ctx));
}

void makeHintPopup(const SceneContext& ctx, const std::string& text) {
  noteHintOpened(ctx);
  openPopup(ctx.runtime, {{"popupType", "hint"}, {"text", text}});
}

void makeDefPopup(platform::Runtime& runtime, const std::string& word,
                  const std::optional<std::string>& subhead, const std::string& text) {
  nlohmann::json params{{"popupType", "def"}, {"word", word}, {"text", text}};
  if (subhead) params["subhead"] = *subhead;
  openPopup(runtime, std::move(params));
}

void makeFlagsPopup(platform::Runtime& runtime, std::function<void()> reactivate) {
  openPopup(runtime, {{"popupType", "flags"}}, std::move(reactivate));
}

void makeTextPopup(platform::Runtime& runtime, const std::string& title, const std::string& text,
                   std::function<void()> followUp) {
  openPopup(runtime, {{"popupType", "text"}, {"title", title}, {"text", text}}, std::move(followUp));
}

}  // namespace tr::scenes
