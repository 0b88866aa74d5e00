#include "runtime/display/Stage.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "runtime/core/Clock.hpp"
#include "runtime/display/ContextMenu.hpp"
#include "runtime/display/MovieClip.hpp"

namespace runtime {

// Tree order: parents before children, children back to front. Weak, so that an object taken out
// of the tree dies when it would have; clips are every movie clip, listeners every object that
// has listened for frame events (broadcast asks whether it still does).
struct Stage::FrameLists {
  std::uint64_t revision = 0;
  std::vector<std::weak_ptr<MovieClip>> clips;
  std::vector<std::weak_ptr<DisplayObject>> listeners;
};

namespace {
void collectFrameLists(const DisplayObjectContainer& c,
                       std::vector<std::weak_ptr<MovieClip>>& clips,
                       std::vector<std::weak_ptr<DisplayObject>>& listeners) {
  for (const auto& ch : c.children()) {
    if (ch->frameListed()) listeners.push_back(ch);
    if (auto* cc = dynamic_cast<DisplayObjectContainer*>(ch.get())) {
      if (dynamic_cast<MovieClip*>(cc)) clips.push_back(std::static_pointer_cast<MovieClip>(ch));
      collectFrameLists(*cc, clips, listeners);
    }
  }
}

std::string lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// A broadcast event: the object's own listeners only, no capture or bubbling.
void broadcast(DisplayObject& o, const char* type) {
  if (!o.hasEventListener(type)) return;
  Event e(type);
  e.setTarget(&o);
  e.setPhase(Event::AT_TARGET);
  o.notifyListeners(e, false);
}

// Each frame broadcast of any stage has its own number: an object stamped with it has heard it.
std::uint64_t nextFramePass() {
  static std::uint64_t passes = 0;
  return ++passes;
}

struct Pick {
  DisplayObject* target = nullptr;
  bool hit = false;  // something was under the point, target or not
};

// Whether the visible, unmasked shapes of `o` (whose space maps to the stage by `toStage`)
// cover the stage point.
bool visibleHit(const DisplayObject& o, const Matrix& toStage, double gx, double gy) {
  if (!o.visible() || o.isMask()) return false;
  if (o.mask() && !o.mask()->hitTestPoint(gx, gy, true)) return false;
  Matrix inv = toStage;
  if (!inv.invert()) return false;
  Point l = inv.transformPoint({gx, gy});
  if (o.hitTestContent(l.x, l.y)) return true;
  if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o)) {
    for (auto it = c->children().rbegin(); it != c->children().rend(); ++it) {
      if (visibleHit(**it, (*it)->matrix().then(toStage), gx, gy)) return true;
    }
  }
  return false;
}

// Top-most pointer target in `o`. Objects with mouseEnabled off are transparent to the pointer
// (their interactive children still count); a hit on a non-interactive object goes to its
// container when that container is mouse-enabled.
Pick pick(DisplayObject& o, const Matrix& toStage, double gx, double gy) {
  if (!o.visible() || o.isMask()) return {};
  if (o.mask() && !o.mask()->hitTestPoint(gx, gy, true)) return {};
  auto* c = dynamic_cast<DisplayObjectContainer*>(&o);
  if (!c) {
    if (!visibleHit(o, toStage, gx, gy)) return {};
    if (!o.isInteractive()) return {nullptr, true};
    return o.mouseEnabled() ? Pick{&o, true} : Pick{};
  }
  if (!c->mouseChildren()) {
    if (!c->mouseEnabled() || !visibleHit(o, toStage, gx, gy)) return {};
    return {c, true};
  }
  // Children may change while we look only through listeners, and none run here.
  const auto& kids = c->children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Pick r = pick(**it, (*it)->matrix().then(toStage), gx, gy);
    if (r.target) return r;
    if (r.hit && c->mouseEnabled()) return {c, true};
  }
  Matrix inv = toStage;
  if (c->mouseEnabled() && inv.invert()) {
    Point l = inv.transformPoint({gx, gy});
    if (c->hitTestContent(l.x, l.y)) return {c, true};
  }
  return {};
}

// o and its ancestors, o first.
std::vector<DisplayObject*> lineage(DisplayObject* o) {
  std::vector<DisplayObject*> out;
  for (DisplayObject* p = o; p; p = p->parent()) out.push_back(p);
  return out;
}
}  // namespace

Stage::Stage(int width, int height)
    : stageWidth_(std::max(width, 0)), stageHeight_(std::max(height, 0)) {}

Stage::~Stage() = default;

void Stage::setStageSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == stageWidth_ && height == stageHeight_) return;
  stageWidth_ = width;
  stageHeight_ = height;
  invalidate();
  Event e(Event::RESIZE);
  dispatchEvent(e);
}

void Stage::setFrameRate(double fps) {
  if (!(fps == fps)) return;
  frameRate_ = std::clamp(fps, 0.01, 1000.0);
}

void Stage::setQuality(const std::string& q) {
  std::string l = lower(q);
  if (l == "low" || l == "medium" || l == "high" || l == "best") {
    if (l != quality_) {
      quality_ = l;
      invalidate();
    }
  }
}

void Stage::setScaleMode(const std::string& mode) {
  if (mode == "showAll" || mode == "exactFit" || mode == "noBorder" || mode == "noScale") {
    scaleMode_ = mode;
  }
}

void Stage::setAlign(const std::string& a) {
  std::string out;
  for (char ch : a) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if ((u == 'T' || u == 'B' || u == 'L' || u == 'R') && out.find(u) == std::string::npos) {
      out.push_back(u);
    }
  }
  align_ = out;
}

void Stage::setDisplayState(const std::string& state) {
  if (state != "normal" && state != "fullScreen" && state != "fullScreenInteractive") return;
  if (state == displayState_) return;
  displayState_ = state;
  FullScreenEvent e(fullScreen());
  dispatchEvent(e);
}

void Stage::setColor(std::uint32_t rgb) {
  rgb &= 0xFFFFFF;
  if (rgb == color_) return;
  color_ = rgb;
  invalidate();
}

std::shared_ptr<const Stage::FrameLists> Stage::frameLists() {
  const std::uint64_t revision = treeRevision();
  if (frameLists_ && frameLists_->revision == revision) return frameLists_;
  auto made = std::make_shared<FrameLists>();
  made->revision = revision;
  collectFrameLists(*this, made->clips, made->listeners);
  frameLists_ = made;
  return made;
}

void Stage::enterFrame() {
  auto keep = self<Stage>();
  // Each step takes the lists of the tree as it stands then: frame changes may have placed new
  // children, which hear this frame's events too. Only objects still on the stage at their turn
  // take part. A list is held while it is walked, as what runs may make the stage's lists anew.
  std::shared_ptr<const FrameLists> lists = frameLists();
  for (const auto& weak : lists->clips) {
    if (auto mc = weak.lock(); mc && mc->stage() == this) mc->advanceFrame();
  }
  broadcastFrame(Event::ENTER_FRAME);
  lists = frameLists();
  for (const auto& weak : lists->clips) {
    if (auto mc = weak.lock(); mc && mc->stage() == this) mc->runPendingScripts();
  }
  broadcastFrame(Event::EXIT_FRAME);
}

void Stage::broadcastFrame(const char* type) {
  const std::uint64_t pass = nextFramePass();
  std::shared_ptr<const FrameLists> lists = frameLists();
  broadcast(*this, type);
  for (const auto& weak : lists->listeners) {
    auto o = weak.lock();
    if (!o || o->stage() != this) continue;
    broadcast(*o, type);
    o->frameHeard_ = pass;
  }
  broadcastOffStage(type, pass);
}

// The frame event for objects off the display (pooled copies, roots not yet added), after the
// tree has had it; each object hears it once, even when a listener moved it in or out of the tree
// meanwhile. Objects on another stage hear that stage's frames instead.
void Stage::broadcastOffStage(const char* type, std::uint64_t pass) {
  struct Item {
    DisplayObject* raw;
    std::weak_ptr<DisplayObject> weak;
    bool shared;
  };
  std::vector<Item> items;
  for (DisplayObject* o : DisplayObject::frameListeners()) {
    if (o == this || o->frameHeard_ == pass || !o->hasEventListener(type)) continue;
    auto p = o->self<DisplayObject>();
    items.push_back({o, p, p != nullptr});
  }
  for (const Item& it : items) {
    DisplayObjectPtr hold;
    if (it.shared) {
      hold = it.weak.lock();
      if (!hold) continue;
    } else {
      // Not shared-owned: only while still listed is it known to be alive.
      const auto& now = DisplayObject::frameListeners();
      if (std::find(now.begin(), now.end(), it.raw) == now.end()) continue;
    }
    Stage* on = it.raw->stage();
    if (!on || on == this) broadcast(*it.raw, type);
  }
}

DisplayObject* Stage::hitTarget(double x, double y) {
  const auto& kids = children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Pick r = pick(**it, (*it)->matrix(), x, y);
    if (r.target) return r.target;
  }
  return this;
}

std::shared_ptr<DisplayObject> Stage::targetAt(double x, double y) {
  DisplayObject* t = hitTarget(x, y);
  auto p = t->self<DisplayObject>();
  return p ? p : self<DisplayObject>();
}

void Stage::dispatchMouse(DisplayObject& target, const char* type, bool bubbles,
                          DisplayObject* related) {
  MouseEvent e(type, bubbles);
  e.stageX = pointerX_;
  e.stageY = pointerY_;
  e.buttonDown = pointerDown_;
  e.shiftKey = shift_;
  e.ctrlKey = ctrl_;
  e.altKey = alt_;
  e.relatedObject = related;
  target.dispatchEvent(e);
}

void Stage::updateOver(const std::shared_ptr<DisplayObject>& target) {
  auto old = over_.lock();
  if (old == target) return;
  over_ = target;
  // An object taken off the stage under the pointer still hears that the pointer left it, or a
  // button shown again later would keep its roll-over look.
  std::vector<DisplayObject*> oldLine = old ? lineage(old.get()) : std::vector<DisplayObject*>{};
  std::vector<DisplayObject*> newLine =
      target ? lineage(target.get()) : std::vector<DisplayObject*>{};
  auto inOther = [](DisplayObject* o, const std::vector<DisplayObject*>& line) {
    return std::find(line.begin(), line.end(), o) != line.end();
  };
  // Everything on both lines stays alive while the events run.
  std::vector<std::shared_ptr<DisplayObject>> keep;
  keep.reserve(oldLine.size() + newLine.size());
  for (auto* o : oldLine) keep.push_back(o->self<DisplayObject>());
  for (auto* o : newLine) keep.push_back(o->self<DisplayObject>());
  if (old) {
    dispatchMouse(*old, MouseEvent::MOUSE_OUT, true, target.get());
    for (auto* o : oldLine) {
      if (!inOther(o, newLine)) dispatchMouse(*o, MouseEvent::ROLL_OUT, false, target.get());
    }
  }
  if (target) {
    for (auto it = newLine.rbegin(); it != newLine.rend(); ++it) {
      if (!inOther(*it, oldLine)) dispatchMouse(**it, MouseEvent::ROLL_OVER, false, old.get());
    }
    dispatchMouse(*target, MouseEvent::MOUSE_OVER, true, old.get());
  }
}

void Stage::pointerDown(double x, double y) {
  auto keep = self<Stage>();
  if (menuView_) {
    menuPressed_ = menuView_->rowAt(x, y);
    menuTakesUp_ = true;
    if (menuPressed_ < 0) closeContextMenu();
    return;
  }
  pointerX_ = x;
  pointerY_ = y;
  pointerDown_ = true;
  auto target = targetAt(x, y);
  updateOver(target);
  pressed_ = target;
  dispatchMouse(*target, MouseEvent::MOUSE_DOWN);
}

void Stage::pointerMove(double x, double y) {
  auto keep = self<Stage>();
  if (menuView_) {
    menuView_->highlight(menuView_->rowAt(x, y));
    return;
  }
  pointerX_ = x;
  pointerY_ = y;
  auto target = targetAt(x, y);
  updateOver(target);
  dispatchMouse(*target, MouseEvent::MOUSE_MOVE);
}

void Stage::pointerUp(double x, double y) {
  auto keep = self<Stage>();
  if (menuTakesUp_) {
    menuTakesUp_ = false;
    const int row = menuView_ ? menuView_->rowAt(x, y) : -1;
    if (row < 0 || row != menuPressed_) return;
    ContextMenuItemPtr item = menuView_->items()[static_cast<std::size_t>(row)];
    if (!item->enabled) return;
    ContextMenuEvent e(ContextMenuEvent::MENU_ITEM_SELECT);
    auto owner = menuOwner_.lock();
    auto target = menuTarget_.lock();
    e.contextMenuOwner = owner.get();
    e.mouseTarget = target.get();
    closeContextMenu();
    item->dispatchEvent(e);
    return;
  }
  pointerX_ = x;
  pointerY_ = y;
  pointerDown_ = false;
  auto target = targetAt(x, y);
  updateOver(target);
  dispatchMouse(*target, MouseEvent::MOUSE_UP);
  auto pressed = pressed_.lock();
  pressed_.reset();
  if (pressed != target || target->stage() != this) return;
  dispatchMouse(*target, MouseEvent::CLICK);
  if (!target->doubleClickEnabled() || target->stage() != this) {
    lastClick_.reset();
    return;
  }
  double now = getTimer();
  if (lastClick_.lock() == target && now - lastClickMs_ <= DOUBLE_CLICK_MS) {
    lastClick_.reset();
    dispatchMouse(*target, MouseEvent::DOUBLE_CLICK);
  } else {
    lastClick_ = target;
    lastClickMs_ = now;
  }
}

void Stage::wheel(int delta) {
  auto keep = self<Stage>();
  auto target = targetAt(pointerX_, pointerY_);
  MouseEvent e(MouseEvent::MOUSE_WHEEL);
  e.stageX = pointerX_;
  e.stageY = pointerY_;
  e.buttonDown = pointerDown_;
  e.delta = delta;
  e.shiftKey = shift_;
  e.ctrlKey = ctrl_;
  e.altKey = alt_;
  target->dispatchEvent(e);
}

void Stage::pointerLeave() {
  auto keep = self<Stage>();
  updateOver(nullptr);
  Event e(Event::MOUSE_LEAVE);
  dispatchEvent(e);
}

void Stage::setModifiers(bool shift, bool ctrl, bool alt) {
  shift_ = shift;
  ctrl_ = ctrl;
  alt_ = alt;
}

namespace {
void sendKey(Stage& stage, DisplayObject& target, const char* type, unsigned keyCode,
             unsigned charCode, bool repeat, bool shift, bool ctrl, bool alt) {
  (void)stage;
  KeyboardEvent e(type);
  e.keyCode = keyCode;
  e.charCode = charCode;
  e.repeat = repeat;
  e.shiftKey = shift;
  e.ctrlKey = ctrl;
  e.altKey = alt;
  target.dispatchEvent(e);
}
}  // namespace

void Stage::keyDown(unsigned keyCode, unsigned charCode, bool repeat) {
  auto keep = self<Stage>();
  constexpr unsigned ESCAPE = 27;
  if (menuView_ && keyCode == ESCAPE) {
    closeContextMenu();
    return;
  }
  auto f = focus();
  DisplayObject& target = (f && f->stage() == this) ? *f : *this;
  sendKey(*this, target, KeyboardEvent::KEY_DOWN, keyCode, charCode, repeat, shift_, ctrl_, alt_);
}

void Stage::keyUp(unsigned keyCode, unsigned charCode) {
  auto keep = self<Stage>();
  auto f = focus();
  DisplayObject& target = (f && f->stage() == this) ? *f : *this;
  sendKey(*this, target, KeyboardEvent::KEY_UP, keyCode, charCode, false, shift_, ctrl_, alt_);
}

bool Stage::openContextMenu(double x, double y, double scale) {
  auto keep = self<Stage>();
  closeContextMenu();
  auto target = targetAt(x, y);
  DisplayObject* owner = nullptr;
  for (DisplayObject* o = target.get(); o && !owner; o = o->parent()) {
    if (o->contextMenu()) owner = o;
  }
  // Anywhere on the display the application's own menu serves: the top-most root that has one.
  for (auto it = children().rbegin(); !owner && it != children().rend(); ++it) {
    if ((*it)->contextMenu()) owner = it->get();
  }
  if (!owner) return false;
  ContextMenuPtr menu = owner->contextMenu();
  auto ownerHeld = owner->self<DisplayObject>();
  ContextMenuEvent opening(ContextMenuEvent::MENU_SELECT);
  opening.contextMenuOwner = owner;
  opening.mouseTarget = target.get();
  menu->dispatchEvent(opening);  // its listeners may still change the items
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  auto view = std::make_shared<ContextMenuView>(menu, scale);
  if (view->items().empty()) return false;
  view->placeAt(x, y, stageWidth_, stageHeight_);
  view->highlight(view->rowAt(x, y));
  menuOwner_ = ownerHeld;
  menuTarget_ = target;
  menuPressed_ = -1;
  menuTakesUp_ = false;
  menuView_ = view;
  addChild(view);
  return true;
}

void Stage::closeContextMenu() {
  if (!menuView_) return;
  auto view = std::move(menuView_);
  menuView_.reset();
  menuOwner_.reset();
  menuTarget_.reset();
  menuPressed_ = -1;
  if (view->parent() == this) removeChild(view.get());
}

bool Stage::handCursor() const {
  auto o = over_.lock();
  if (!o || o->stage() != this) return false;
  for (DisplayObject* p = o.get(); p; p = p->parent()) {
    if (p->buttonMode() && p->useHandCursor()) return true;
  }
  return false;
}

}  // namespace runtime
