/*
 * Fills the box from sizes, rectangles, display objects or records, places it about an anchor, and
 * shifts display objects over it. Edges, sizes, half sizes and centre are separate fields with no
 * common update: each operation refreshes only some of them. The usual path is a size through
 * setSize, then x and y, then calcAura or calcAuraFoot to derive the edges. The crop methods read
 * the edges alone and change only the object's position.
 */
#include "plox/system/math/Bounds.hpp"

#include <cmath>

#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"

namespace plox {

namespace {

std::int32_t i32(double v) { return runtime::toInt32(v); }
std::uint32_t u32(double v) { return runtime::toUint32(v); }
// A size argument that counts as given: not 0 and a number.
bool given(const std::optional<double>& v) { return v && *v != 0 && !std::isnan(*v); }

// Moves a position so the span [pos + lowOffset, pos + highOffset] covers [low, high] where it
// can: first its low edge, then its high edge.
double cover(double pos, double lowOffset, double highOffset, double low, double high) {
  // With a box of 0 to 100 and offsets -60 and 60, position 70 leaves its low edge at 10 and is
  // pulled to 60. With offsets -20 and 20, position 50 goes to 20 and then to 80, because the
  // second test has the last word.
  if (pos + lowOffset > low) pos = low - lowOffset;
  if (pos + highOffset < high) pos = high - highOffset;
  return pos;
}

bool moveTo(runtime::DisplayObject& object, double nx, double ny) {
  // The setters run only on a real change, and the result tells the crop methods' callers whether
  // there was one.
  if (nx == object.x() && ny == object.y()) return false;
  object.setX(nx);
  object.setY(ny);
  return true;
}

}  // namespace

// The differences are taken as doubles so that distant edges can't overflow a signed subtraction;
// left 30 and right 10 give -20, stored as 4294967276. Depth and the half sizes stay 0 here, so
// calcAura needs a size set first.
Bounds::Bounds(double t, double b, double l, double r, double bk, double f)
    : top(i32(t)), bottom(i32(b)), left(i32(l)), right(i32(r)), back(i32(bk)), front(i32(f)) {
  width = u32(static_cast<double>(right) - left);
  height = u32(static_cast<double>(bottom) - top);
}

void Bounds::setSize(double w, double h, double d) {
  if (given(w)) width = u32(w);
  if (given(h)) height = u32(h);
  if (given(d)) depth = u32(d);
  // Whole-number halving drops the remainder: width 25 gives 12. All three halves are recomputed
  // even when no argument counted, which brings them in line with sizes written directly to the
  // fields.
  halfWidth = width / 2;
  halfHeight = height / 2;
  halfDepth = depth / 2;
}

void Bounds::construct(const runtime::DisplayObject& source) {
  fromRectangle(runtime::Rectangle(source.x(), source.y(), source.width(), source.height()));
}

void Bounds::construct(const runtime::Value& source) {
  // Tried before the record branch, so a display object gives its position and size rather than
  // named members. A value that is neither leaves the box untouched.
  if (auto object = source.object<runtime::DisplayObject>()) {
    construct(*object);
    return;
  }
  if (!source.isNode()) return;
  // The three tables differ by field type, which selects the conversion; a new field has to go
  // into the table matching its declaration.
  struct Int {
    const char* name;
    std::int32_t Bounds::*field;
  };
  struct Uint {
    const char* name;
    std::uint32_t Bounds::*field;
  };
  struct Real {
    const char* name;
    double Bounds::*field;
  };
  static constexpr Int ints[] = {{"top", &Bounds::top},         {"bottom", &Bounds::bottom},
                                 {"left", &Bounds::left},       {"right", &Bounds::right},
                                 {"back", &Bounds::back},       {"front", &Bounds::front},
                                 {"centerX", &Bounds::centerX}, {"centerY", &Bounds::centerY}};
  static constexpr Uint uints[] = {
      {"width", &Bounds::width},         {"height", &Bounds::height},
      {"depth", &Bounds::depth},         {"radius", &Bounds::radius},
      {"halfWidth", &Bounds::halfWidth}, {"halfHeight", &Bounds::halfHeight},
      {"halfDepth", &Bounds::halfDepth}};
  static constexpr Real reals[] = {{"x", &Bounds::x},
                                   {"y", &Bounds::y},
                                   {"z", &Bounds::z},
                                   {"rotation", &Bounds::rotation},
                                   {"rotationX", &Bounds::rotationX},
                                   {"rotationY", &Bounds::rotationY},
                                   {"rotationZ", &Bounds::rotationZ},
                                   {"scale", &Bounds::scale}};
  // Members are copied independently: a record with only a width leaves left, right and halfWidth
  // as they were.
  for (const Int& f : ints)
    if (source.has(f.name)) this->*f.field = source[f.name].toInt32();
  for (const Uint& f : uints)
    if (source.has(f.name)) this->*f.field = source[f.name].toUint32();
  for (const Real& f : reals)
    if (source.has(f.name)) this->*f.field = source[f.name].toNumber();
  if (source.has("hit")) hit = source["hit"].toBoolean();
}

void Bounds::fromRectangle(const runtime::Rectangle& r) {
  top = i32(r.y);
  // Added before cutting, so edges and size may disagree: y 0.6 with height 0.6 gives top 0,
  // bottom 1 and height 0. The half sizes aren't refreshed here.
  bottom = i32(r.y + r.height);
  left = i32(r.x);
  right = i32(r.x + r.width);
  width = u32(r.width);
  height = u32(r.height);
}

void Bounds::reset() {
  top = bottom = left = right = back = front = 0;
  radius = width = height = 0;
}

void Bounds::setAura(std::optional<double> cx, std::optional<double> cy, std::optional<double> w,
                     std::optional<double> h) {
  if (given(w)) width = u32(*w);
  if (given(h)) height = u32(*h);
  // The edges are built from the cut halves: w 25 about cx 100 gives a half of 12 and edges 88 and
  // 112, one less apart than the width. The anchor and centre fields are not written.
  halfWidth = u32((given(w) ? *w : width) / 2);
  halfHeight = u32((given(h) ? *h : height) / 2);
  halfDepth = depth / 2;
  const double x0 = cx.value_or(0);
  const double y0 = cy.value_or(0);
  left = i32(x0 - halfWidth);
  right = i32(x0 + halfWidth);
  top = i32(y0 - halfHeight);
  bottom = i32(y0 + halfHeight);
}

void Bounds::calcAura() {
  left = i32(x - halfWidth);
  right = i32(x + halfWidth);
  top = i32(y - halfHeight);
  bottom = i32(y + halfHeight);
  centerX = i32(x);
  centerY = i32(y);
}

void Bounds::calcAuraFoot() {
  left = i32(x - halfWidth);
  right = i32(x + halfWidth);
  // The full height goes above the anchor, while the centre uses the cut half: y 100 with height
  // 25 and halfHeight 12 gives top 75 and centerY 88.
  top = i32(y - height);
  bottom = i32(y);
  centerX = i32(x);
  centerY = i32(y - halfHeight);
}

bool Bounds::cropConstrain(runtime::DisplayObject& object) const {
  const double hw = object.width() / 2;
  const double hh = object.height() / 2;
  const double nx = cover(object.x(), -hw, hw, left, right);
  const double ny = cover(object.y(), -hh, hh, top, bottom);
  return moveTo(object, nx, ny);
}

bool Bounds::cropConstrainTOPLEFT(runtime::DisplayObject& object) const {
  double w = object.width();
  double h = object.height();
  if (auto* container = dynamic_cast<runtime::DisplayObjectContainer*>(&object)) {
    if (auto area = container->getChildByName("area")) {
      // The child's size is in the container's own coordinates, so the container's scale brings it
      // to the units of x and y.
      w = area->width() * object.scaleX();
      h = area->height() * object.scaleY();
    }
  }
  // The position is already the low edge, hence offset 0 there and the whole size on the high
  // side.
  const double nx = cover(object.x(), 0, w, left, right);
  const double ny = cover(object.y(), 0, h, top, bottom);
  return moveTo(object, nx, ny);
}

std::string Bounds::toString() const {
  return "BOUNDS Left " + std::to_string(left) + " Right " + std::to_string(right) + " Top " +
         std::to_string(top) + " Bottom " + std::to_string(bottom);
}

}  // namespace plox
