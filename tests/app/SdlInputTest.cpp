// The window's input mapper: a right click opens the context menu instead of pressing.
#include <gtest/gtest.h>

#include <memory>

#include "app/Presenter.hpp"
#include "app/SdlInput.hpp"
#include "runtime/display/ContextMenu.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"

TEST(SdlInput, ARightClickOpensTheContextMenuAndNeverPresses) {
  auto stage = std::make_shared<runtime::Stage>(200, 200);
  auto root = std::make_shared<runtime::Sprite>();
  stage->addChild(root);
  auto menu = std::make_shared<runtime::ContextMenu>();
  menu->customItems.push_back(std::make_shared<runtime::ContextMenuItem>("Item"));
  root->setContextMenu(menu);
  int presses = 0;
  stage->addEventListener(runtime::MouseEvent::MOUSE_DOWN, [&](runtime::Event&) { ++presses; });

  app::Presenter presenter;  // no window: every point maps to the stage's origin
  app::SdlInput input(*stage, presenter, nullptr);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  input.handle(e);
  ASSERT_TRUE(stage->contextMenuView());
  EXPECT_EQ(stage->contextMenuView()->menu(), menu);
  EXPECT_DOUBLE_EQ(stage->contextMenuView()->scaleX(), 1);
  EXPECT_EQ(presses, 0);
  EXPECT_FALSE(stage->pointerIsDown());
}
