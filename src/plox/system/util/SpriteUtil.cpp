/*
 * Changes and reads display objects: filling named children from a record, choosing frames,
 * bounding and turning objects, and easing them as the mouse moves. fillFields matches record keys
 * to child names and hands each clip to fillField, which calls back into fillFields for nested
 * records and then sets text, media and frame. Picture loading goes through the installed media
 * view, shared by the whole process. Positions and bounds are mostly taken in the parent's space,
 * and a null object generally makes a call do nothing.
 */
#include "plox/system/util/SpriteUtil.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "plox/system/Tweenr.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/Random.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Matrix.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/TextField.hpp"

namespace plox {

namespace {

using runtime::Value;

SpriteUtil::MediaView& mediaView() {
  static SpriteUtil::MediaView view;
  return view;
}

// Gives null for a null object as well as for one that can't hold children.
runtime::DisplayObjectContainer* asContainer(const runtime::DisplayObjectPtr& o) {
  return dynamic_cast<runtime::DisplayObjectContainer*>(o.get());
}

std::shared_ptr<runtime::TextField> textChild(const runtime::MovieClip& clip,
                                              std::string_view name) {
  return std::dynamic_pointer_cast<runtime::TextField>(clip.getChildByName(name));
}

// A whole frame number from a real: nearest, halves upward, kept inside 1..total.
int frameNear(double value, int total) {
  double f = runtime::roundHalfUp(value);
  if (!(f >= 1)) f = 1;  // NaN too
  if (f > total) f = total;
  return static_cast<int>(f);
}

// The bitmap of the clip's current frame, drawn from its own origin's bounds.
std::shared_ptr<runtime::BitmapData> frameBitmap(const runtime::MovieClip& clip) {
  runtime::Rectangle r = clip.getBounds(&clip);
  // A frame without content has no size, so each side is at least one pixel.
  const int w = std::max(1, static_cast<int>(std::ceil(r.width)));
  const int h = std::max(1, static_cast<int>(std::ceil(r.height)));
  auto bitmap = runtime::BitmapData::create(w, h, true, 0);
  if (!bitmap) bitmap = runtime::BitmapData::create(1, 1, true, 0);
  runtime::Matrix m;
  // Content may lie left of or above the origin. With bounds starting at x = -20 this moves it 20
  // to the right, so its corner lands on the bitmap's 0,0.
  m.translate(-r.x, -r.y);
  bitmap->draw(clip, &m);
  return bitmap;
}

}  // namespace

// Hands back the former view so a caller can reinstall it later.
SpriteUtil::MediaView SpriteUtil::setMediaView(MediaView view) {
  return std::exchange(mediaView(), std::move(view));
}

void SpriteUtil::allowMouse(const DisplayObjectPtr& object, bool allow) {
  if (!object) return;
  object->setMouseEnabled(allow);
  if (auto* c = asContainer(object)) c->setMouseChildren(allow);
}

// Moves one step toward the frame at percent of the timeline, so it is meant to be called
// repeatedly. From frame 1 of 100 with percent 50 and divisor 5, 1 + 49 / 5 = 10.8 is cut to 10. A
// divisor of 1 goes straight to the goal.
void SpriteUtil::goPercent(const ClipPtr& clip, double percent, bool hideAtEnds, double divisor) {
  if (!clip) return;
  const int total = clip->totalFrames();
  const double goal = percent * total / 100;
  const double current = clip->currentFrame();
  double next = std::trunc(current + (goal - current) / divisor);
  if (!(next >= 1)) next = 1;  // a divisor of 0 gives NaN or infinities
  if (next > total) next = total;
  clip->gotoAndStop(static_cast<int>(next));
  // Visibility is written on each call, so a hidden clip is shown again unless hideAtEnds applies
  // at 0 or 100 percent.
  clip->setVisible(!hideAtEnds || (percent > 0 && percent < 100));
}

Value SpriteUtil::getLabels(const DisplayObjectPtr& object) {
  Value out = Value::node();
  if (auto clip = std::dynamic_pointer_cast<runtime::MovieClip>(object))
    for (const runtime::FrameLabel& l : clip->currentLabels()) out.set(l.name, Value(l.frame));
  return out;
}

// Builds a node whose list part has one entry per frame, a bitmap or the frame number, beside the
// named size and label members. With labels "a" on 1 and "b" on 4 of six frames, the groups are 1,
// 2, 3 and 4, 5, 6. The walk moves the clip and leaves it on its last frame.
Value SpriteUtil::getTimeline(const ClipPtr& clip, bool drawBitmaps) {
  Value table = Value::node();
  Value labelFrame = getLabels(clip);
  Value labels = Value::node();
  table.set("width", Value(clip ? clip->width() : 0.0));
  table.set("height", Value(clip ? clip->height() : 0.0));
  table.set("labelFrame", labelFrame);
  // Stored while still empty and filled during the walk, which relies on the table holding this
  // same node and not a copy.
  table.set("labels", labels);
  if (!clip) return table;

  std::map<int, std::string> labelOn;  // of two labels on one frame, the later one takes it
  for (const runtime::FrameLabel& l : clip->currentLabels()) labelOn[l.frame] = l.name;
  std::optional<std::string> current;
  const int total = clip->totalFrames();
  for (int f = 1; f <= total; ++f) {
    // The clip must be on the frame before the bitmap is made, as frameBitmap draws whatever is
    // current.
    clip->gotoAndStop(f);
    Value entry = drawBitmaps ? Value(frameBitmap(*clip)) : Value(f);
    table.push(entry);
    auto it = labelOn.find(f);
    if (it != labelOn.end()) {
      current = it->second;
      // A label name that turns up again goes on with its existing list.
      if (!labels.has(*current)) labels.set(*current, Value::node());
    }
    // Frames before the first label belong to no group.
    if (current) labels[*current].push(entry);
  }
  return table;
}

runtime::DisplayObjectPtr SpriteUtil::clearProperties(const DisplayObjectPtr& clip) {
  if (!clip) return clip;
  clip->resetTransform();
  clip->setFilters({});
  clip->setScaleX(1);
  clip->setScaleY(1);
  clip->setRotation(0);
  clip->setAlpha(1);
  clip->setVisible(true);
  // An empty zero-length tween replaces whatever effect ran on the clip.
  Tweenr::to(clip, 0, Value::node());
  return clip;
}

// Keeps content larger than the frame from leaving a gap at the edges. With content 300 wide and a
// frame 100 wide at x = 0, x is held between -200 and 0. Positions are compared directly, so both
// objects should share one coordinate space.
void SpriteUtil::constrainOverflow(const DisplayObjectPtr& content, const DisplayObjectPtr& frame) {
  if (!content || !frame) return;
  double cw = content->width(), ch = content->height();
  if (auto* c = asContainer(content)) {
    // A child named "area" defines the size instead of the full bounds. Its size is in the
    // content's own units, hence the scaling.
    if (DisplayObjectPtr area = c->getChildByName("area")) {
      cw = area->width() * content->scaleX();
      ch = area->height() * content->scaleY();
    }
  }
  const double fw = frame->width(), fh = frame->height();
  double x = std::max(content->x(), frame->x() + fw - cw);
  if (cw > fw) x = std::min(x, frame->x());
  double y = std::max(content->y(), frame->y() + fh - ch);
  if (ch > fh) y = std::min(y, frame->y());
  content->setX(x);
  content->setY(y);
}

void SpriteUtil::fillFields(const ContainerPtr& container, const Value& record, bool hideUnfilled,
                            const std::optional<std::string>& autoSize, bool mouseOff) {
  if (!container || !record.isNode()) return;
  // Runs before the filling: children are hidden by list position, and fillField then shows again
  // those it fills, including ones filled by a named member.
  if (hideUnfilled) {
    std::size_t n = 0;
    for (const auto& child : Depth::getClips(container))
      child->setVisible(!record[n++].isUndefined());
  }
  // List entries first (keyed by their position), then the named members.
  const std::vector<std::string> keys = record.keys();
  const std::size_t listed = record.length();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    if (!container->getChildByName(key)) continue;
    // Relies on keys() giving the list positions first, so an index below the list length
    // addresses a list entry.
    const Value value = i < listed ? record[i] : record[key];
    for (const auto& clip : Depth::getClips(container, std::string_view(key)))
      fillField(clip, value, autoSize, mouseOff);
  }
}

// Joins the list part with commas, so a list of 1 and 2 gives "1,2"; named members are left out.
// Anything but a node uses its plain text form.
std::string SpriteUtil::textOf(const Value& value) {
  if (!value.isNode()) return value.toString();
  std::string out;
  for (std::size_t i = 0; i < value.length(); ++i) {
    if (i) out += ',';
    out += value[i].toString();
  }
  return out;
}

void SpriteUtil::fillField(const ClipPtr& clip, const Value& value,
                           const std::optional<std::string>& autoSize, bool mouseOff) {
  if (!clip) return;
  // Undoes the hiding done by fillFields for clips that do get a value.
  clip->setVisible(true);
  // The nested level gets only the clip and the value, so autoSize, mouseOff and hideUnfilled fall
  // back to their defaults there.
  if (value.isNode()) fillFields(clip, value);
  if (auto field = textChild(*clip, "textField")) {
    field->setHtmlText(StringUtil::formatURLs(textOf(value)) + " ");
    // Set after the text, and only on "textField"; the field handled next gets its text without
    // it.
    if (autoSize) field->setAutoSize(*autoSize);
    if (mouseOff) allowMouse(clip, false);
  }
  if (auto field = textChild(*clip, "textField_norezise"))
    field->setHtmlText(StringUtil::formatURLs(textOf(value)) + " ");
  if (clip->name() == "thumbnail" || clip->name() == "picture") {
    // Either function of the view may be empty, in which case that kind of value loads nothing.
    // Strings go to load and nodes to fill.
    const MediaView& view = mediaView();
    if (value.isString() && view.load) {
      view.load(clip, value.asString());
    } else if (value.isNode() && view.fill) {
      view.fill(clip, value);
    }
  }
  const int total = clip->totalFrames();
  if (total > 1) {
    if (value.isNumber()) {
      // frameNear would turn NaN into frame 1; the test leaves the clip where it is instead.
      if (!std::isnan(value.asNumber())) clip->gotoAndStop(frameNear(value.asNumber(), total));
    } else if (value.isString()) {
      // The label is looked up first, so a string that names no frame leaves the clip on its
      // current one.
      for (const runtime::FrameLabel& l : clip->currentLabels())
        if (l.name == value.asString()) {
          clip->gotoAndStop(l.name);
          break;
        }
    }
  }
}

// Takes the part of a child's name before "_text" as the key: "title_text" shows texts["title"].
// An empty or missing text keeps the field's present content, but the mouse is switched off for
// the child either way.
void SpriteUtil::scan_text(const ContainerPtr& clip, const Value& texts) {
  if (!clip || texts.isNullish()) return;
  for (const auto& child : Depth::getClips(clip, std::string_view("_text"))) {
    const std::string& name = child->name();
    const std::string key = name.substr(0, name.find("_text"));
    const Value& text = texts[key];
    if (text.toBoolean())
      if (auto field = textChild(*child, "textField")) field->setHtmlText(text.toString());
    allowMouse(child, false);
  }
}

// The result has three forms: true without a key, false when the object is no sprite or its name
// lacks the key, otherwise the text before the first match. "box_12" with "_" gives "box".
Value SpriteUtil::getPrefix(const DisplayObjectPtr& object, std::optional<std::string_view> key) {
  if (!key || key->empty()) return Value(true);  // as the instance-name lookups: no key
  if (!std::dynamic_pointer_cast<runtime::Sprite>(object)) return Value(false);
  const std::string& name = object->name();
  const auto at = name.find(*key);
  if (at == std::string::npos) return Value(false);
  return Value(name.substr(0, at));
}

void SpriteUtil::hide(const ClipPtr& clip) {
  if (!clip) return;
  clip->setVisible(false);
  clip->gotoAndStop(1);
}

// Writes into the given node and keeps its other members; anything but a node is replaced by a new
// one.
Value SpriteUtil::cloneProperties(const DisplayObjectPtr& object, Value record) {
  if (!record.isNode()) record = Value::node();
  if (!object) return record;
  record.set("x", object->x());
  record.set("y", object->y());
  record.set("alpha", object->alpha());
  record.set("scaleX", object->scaleX());
  record.set("scaleY", object->scaleY());
  record.set("visible", object->visible());
  record.set("rotation", object->rotation());
  return record;
}

void SpriteUtil::buttonMode(const DisplayObjectPtr& object, bool on) {
  if (!object) return;
  object->setButtonMode(on);
  object->setUseHandCursor(on);
  object->setMouseEnabled(on);
  // While the button is on, the children ignore the mouse, so events hit the object itself.
  if (auto* c = asContainer(object)) c->setMouseChildren(!on);
}

void SpriteUtil::flip(const DisplayObjectPtr& object, double direction) {
  if (!object) return;
  // Starting from the magnitude makes repeated calls harmless: a scale of -2 becomes 2 for a
  // positive direction and stays 2 the next time. Zero counts as the mirrored side.
  const double s = std::abs(object->scaleX());
  object->setScaleX(direction > 0 ? s : -s);
}

void SpriteUtil::random(const ClipPtr& clip, bool avoidCurrent) {
  if (!clip) return;
  const int total = clip->totalFrames();
  // A clip of one frame has no other frame to avoid: drawing again would never end.
  if (total <= 1) {
    clip->gotoAndStop(1);
    return;
  }
  // An undefined value tells Random::range that nothing is excluded. Its redraws are capped, so
  // the current frame is very unlikely but not impossible.
  const Value exclude = avoidCurrent ? Value(clip->currentFrame()) : Value();
  clip->gotoAndStop(frameNear(Random::range(1, total, true, exclude), total));
}

// Adds a turn about the centre of the rectangle to the existing matrix, so repeated calls
// accumulate. A given rectangle must be in the parent's space, where the matrix places the object.
void SpriteUtil::rotate(const DisplayObjectPtr& clip, double degrees,
                        const std::optional<runtime::Rectangle>& rect) {
  if (!clip) return;
  const runtime::Rectangle r = rect ? *rect : getRect(clip);
  const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  runtime::Matrix m = clip->matrix();
  // The order matters: the centre goes to the origin, the turn is applied there, and the centre is
  // moved back. Otherwise the object would swing around the parent's origin.
  m.translate(-cx, -cy);
  m.rotate(degrees * std::numbers::pi / 180);
  m.translate(cx, cy);
  clip->setMatrix(m);
}

runtime::Rectangle SpriteUtil::getRect(const DisplayObjectPtr& object) {
  if (!object) return {};
  const runtime::DisplayObject* space = object->parent();
  return object->getBounds(space ? space : object.get());
}

runtime::Point SpriteUtil::getCenter(const DisplayObjectPtr& object) {
  const runtime::Rectangle r = getRect(object);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

void SpriteUtil::setRGB(const DisplayObjectPtr& object, std::string_view colour) {
  if (!object) return;
  // "#ff8000" is read as 0xff8000, which is 16744448. Text that is no number gives 0, black, and
  // bits above the lower 24 are dropped.
  const double n = runtime::stringToNumber(StringUtil::replaceStr(colour, "#", "0x"));
  runtime::ColorTransform ct = object->colorTransform();
  ct.setColor(std::isnan(n) ? 0 : runtime::toUint32(n) & 0xFFFFFF);
  // The transform was edited in a local copy, so it must be set again to take effect.
  object->setColorTransform(ct);
}

// Eases the object toward a spot pushed away from the mouse by an eighth of its distance to the
// point. With the point at 100 and the mouse at 20 the goal is 110, and an object at 80 moves a
// third of the way, to 90. Repeated calls close the gap.
void SpriteUtil::pan2D(const DisplayObjectPtr& object, const runtime::Point& point) {
  if (!object) return;
  const runtime::DisplayObjectContainer* parent = object->parent();
  const double mx = parent ? parent->mouseX() : 0, my = parent ? parent->mouseY() : 0;
  const double gx = point.x + (point.x - mx) / 8, gy = point.y + (point.y - my) / 8;
  object->setX(object->x() + (gx - object->x()) / 3);
  object->setY(object->y() + (gy - object->y()) / 3);
}

void SpriteUtil::pan3D(const DisplayObjectPtr& object, const std::optional<runtime::Point>& point,
                       const DisplayObjectPtr& source, double factor) {
  if (!object) return;
  const runtime::DisplayObjectContainer* parent = object->parent();
  // Stays at its default when there is neither a source nor a parent.
  runtime::Point ref;
  if (source) {
    ref = localToLocal(*source,
                       parent ? static_cast<const runtime::DisplayObject*>(parent) : object.get());
  } else if (parent) {
    ref = {parent->mouseX(), parent->mouseY()};
  }
  // Without a point the object's own position is the origin of the offset; the object then only
  // tilts and isn't moved.
  const runtime::Point from = point ? *point : runtime::Point(object->x(), object->y());
  const double dx = (from.x - ref.x) * factor, dy = (from.y - ref.y) * factor;
  // Closes a third of the gap to the target tilt per call. A dy of 200 aims at -10 degrees, so
  // from 0 the first step gives about -3.33.
  object->setRotationX(object->rotationX() + (-dy / 20 - object->rotationX()) / 3);
  object->setRotationY(object->rotationY() + (dx / 20 - object->rotationY()) / 3);
  if (point) {
    object->setX(object->x() + (point->x + dx / 8 - object->x()) / 3);
    object->setY(object->y() + (point->y + dy / 8 - object->y()) / 3);
  }
}

runtime::Point SpriteUtil::localToLocal(const runtime::DisplayObject& object,
                                        const runtime::DisplayObject* space) {
  return Depth::localToLocal(object, space);
}

}  // namespace plox
