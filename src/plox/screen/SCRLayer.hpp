#pragma once
// A screen layer: a container in the screens' container holding at most one current screen.
// Screens go into the layer named by their name's prefix ("Popup_Menu" lives in "Popup"), so a
// pop-up shows over the current screen of the "Screen" layer and each layer changes its own
// screen. Every change is an instant cut, whatever transition kind is asked for: the new
// screen's init, the old screen's hide and removal, the new screen's show; each side of a
// change switches mouse input of the whole display back on.
//
// The sides of a change are taken once, when the change starts. A change started from inside
// one of those steps (a screen that shows another screen of its layer in its init) runs to its
// end first; the outer change then leaves alone a side that the nested change has settled: an
// outgoing screen that is current again is not hidden, an incoming screen that is no longer
// current is not shown. So no screen is hidden or shown twice by one change.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/Sprite.hpp"

namespace plox {

class GameScreen;

class SCRLayer : public runtime::Sprite {
 public:
  using Ptr = std::shared_ptr<SCRLayer>;
  using ScreenPtr = std::shared_ptr<GameScreen>;

  // One side of a change: the outgoing one (for `last`) or the incoming one (for `current`).
  struct TransitionParams {
    ScreenPtr screen;
    bool isOut = false;
    runtime::DisplayObjectContainerPtr sprite;
  };

  // Layer name -> layer (the screen manager's `layers`). Layers are never removed.
  static inline std::map<std::string, Ptr> pool;

  // The layer named by the text before the first "_" of the screen name (the whole name when it
  // has none); made on top of all layers when it does not exist.
  static Ptr getLayer(const std::string& screenName);
  // A new layer registered under the name, on top of the layers in the screens' container.
  static Ptr make(const std::string& name);
  // That layer above all others, when it exists.
  static void toFront(const std::string& layerName);
  // The current screen of every layer gets the size.
  static void resize(double width, double height);
  // Forgets every layer (tests).
  static void clear();

  // The layer name is the container's display name.
  explicit SCRLayer(const std::string& layerName);

  void show(const ScreenPtr& screen, std::uint32_t kind = 0);
  // Hides the current screen, whatever screen is given.
  void hide(const ScreenPtr& screen = nullptr, std::uint32_t kind = 0);

  ScreenPtr current;
  ScreenPtr last;

 private:
  void doTransition(const TransitionParams& out, const TransitionParams& in, std::uint32_t kind);
  void onFinish(const TransitionParams& side);
};

}  // namespace plox
