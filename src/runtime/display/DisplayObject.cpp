/*
 * Keeps a display object's transform, look and mask, derives matrices, bounds and hit tests from
 * them, and dispatches events along its ancestors. The transform is stored as a position, two
 * scales and two axis angles; matrix() rebuilds the affine matrix from these and
 * concatenatedMatrix() chains it up the parents. Setters that change what shows end in
 * invalidate(), which stamps this object and its ancestors with a new number from one shared
 * counter. A second counter marks changes to trees on a stage, and a static list holds the frame
 * listeners.
 */
#include "runtime/display/DisplayObject.hpp"

#include <cmath>
#include <numbers>

#include "runtime/display/ContextMenu.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/Stage.hpp"

namespace runtime {
namespace {
std::uint64_t nextRevision() {
  static std::uint64_t counter = 0;
  return ++counter;
}

constexpr double kDeg = 180.0 / std::numbers::pi;

// Angle in radians brought into (-pi, pi].
double wrapAngle(double r) {
  // A non-finite angle counts as 0. remainder() gives [-pi, pi] and the step after it turns -pi
  // into pi; 270 degrees becomes -90.
  if (!std::isfinite(r)) return 0;
  r = std::remainder(r, 2 * std::numbers::pi);
  if (r <= -std::numbers::pi) r += 2 * std::numbers::pi;
  return r;
}
}  // namespace

// revision_ must stay declared before contentRevision_, which copies it here.
DisplayObject::DisplayObject() : revision_(nextRevision()), contentRevision_(revision_) {}

namespace {
// Never destroyed: objects held by statics may die after it would have been.
std::vector<DisplayObject*>& frameList() {
  static auto* list = new std::vector<DisplayObject*>;
  return *list;
}
}  // namespace

DisplayObject::~DisplayObject() {
  // The mask may outlive this object, so its back pointer is cleared. The other direction needs no
  // care: an object serving as a mask is kept alive by its owner's mask_.
  if (mask_) mask_->maskedBy_ = nullptr;
  if (frameListed_) std::erase(frameList(), this);
}

const std::vector<DisplayObject*>& DisplayObject::frameListeners() { return frameList(); }

namespace {
std::uint64_t treeRevisionCounter = 0;
}  // namespace

std::uint64_t DisplayObject::treeRevision() { return treeRevisionCounter; }

void DisplayObject::treeChanged() { ++treeRevisionCounter; }

void DisplayObject::listenerAdded(const std::string& type) {
  if (frameListed_ || (type != Event::ENTER_FRAME && type != Event::EXIT_FRAME)) return;
  frameListed_ = true;
  frameList().push_back(this);
  if (stage()) treeChanged();
}

Stage* DisplayObject::stage() const {
  const DisplayObject* top = this;
  while (top->parent_) top = top->parent_;
  return dynamic_cast<Stage*>(const_cast<DisplayObject*>(top));
}

DisplayObject* DisplayObject::root() const {
  const DisplayObject* o = this;
  while (o->parent_ && !dynamic_cast<const Stage*>(o->parent_)) o = o->parent_;
  return const_cast<DisplayObject*>(o);
}

void DisplayObject::transformChanged() { invalidate(false); }

// Non-finite positions and scales are ignored: one NaN in a transform would leave the renderer
// nothing sensible to draw.
void DisplayObject::setX(double v) {
  if (v == x_ || !std::isfinite(v)) return;
  x_ = v;
  transformChanged();
}

void DisplayObject::setY(double v) {
  if (v == y_ || !std::isfinite(v)) return;
  y_ = v;
  transformChanged();
}

void DisplayObject::setScaleX(double v) {
  if (v == scaleX_ || !std::isfinite(v)) return;
  scaleX_ = v;
  transformChanged();
}

void DisplayObject::setScaleY(double v) {
  if (v == scaleY_ || !std::isfinite(v)) return;
  scaleY_ = v;
  transformChanged();
}

double DisplayObject::rotation() const { return wrapAngle(skewY_) * kDeg; }

void DisplayObject::setRotation(double degrees) {
  if (!std::isfinite(degrees)) return;
  double r = wrapAngle(degrees / kDeg);
  // Both axes turn by the same amount, which keeps any skew: with skewY_ at 0 and skewX_ at 30
  // degrees, setting 90 gives 90 and 120.
  double delta = r - skewY_;
  if (delta == 0) return;
  skewY_ = r;
  skewX_ = wrapAngle(skewX_ + delta);
  transformChanged();
}

Matrix DisplayObject::matrix() const {
  if (skewX_ == 0 && skewY_ == 0) return {scaleX_, 0, 0, scaleY_, x_, y_};
  return {scaleX_ * std::cos(skewY_),
          scaleX_ * std::sin(skewY_),
          -scaleY_ * std::sin(skewX_),
          scaleY_ * std::cos(skewX_),
          x_,
          y_};
}

void DisplayObject::setMatrix(const Matrix& m) {
  for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) {
    if (!std::isfinite(v)) return;
  }
  // The inverse of matrix(): the scales are the lengths of the two transformed axes, the angles
  // their directions.
  double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  double skewY = std::atan2(m.b, m.a), skewX = std::atan2(-m.c, m.d);
  if (m.determinant() < 0) {
    // Mirrored: report it as a negative horizontal scale, as flipped art is usually made.
    sx = -sx;
    // Turning the x axis round cancels the negative scale, so matrix() still gives m. A vertical
    // flip (1, 0, 0, -1) thus reads back as scaleX -1, scaleY 1 and rotation 180.
    skewY = std::atan2(-m.b, -m.a);
  }
  x_ = m.tx;
  y_ = m.ty;
  scaleX_ = sx;
  scaleY_ = sy;
  skewX_ = skewX;
  skewY_ = skewY;
  transformChanged();
}

void DisplayObject::resetTransform() { setMatrix(Matrix()); }

Matrix DisplayObject::concatenatedMatrix() const {
  Matrix m = matrix();
  // The object's own matrix applies first, then its parents' from the nearest up; the order
  // matters.
  for (const DisplayObject* p = parent_; p; p = p->parent_) m = m.then(p->matrix());
  return m;
}

double DisplayObject::width() const { return localBounds(matrix(), true).width; }
double DisplayObject::height() const { return localBounds(matrix(), true).height; }

// The size along one parent axis is |m1|·w0 + |m2|·h0 for the local bounds w0 × h0, where m1
// follows scaleX and m2 scaleY. The scale whose term dominates is changed so the size comes out
// exactly; both scale when that term alone cannot reach it.
void DisplayObject::resize(double target, bool horizontal) {
  if (!std::isfinite(target) || target < 0) return;
  Rectangle local = localBounds(Matrix(), true);
  double w0 = std::max(local.width, 0.0), h0 = std::max(local.height, 0.0);
  // Without rotation or skew the old scale gives only the sign, so a mirrored object stays
  // mirrored and one at scale 0 can grow again.
  if (skewX_ == 0 && skewY_ == 0) {
    double extent = horizontal ? w0 : h0;
    if (!(extent > 0)) return;
    double& s = horizontal ? scaleX_ : scaleY_;
    double v = (s < 0 ? -1 : 1) * target / extent;
    if (v != s) {
      s = v;
      transformChanged();
    }
    return;
  }
  Matrix m = matrix();
  double fromX = std::abs(horizontal ? m.a : m.b) * w0;  // scales with scaleX
  double fromY = std::abs(horizontal ? m.c : m.d) * h0;  // scales with scaleY
  // A 100 x 50 object at scale 1 turned by 90 degrees has almost no fromX and a fromY of 50, so a
  // width of 200 takes the next branch and makes scaleY 4. For 100 x 100 at 45 degrees both terms
  // are about 70.7; a width of 50 is below either, so both scales are multiplied by 50 / 141.4.
  if (fromX >= fromY && fromX > 0 && target >= fromY) {
    scaleX_ *= (target - fromY) / fromX;
  } else if (fromY > 0 && target >= fromX) {
    scaleY_ *= (target - fromX) / fromY;
  } else if (fromX + fromY > 0) {
    double r = target / (fromX + fromY);
    scaleX_ *= r;
    scaleY_ *= r;
  } else {
    return;
  }
  transformChanged();
}

void DisplayObject::setWidth(double w) { resize(w, true); }
void DisplayObject::setHeight(double h) { resize(h, false); }

void DisplayObject::setAlpha(double a) {
  // Alpha is stored as given, also outside 0 to 1. NaN would pass the comparison below every time,
  // so it is refused first.
  if (std::isnan(a)) return;
  if (a == alpha_) return;
  alpha_ = a;
  invalidate();
}

void DisplayObject::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  invalidate();
}

void DisplayObject::setColorTransform(const ColorTransform& ct) {
  if (ct == colorTransform_) return;
  colorTransform_ = ct;
  invalidate();
}

void DisplayObject::setFilters(std::vector<BitmapFilter> filters) {
  // Lists are not compared, so setting equal filters still invalidates.
  filters_ = std::move(filters);
  invalidate();
}

void DisplayObject::setBlendMode(BlendMode mode) {
  if (mode == blendMode_) return;
  blendMode_ = mode;
  invalidate();
}

void DisplayObject::setMask(std::shared_ptr<DisplayObject> mask) {
  if (mask.get() == this || mask == mask_) return;
  if (mask_) mask_->maskedBy_ = nullptr;
  if (mask && mask->maskedBy_) {
    // A mask serves one object at a time.
    DisplayObject* previous = mask->maskedBy_;
    mask->maskedBy_ = nullptr;
    // The mask parameter still holds a reference, so this reset cannot destroy the mask.
    previous->mask_.reset();
    previous->invalidate();
  }
  mask_ = std::move(mask);
  if (mask_) mask_->maskedBy_ = this;
  invalidate();
}

void DisplayObject::setCacheAsBitmap(bool on) {
  if (on == cacheAsBitmap_) return;
  cacheAsBitmap_ = on;
  invalidate();
}

Point DisplayObject::localToGlobal(const Point& p) const {
  return concatenatedMatrix().transformPoint(p);
}

Point DisplayObject::globalToLocal(const Point& p) const {
  Matrix m = concatenatedMatrix();
  // A chain containing a zero scale has no inverse; the point then reads as the origin.
  if (!m.invert()) return {0, 0};
  return m.transformPoint(p);
}

double DisplayObject::mouseX() const {
  Stage* s = stage();
  return s ? globalToLocal({s->pointerX(), s->pointerY()}).x : 0;
}

double DisplayObject::mouseY() const {
  Stage* s = stage();
  return s ? globalToLocal({s->pointerX(), s->pointerY()}).y : 0;
}

namespace {
Matrix toSpace(const DisplayObject& from, const DisplayObject* target) {
  Matrix m = from.concatenatedMatrix();
  if (target) {
    Matrix t = target->concatenatedMatrix();
    // If the target has no inverse, for example at scale 0, the result stays in global space.
    if (t.invert()) m = m.then(t);
  }
  return m;
}
}  // namespace

Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) const {
  Matrix m = toSpace(*this, targetSpace);
  Rectangle r = localBounds(m, true);
  // Empty bounds still report a place: this object's origin in the target space, with size 0.
  // getRect() does the same.
  if (r.isEmpty()) {
    Point o = m.transformPoint({0, 0});
    return {o.x, o.y, 0, 0};
  }
  return r;
}

Rectangle DisplayObject::getRect(const DisplayObject* targetSpace) const {
  Matrix m = toSpace(*this, targetSpace);
  Rectangle r = localBounds(m, false);
  if (r.isEmpty()) {
    Point o = m.transformPoint({0, 0});
    return {o.x, o.y, 0, 0};
  }
  return r;
}

bool DisplayObject::hitTestPoint(double px, double py, bool shapeFlag) const {
  if (!shapeFlag) {
    Rectangle b = localBounds(concatenatedMatrix(), true);
    // Edges included, so a point on the right or bottom border of a box still hits.
    return !b.isEmpty() && px >= b.x && px <= b.right() && py >= b.y && py <= b.bottom();
  }
  Matrix m = concatenatedMatrix();
  if (!m.invert()) return false;
  Point l = m.transformPoint({px, py});
  return hitTestLocal(l.x, l.y);
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
  return getBounds(nullptr).intersects(other.getBounds(nullptr));
}

void DisplayObject::invalidate(bool content) {
  // One number goes to this object and its ancestors, but only this object's contentRevision_ can
  // take it, so a mere move leaves contentRevision_ alone.
  std::uint64_t r = nextRevision();
  if (content) contentRevision_ = r;
  for (DisplayObject* o = this; o; o = o->parent_) {
    o->revision_ = r;
    // A masked object looks different when its mask, or something inside the mask, changes, so it
    // and its own ancestors are stamped too.
    if (o->maskedBy_) o->maskedBy_->invalidate();
  }
}

bool DisplayObject::dispatchEvent(Event& e) {
  // The path is fixed before any listener runs; every object on it stays alive until the end.
  std::vector<DisplayObject*> chain;
  std::vector<std::shared_ptr<const Object>> keep;
  keep.push_back(weak_from_this().lock());
  // chain runs from the parent to the top: capturing walks it backwards, bubbling forwards.
  for (DisplayObject* p = parent_; p; p = p->parent_) {
    chain.push_back(p);
    keep.push_back(p->weak_from_this().lock());
  }
  auto* me = dynamic_cast<MouseEvent*>(&e);
  // Worked out just before each object is told, since an earlier listener may have moved things.
  auto setLocal = [&](const DisplayObject* o) {
    if (!me) return;
    Point l = o->globalToLocal({me->stageX, me->stageY});
    me->localX = l.x;
    me->localY = l.y;
  };
  e.setTarget(this);
  e.setPhase(Event::CAPTURING_PHASE);
  for (auto it = chain.rbegin(); it != chain.rend() && !e.propagationStopped(); ++it) {
    setLocal(*it);
    (*it)->notifyListeners(e, true);
  }
  if (!e.propagationStopped()) {
    e.setPhase(Event::AT_TARGET);
    setLocal(this);
    notifyListeners(e, false);
  }
  // Needs no test for a stopped event here: the loop condition ends it before the first ancestor.
  if (e.bubbles()) {
    e.setPhase(Event::BUBBLING_PHASE);
    for (auto it = chain.begin(); it != chain.end() && !e.propagationStopped(); ++it) {
      setLocal(*it);
      (*it)->notifyListeners(e, false);
    }
  }
  e.setPhase(Event::NONE);
  e.setCurrentTarget(nullptr);
  return !e.isDefaultPrevented();
}

Rectangle DisplayObject::contentBounds(bool) const { return {}; }
bool DisplayObject::hitTestContent(double, double) const { return false; }
void DisplayObject::paintContent(PaintContext&) const {}

Rectangle DisplayObject::localBounds(const Matrix& toTarget, bool withStrokes) const {
  return toTarget.transformRect(contentBounds(withStrokes));
}

bool DisplayObject::hitTestLocal(double lx, double ly) const { return hitTestContent(lx, ly); }

}  // namespace runtime
