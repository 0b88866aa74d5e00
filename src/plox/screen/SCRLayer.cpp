/*
 * Finds or makes the layer for a screen name in the shared pool and changes the screen that layer
 * holds. Both show and hide first update current and last, then pass a copy of each side through
 * doTransition to onFinish, which compares that copy with the present current to decide whether
 * the screen still needs hiding or showing.
 */
#include "plox/screen/SCRLayer.hpp"

#include "plox/Plox.hpp"
#include "plox/screen/GameScreen.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/StringUtil.hpp"

namespace plox {

namespace {

// What a screen's holder is given back on each side of a change, however the game moved it.
void resetProperties(runtime::DisplayObject& sprite) {
  sprite.setX(0);
  sprite.setY(0);
  sprite.setRotation(0);
  sprite.setScaleX(1);
  sprite.setScaleY(1);
  sprite.setAlpha(1);
  sprite.setFilters({});
  sprite.setCacheAsBitmap(false);
}

}  // namespace

SCRLayer::Ptr SCRLayer::getLayer(const std::string& screenName) {
  const std::string layerName = screenName.substr(0, screenName.find('_'));
  auto it = pool.find(layerName);
  return it != pool.end() ? it->second : make(layerName);
}

SCRLayer::Ptr SCRLayer::make(const std::string& name) {
  auto layer = std::make_shared<SCRLayer>(name);
  pool[name] = layer;
  // Created on first need, so a layer can be made before initManager has run.
  if (!GameScreen::container) GameScreen::container = std::make_shared<runtime::Sprite>();
  GameScreen::container->addChild(layer);
  return layer;
}

void SCRLayer::toFront(const std::string& layerName) {
  if (pool.count(layerName)) GameScreen::layerToFront(layerName);
}

void SCRLayer::resize(double width, double height) {
  for (const auto& [n, layer] : pool)
    if (layer->current) layer->current->resize(width, height);
}

void SCRLayer::clear() {
  for (const auto& [n, layer] : pool) {
    // The screens are released without their hide being run.
    layer->current.reset();
    layer->last.reset();
    Depth::removeChild(layer);
  }
  pool.clear();
}

SCRLayer::SCRLayer(const std::string& layerName) {
  setName(layerName);
  setMouseEnabled(false);
}

void SCRLayer::show(const ScreenPtr& screen, std::uint32_t kind) {
  if (!screen || screen == current) return;
  last = current;
  current = screen;
  const TransitionParams out{last, true, last ? last->sprite : nullptr};
  const TransitionParams in{current, false, current->sprite};
  if (screen->sprite) {
    addChild(screen->sprite);
    screen->sprite->setVisible(true);
  }
  // By now the screen is already current, so a show of another screen from its init records this
  // one as outgoing.
  screen->init();
  doTransition(out, in, kind);
}

void SCRLayer::hide(const ScreenPtr&, std::uint32_t kind) {
  if (!current) return;
  last = current;
  // Emptied before the transition; otherwise onFinish would find the outgoing screen still current
  // and skip its hide.
  current.reset();
  doTransition(TransitionParams{last, true, last->sprite}, TransitionParams{}, kind);
}

void SCRLayer::doTransition(const TransitionParams& out, const TransitionParams& in,
                            std::uint32_t kind) {
  // Every kind is performed as a cut.
  (void)kind;
  onFinish(out);
  onFinish(in);
}

void SCRLayer::onFinish(const TransitionParams& side) {
  Plox::unblock();
  if (!side.screen) return;
  // Settled already by a change made from inside this one.
  if (side.isOut ? side.screen == current : side.screen != current) return;
  // Done before show, so whatever the screen's own show sets on the holder is kept.
  if (side.sprite) resetProperties(*side.sprite);
  if (side.isOut) {
    side.screen->hide();
    Depth::removeChild(side.sprite);
  } else {
    side.screen->show();
  }
}

}  // namespace plox
