#pragma once
// A node of the display tree: position, scale, rotation (degrees), alpha, visibility, filters,
// blend mode, mask, mouse switches, bounds and hit tests, and event dispatch with capture and
// bubbling through its ancestors. Held by shared_ptr; the parent is a plain back pointer that the
// parent container keeps up to date.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/bitmap/BitmapFilter.hpp"
#include "runtime/bitmap/BlendMode.hpp"
#include "runtime/bitmap/ColorTransform.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/core/EventDispatcher.hpp"
#include "runtime/display/Matrix.hpp"
#include "runtime/display/PaintContext.hpp"

namespace runtime {

class ContextMenu;
class DisplayObjectContainer;
class Stage;

class DisplayObject : public EventDispatcher {
 public:
  DisplayObject();
  ~DisplayObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  DisplayObjectContainer* parent() const { return parent_; }
  // The stage when this object is on the display, else nullptr.
  Stage* stage() const;
  bool onStage() const { return stage() != nullptr; }
  // The top-most ancestor below the stage (the stage's own child), or the top of an off-stage
  // tree; the stage itself for the stage.
  DisplayObject* root() const;

  // --- transform (in the parent's space) ---
  double x() const { return x_; }
  double y() const { return y_; }
  void setX(double v);
  void setY(double v);
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  void setScaleX(double v);
  void setScaleY(double v);
  // Degrees, normalised to -180..180.
  double rotation() const;
  void setRotation(double degrees);
  // Kept for projections; the renderer ignores them.
  double z() const { return z_; }
  void setZ(double v) { z_ = v; }
  double rotationX() const { return rotationX_; }
  double rotationY() const { return rotationY_; }
  double rotationZ() const { return rotationZ_; }
  void setRotationX(double v) { rotationX_ = v; }
  void setRotationY(double v) { rotationY_ = v; }
  void setRotationZ(double v) { rotationZ_ = v; }

  // Size of the bounds in the parent's space; setting one changes the scale on that axis
  // (nothing happens while the content has no extent on that axis). Text fields resize their box.
  double width() const;
  double height() const;
  virtual void setWidth(double w);
  virtual void setHeight(double h);

  // The local transform (scale, skew/rotation, translation).
  Matrix matrix() const;
  // Takes any affine matrix (skew included); scale and rotation are derived from it.
  void setMatrix(const Matrix& m);
  // Identity transform: x = y = 0, scale 1, rotation 0.
  void resetTransform();
  // This object's space to the space of its top-most ancestor (the stage when on stage).
  Matrix concatenatedMatrix() const;

  // --- appearance ---
  double alpha() const { return alpha_; }
  void setAlpha(double a);
  bool visible() const { return visible_; }
  void setVisible(bool v);
  const ColorTransform& colorTransform() const { return colorTransform_; }
  void setColorTransform(const ColorTransform& ct);
  const std::vector<BitmapFilter>& filters() const { return filters_; }
  void setFilters(std::vector<BitmapFilter> filters);
  BlendMode blendMode() const { return blendMode_; }
  void setBlendMode(BlendMode mode);
  // Only the mask's shape (where it draws) shows this object. The mask is not drawn itself and
  // takes no pointer hits. nullptr clears it.
  const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
  void setMask(std::shared_ptr<DisplayObject> mask);
  // True while this object serves as another object's mask.
  bool isMask() const { return maskedBy_ != nullptr; }
  bool cacheAsBitmap() const { return cacheAsBitmap_; }
  void setCacheAsBitmap(bool on);

  // --- pointer switches ---
  // Objects that are not interactive (shapes, bitmaps, art) never become pointer targets: a hit
  // on them goes to their container.
  virtual bool isInteractive() const { return false; }
  bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool on) { mouseEnabled_ = on; }
  bool doubleClickEnabled() const { return doubleClickEnabled_; }
  void setDoubleClickEnabled(bool on) { doubleClickEnabled_ = on; }
  bool buttonMode() const { return buttonMode_; }
  void setButtonMode(bool on) { buttonMode_ = on; }
  bool useHandCursor() const { return useHandCursor_; }
  void setUseHandCursor(bool on) { useHandCursor_ = on; }

  // The menu that a secondary click on this object, or on a descendant without one, opens.
  const std::shared_ptr<ContextMenu>& contextMenu() const { return contextMenu_; }
  void setContextMenu(std::shared_ptr<ContextMenu> menu) { contextMenu_ = std::move(menu); }

  // --- coordinates ---
  // Global means the space of the top-most ancestor (the stage when on stage).
  Point localToGlobal(const Point& p) const;
  Point globalToLocal(const Point& p) const;
  // The pointer position in this object's space (0, 0 when off stage).
  double mouseX() const;
  double mouseY() const;

  // Bounds of this object and its descendants in targetSpace (nullptr: the global space).
  // getBounds includes strokes; getRect leaves them out.
  Rectangle getBounds(const DisplayObject* targetSpace) const;
  Rectangle getRect(const DisplayObject* targetSpace) const;
  // The point (x, y) is global. Without shapeFlag, tests the global bounds; with it, the shapes
  // actually drawn (fills of alpha 0 count, visibility does not matter).
  bool hitTestPoint(double x, double y, bool shapeFlag = false) const;
  // Whether the global bounds of the two objects intersect.
  bool hitTestObject(const DisplayObject& other) const;

  // --- revisions for the renderer ---
  // Changes whenever this object or anything below it changes in a way that shows.
  std::uint64_t revision() const { return revision_; }
  // Changes only when this object's own content (drawing, text, pixels, art) changes.
  std::uint64_t contentRevision() const { return contentRevision_; }
  // Marks this object and its ancestors as changed (content: its own drawing changed too).
  void invalidate(bool content = false);

  // --- events ---
  // Capture phase from the top-most ancestor down, then the target, then (for bubbling events)
  // back up. Mouse events get localX/localY for each current target.
  bool dispatchEvent(Event& e) override;

  // --- for subclasses and the renderer ---
  // Bounds of the object's own content (not its children) in its own space; empty by default.
  virtual Rectangle contentBounds(bool withStrokes) const;
  // Whether the own content covers the local point.
  virtual bool hitTestContent(double localX, double localY) const;
  // Draws the own content (not the children) in local space; the renderer sets up the transform.
  virtual void paintContent(PaintContext& ctx) const;

  // Live objects that have listened to ENTER_FRAME or EXIT_FRAME at some time, in the order they
  // first did: frame events reach them on the display or off it.
  static const std::vector<DisplayObject*>& frameListeners();
  bool frameListed() const { return frameListed_; }
  // Moves whenever the children of a container on a stage change, or an object on a stage first
  // listens for frame events: a stage keeps its frame step's lists until it moves.
  static std::uint64_t treeRevision();

 protected:
  // Called by containers as the tree changes.
  friend class DisplayObjectContainer;
  friend class Stage;
  void setParent(DisplayObjectContainer* p) { parent_ = p; }
  // The tree below a stage changed (see treeRevision).
  static void treeChanged();
  // Bounds in the local space, children included (containers override).
  virtual Rectangle localBounds(const Matrix& toTarget, bool withStrokes) const;
  // Shape hit test of the local point, children included (containers override).
  virtual bool hitTestLocal(double localX, double localY) const;
  void listenerAdded(const std::string& type) override;

 private:
  void transformChanged();
  void resize(double target, bool horizontal);

  std::string name_;
  DisplayObjectContainer* parent_ = nullptr;
  double x_ = 0, y_ = 0;
  double scaleX_ = 1, scaleY_ = 1;
  // Angles of the x and y axes (radians); equal unless the matrix is skewed.
  double skewX_ = 0, skewY_ = 0;
  double z_ = 0, rotationX_ = 0, rotationY_ = 0, rotationZ_ = 0;
  double alpha_ = 1;
  bool visible_ = true;
  ColorTransform colorTransform_;
  std::vector<BitmapFilter> filters_;
  BlendMode blendMode_ = BlendMode::NORMAL;
  std::shared_ptr<DisplayObject> mask_;
  DisplayObject* maskedBy_ = nullptr;
  std::shared_ptr<ContextMenu> contextMenu_;
  bool cacheAsBitmap_ = false;
  bool mouseEnabled_ = true;
  bool doubleClickEnabled_ = false;
  bool buttonMode_ = false;
  bool useHandCursor_ = true;
  bool frameListed_ = false;
  std::uint64_t frameHeard_ = 0;  // the stage's last frame broadcast that reached it in the tree
  std::uint64_t revision_ = 0;
  std::uint64_t contentRevision_ = 0;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace runtime
