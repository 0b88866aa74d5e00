/*
 * Turns clips into buttons and keeps them in one registry keyed by clip. The scanning functions
 * gather clips and pass them through array to getInstance, which finds or makes the button and
 * applies its options through extract, setMember and fill. Gestures from the pointer and the same
 * gestures made by code meet in press, over, release and out, where a null event marks a call by
 * code. Those four set the down and over flags, play state labels, change the group's selection
 * and run the callbacks. A selected button ignores most label changes until it is deselected.
 */
#include "plox/gui/button/Button.hpp"

#include <unordered_map>
#include <utility>

#include "plox/gui/Picture.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"

namespace plox {

namespace {

// The map holds strong pointers, so a button stays alive while its entry stands, even if the
// caller drops the pointer it was given.
std::unordered_map<const runtime::MovieClip*, Button::Ptr>& instances() {
  static std::unordered_map<const runtime::MovieClip*, Button::Ptr> r;
  return r;
}

// Each button gets a record of its own; nested records are copied too (a record met twice, or
// inside itself, is copied once).
runtime::Value copyRecord(const runtime::Value& v,
                          std::unordered_map<const runtime::Node*, runtime::NodePtr>& done) {
  if (!v.isNode()) return v;
  const runtime::NodePtr& from = v.asNode();
  if (auto it = done.find(from.get()); it != done.end()) return runtime::Value(it->second);
  runtime::NodePtr to = runtime::Node::make();
  // Noted before its members are copied: a record that holds itself then finds this copy at the
  // lookup above instead of recursing forever.
  done.emplace(from.get(), to);
  for (const runtime::Value& e : from->list()) to->push(copyRecord(e, done));
  for (const std::string& n : from->names()) to->set(n, copyRecord(from->get(n), done));
  return runtime::Value(to);
}

runtime::Value optionsCopy(const runtime::Value& options) {
  // An empty record, not a null value, so extract still goes on to fill and the button gets a data
  // record of its own.
  if (!options.isNode()) return runtime::Value::node();
  std::unordered_map<const runtime::Node*, runtime::NodePtr> done;
  return copyRecord(options, done);
}

// Objects are keyed as themselves and other values by their text, so two values with the same text
// name the same group.
Button_Group::Key keyOf(const runtime::Value& v) {
  if (v.isObject()) return Button_Group::Key(v.asObject());
  return Button_Group::Key(v.toString());
}

}  // namespace

// ---- class-wide ----

Button::Callback Button::callback(Handler handler) {
  // An empty handler stays an empty callback, which call can skip; a wrapper around it would throw
  // when run. The cast below relies on the callback being stored on a Button.
  if (!handler) return nullptr;
  return [handler = std::move(handler)](Clip& c) { handler(static_cast<Button&>(c)); };
}

Button::Ptr Button::find(const runtime::MovieClip* clip) {
  auto it = instances().find(clip);
  return it == instances().end() ? nullptr : it->second;
}

Button::Ptr Button::make(const ClipPtr& clip, Handler press, const runtime::Value& options) {
  if (!clip) return nullptr;
  auto b = std::make_shared<Button>(Token{}, clip);
  b->bind(std::move(press), options);
  return b;
}

Button::Ptr Button::getInstance(const ClipPtr& clip, Handler press, const runtime::Value& options) {
  if (!clip) return nullptr;
  Ptr b = find(clip.get());
  // Made without options, which are applied once below. By then bind has created the media views,
  // so fill can reach the thumbnail.
  if (!b) b = make(clip);
  if (press) b->mouseDown = callback(std::move(press));
  b->extract(options);
  return b;
}

std::vector<Button::Ptr> Button::array(const std::vector<ClipPtr>& clips, const Handler& press,
                                       const runtime::Value& options) {
  std::vector<Ptr> out;
  out.reserve(clips.size());
  for (const ClipPtr& c : clips) {
    // Null clips are left out, so the result can be shorter than the list and its indexes need not
    // match.
    if (Ptr b = getInstance(c, press, optionsCopy(options))) out.push_back(std::move(b));
  }
  return out;
}

std::vector<Button::Ptr> Button::array(const std::unordered_map<std::string, ClipPtr>& clips,
                                       const Handler& press, const runtime::Value& options) {
  std::vector<ClipPtr> list;
  list.reserve(clips.size());
  for (const auto& [n, c] : clips) list.push_back(c);
  return array(list, press, options);
}

std::vector<Button::Ptr> Button::scan(const runtime::DisplayObjectContainerPtr& clip,
                                      const Handler& press, const runtime::Value& options) {
  return array(Depth::getClips(clip, Depth::KEY_BUTTON), press, options);
}

std::unordered_map<std::string, Button::Ptr> Button::scanNames(
    const runtime::DisplayObjectContainerPtr& clip, const Handler& press,
    const runtime::Value& options) {
  std::unordered_map<std::string, Ptr> out;
  // The name is read after the options were applied, so a "name" option changes the key. Of two
  // buttons with the same name, the later one stays in the map.
  for (Ptr& b : scan(clip, press, options)) out[b->name] = b;
  return out;
}

std::vector<Button::Ptr> Button::force(const runtime::DisplayObjectContainerPtr& clip,
                                       const Handler& press, const runtime::Value& options) {
  return array(Depth::getClips(clip), press, options);
}

void Button::clearInstances() {
  // Moved out first: a dying button must not meet a half-cleared registry.
  auto all = std::move(instances());
  // A moved-from map is valid but its content is unspecified; clearing it makes sure lookups
  // during the destruction below find an empty registry.
  instances().clear();
  all.clear();
  Button_Group::clearPool();
}

void Button::reset() {
  clearInstances();
  downSound.reset();
  overSound.reset();
}

// ---- instance ----

Button::Button(Token, const ClipPtr& clip) : TimelineClip(clip) {
  // The target is used without a test, since make turns a null clip away before constructing.
  name = StringUtil::getPrefix(target->name(), "_btn");
}

Button::~Button() = default;

// Kept out of the constructor because self needs a shared pointer that already owns the button.
// The order matters: the press handler and the parent's group are set before extract, so a
// "mouseDown" or "choice" option overrides them.
void Button::bind(Handler press, const runtime::Value& options) {
  Ptr self = this->self<Button>();
  Ptr& slot = instances()[target.get()];
  if (slot && slot != self) runtime::trace("[Button] " + target->name() + " already has a button");
  slot = self;
  mouseDown = callback(std::move(press));
  runtime::DisplayObjectContainerPtr parent =
      target->parent() ? target->parent()->self<runtime::DisplayObjectContainer>() : nullptr;
  // A clip off the display forms a group of its own.
  setGroup(parent ? Button_Group::Key(parent) : Button_Group::Key(target));
  extract(options);
  enableButton();
  auto mediaChild = [this](std::string_view key) -> std::shared_ptr<Picture> {
    // A missing child, or one that is not a movie clip, gives a null view, which is why the uses
    // of thumbnail test it first.
    auto clip = std::dynamic_pointer_cast<runtime::MovieClip>(target->getChildByName(key));
    return clip ? Picture::getInstance(clip) : nullptr;
  };
  thumbnail = mediaChild("thumbnail");
  picture = mediaChild("picture");
}

void Button::extract(const runtime::Value& options) {
  if (!options.isNode()) return;
  for (const std::string& member : options.asNode()->names()) setMember(member, options[member]);
  // Filling comes after the members, so a "fillAlign" option already counts. Options of {isOnOff:
  // true, data: {title: "A"}} switch isOnOff on and fill with {title: "A"}; without "data" the
  // whole options record is the filling.
  fill(options.has("data") ? options["data"] : options);
}

void Button::setMember(const std::string& member, const runtime::Value& value) {
  auto asCallback = [&value]() -> Callback {
    // A value that cannot be called removes the callback held so far.
    if (!value.isCallable()) return nullptr;
    return [fn = value](Clip& c) { fn.call({runtime::Value(c.self<Button>())}); };
  };
  if (member == "mouseDown") {
    mouseDown = asCallback();
  } else if (member == "mouseUp") {
    mouseUp = asCallback();
  } else if (member == "mouseOver") {
    mouseOver = asCallback();
  } else if (member == "mouseOut") {
    mouseOut = asCallback();
  } else if (member == "doubleClick") {
    doubleClick = asCallback();
  } else if (member == "choice") {
    choice(keyOf(value));
  } else if (member == "isOnOff") {
    isOnOff(value.toBoolean());
  } else if (member == "isUnique") {
    isUnique(value.toBoolean());
  } else if (member == "isSelectable") {
    isSelectable = value.toBoolean();
  } else if (member == "fillAlign") {
    fillAlign = value.toString();
  } else if (member == "name") {
    name = value.toString();
  } else if (member == "frameRate") {
    frameRate = value.toNumber();
  } else if (member == "debugMode") {
    debugMode = value.toBoolean();
  } else if (member != "data") {  // the record itself comes through fill
    vars.set(member, value);
  }
}

void Button::fill(const runtime::Value& record, const std::optional<std::string>& align) {
  data = record.isNullish() ? runtime::Value::node() : record;
  // A given align counts for this call alone; fillAlign is not changed.
  SpriteUtil::fillFields(target, data, false,
                         align ? align : std::optional<std::string>(fillAlign));
  // After the field filling, whose load of the "thumbnail" address would clear the view's stream.
  if (thumbnail) thumbnail->fill(data);
  target->setVisible(true);
}

// Handlers left out clear the callbacks they stand for; the press callback is not touched.
void Button::setEvents(Handler overFn, Handler outFn, Handler upFn) {
  mouseOver = callback(std::move(overFn));
  mouseOut = callback(std::move(outFn));
  mouseUp = callback(std::move(upFn));
}

void Button::setGroup(const Button_Group::Key& key) {
  group = Button_Group::getInstance(key)->push(self<Button>());
}

void Button::choice(const Button_Group::Key& key) {
  isUnique(true);
  setGroup(key);
}

bool Button::isSelected() const { return group && group->isSelected(*this); }

void Button::isUnique(bool on) {
  isUnique_ = on;
  // Switching on also makes the button selectable, but switching off leaves isSelectable as it is.
  // isOnOff works the same way.
  if (on) isSelectable = true;
}

void Button::isOnOff(bool on) {
  isOnOff_ = on;
  if (on) isSelectable = true;
}

void Button::select() {
  // A second select does nothing, so the "select" label is not replayed and the thumbnail is not
  // restarted.
  if (isSelected()) return;
  if (group) group->select(self<Button>());
  gotoLabel("select", 1);
  isDown = false;
  isOver = false;
  if (thumbnail) thumbnail->start();
}

void Button::deselect() {
  // isSelected is true only with a group, so group needs no test here. The "out" label below plays
  // even when the button was not selected.
  if (isSelected()) group->deselect(self<Button>());
  isDown = false;
  isOver = false;
  gotoLabel("out", 1);
  if (thumbnail) thumbnail->stop();
}

void Button::unselect() {
  if (isSelected()) group->unselect(self<Button>());
  isDown = false;
  isOver = false;
  gotoLabel("out", 1);
}

void Button::enable() {
  enableButton();
  target->setVisible(true);
  target->setAlpha(1);
}

void Button::disable() {
  deselect();
  isOver = false;
  // Has to follow deselect, which starts the "out" label; stopAt ends that play and puts the clip
  // on its first frame.
  stopAt(0);
  block();
  target->setAlpha(0.5);
}

void Button::block() {
  blockMouse();
  isDown = false;
  isOver = false;
}

void Button::goTo(double index) {
  if (_timeline.size() <= 1) return;
  playFrom(index);
}

void Button::call(const Callback& cb) {
  if (!cb) return;
  // The callee may replace the callback or drop the button from its owner.
  Ptr keep = self<Button>();
  Callback fn = cb;
  fn(*this);
}

void Button::press(runtime::MouseEvent* e) {
  if (e && downSound) Sounds::start(*downSound);
  // An on-off button is selected by one press and deselected by the next, and both run mouseDown.
  // This branch leaves before the base class's press handling and before isDown is set.
  if (isSelected() && isOnOff_) {
    deselect();
    call(mouseDown);
    return;
  }
  isDown = true;
  if (e) {
    Clip::_mouseDown(*e);
  } else {
    runtime::MouseEvent byCode(runtime::MouseEvent::MOUSE_DOWN);
    Clip::_mouseDown(byCode);
  }
  if (!isSelected()) gotoLabel("down", 1);
  // select clears isDown and replaces the "down" label in the same call. The callback comes last,
  // so it sees the new selection.
  if (isSelectable) select();
  call(mouseDown);
}

void Button::over(runtime::MouseEvent* e) {
  if (e && overSound) Sounds::start(*overSound);
  call(mouseOver);
  // The callback has already run: a selected button still reports the pointer but keeps its label
  // and flags.
  if (isSelected()) return;
  isOver = true;
  gotoLabel("over", 1);
}

void Button::release(runtime::MouseEvent* e) {
  if (e) {
    Clip::_mouseUp(*e);
  } else {
    runtime::MouseEvent byCode(runtime::MouseEvent::MOUSE_UP);
    Clip::_mouseUp(byCode);
  }
  // A button that its own press selected leaves here, so its mouseUp callback does not run.
  if (isSelected()) return;
  isDown = false;
  // isOver tells where the pointer is: released over the clip it plays "over", released after a
  // roll-out it plays "out".
  gotoLabel(isOver ? "over" : "out", 1);
  call(mouseUp);
}

void Button::out(runtime::MouseEvent*) {
  call(mouseOut);
  if (isSelected()) return;
  isOver = false;
  // While the button is held the label stays, and release picks the next one from isOver, cleared
  // just above.
  if (!isDown) gotoLabel("out", 1);
}

void Button::_mouseDown(runtime::MouseEvent& e) { press(&e); }
void Button::_mouseOver(runtime::MouseEvent& e) { over(&e); }
void Button::_mouseUp(runtime::MouseEvent& e) { release(&e); }
void Button::_mouseOut(runtime::MouseEvent& e) { out(&e); }
void Button::_doubleClick(runtime::MouseEvent&) { _doubleClick(); }
// The null event keeps the press and roll-over sounds silent and makes press and release build an
// event of their own for the base class.
void Button::_mouseDown() { press(nullptr); }
void Button::_mouseOver() { over(nullptr); }
void Button::_mouseUp() { release(nullptr); }
void Button::_mouseOut() { out(nullptr); }

void Button::_doubleClick() {
  if (!isSelected()) call(doubleClick);
}

}  // namespace plox
