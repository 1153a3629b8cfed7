#include "platform/shortcuts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tr::platform {
namespace {

// A screen with a close button, and a popup layer above it whose OK area is invisible but takes
// taps; every tap is written down by name.
struct ShortcutScreen : ::testing::Test {
  std::shared_ptr<Group> root = std::make_shared<Group>();
  std::shared_ptr<Group> screen = root->add<Group>();
  std::shared_ptr<Group> popup = root->add<Group>();
  InputDispatcher input{*root};
  std::vector<std::string> taps;

  std::shared_ptr<RectShape> button(Group& g, const std::string& name, double x, double y) {
    auto b = g.add<RectShape>(20, 20);
    b->x = x;
    b->y = y;
    b->name = name;
    b->onTap = [this, name](const TapEvent&) {
      taps.push_back(name);
      return true;
    };
    return b;
  }
};

TEST_F(ShortcutScreen, TheFrontmostPressableOneIsTapped) {
  auto close = button(*screen, "close", 300, 20);
  close->shortcut = "Escape";
  EXPECT_TRUE(pressShortcut(input, *root, "Escape", 0));
  EXPECT_EQ(taps, (std::vector<std::string>{"close"}));

  // The popup's OK, invisible but hit-testable, is in front: it closes first.
  auto ok = button(*popup, "ok", 160, 300);
  ok->isVisible = false;
  ok->isHitTestable = true;
  ok->shortcut = "Escape";
  EXPECT_EQ(findShortcut(*root, "Escape"), ok.get());
  EXPECT_TRUE(pressShortcut(input, *root, "Escape", 0));
  EXPECT_EQ(taps.back(), "ok");

  // Gone or hidden (by itself, a parent or alpha 0) it no longer counts.
  for (auto hide :
       std::vector<std::function<void()>>{[&] { ok->isHitTestable = false; },
                                          [&] { popup->isVisible = false; }, [&] { popup->alpha = 0; }}) {
    ok->isHitTestable = true;
    popup->isVisible = true;
    popup->alpha = 1;
    hide();
    EXPECT_EQ(findShortcut(*root, "Escape"), close.get());
  }
  EXPECT_FALSE(pressShortcut(input, *root, "Ctrl+H", 0));  // nothing carries it
  EXPECT_FALSE(findShortcut(*root, ""));
}

TEST_F(ShortcutScreen, WhatCoversTheTargetTakesTheTap) {
  auto hint = button(*screen, "hint", 40, 40);
  hint->shortcut = "Ctrl+H";
  auto dim = button(*popup, "dim", 160, 240);
  dim->width = 320;
  dim->height = 480;
  input.addModalLayer(popup.get());
  EXPECT_TRUE(pressShortcut(input, *root, "Ctrl+H", 0));
  EXPECT_EQ(taps, (std::vector<std::string>{"dim"}));  // as a finger's tap would
  input.removeModalLayer(popup.get());
  popup->isVisible = false;
  EXPECT_TRUE(pressShortcut(input, *root, "Ctrl+H", 0));
  EXPECT_EQ(taps.back(), "hint");
}

TEST_F(ShortcutScreen, AShortcutTapLeavesTheMousesTouchAlone) {
  auto close = button(*screen, "close", 300, 20);
  close->shortcut = "Escape";
  std::vector<TouchPhase> dragged;
  auto tile = screen->add<RectShape>(40, 40);
  tile->x = tile->y = 200;
  tile->onTouch = [&](const TouchEvent& e) {
    dragged.push_back(e.phase);
    if (e.input && e.phase == TouchPhase::began) e.input->setFocus(tile.get(), e.id);
    return true;
  };
  input.dispatch({TouchPhase::began, 200, 200, 0}, 0);
  ASSERT_TRUE(pressShortcut(input, *root, "Escape", 5));
  input.dispatch({TouchPhase::moved, 250, 250, 0}, 10);
  EXPECT_EQ(dragged, (std::vector<TouchPhase>{TouchPhase::began, TouchPhase::moved}));
  EXPECT_EQ(input.focus(0), tile.get());
}

}  // namespace
}  // namespace tr::platform
