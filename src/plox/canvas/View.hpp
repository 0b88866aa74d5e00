#pragma once
// Projections: copy an item's logical position, scale and rotation onto its sprite, flat
// (render2D), flat with the depth added to the height (renderZD), isometric (renderISO) or in
// perspective through the class-wide camera (render3D). Every projection leaves the sprite of an
// invisible item alone.
//
// The class-wide camera is `View::camera`; an instance carries a camera of its own with the same
// fields (View derives from ViewCamera) and the projection its owner calls (`render`, flat by
// default). A camera's cosines and sines are worked out once, on construction, and again by its
// update(): a turn changed afterwards is seen only after update().
#include <memory>

#include "plox/system/math/Vector2.hpp"
#include "plox/system/math/Vector3.hpp"
#include "runtime/display/DisplayObject.hpp"

namespace plox {

class Clip;

struct ViewCamera {
  // Isometric factor (a rounded half of the square root of 2).
  double ISO = 0.707;
  // Perspective distance and zoom.
  double fov = 300;
  double zoom = 1;
  // Position.
  double x = 0, y = 0, z = 0;
  // Turns in radians, roll in degrees.
  double rotationX = 0, rotationY = 0, rotationZ = 0;
  // Of rotationX and rotationY, as of the last update().
  double cosX = 1, sinX = 0, cosY = 1, sinY = 0;

  ViewCamera() { update(); }
  void update();
};

class View : public ViewCamera {
 public:
  // What a projection reads of an item; `sprite` is what it writes to.
  struct Item {
    bool visible = true;
    runtime::DisplayObject* sprite = nullptr;
    double x = 0, y = 0, z = 0;
    double scale = 1;
    double rotation = 0, rotationX = 0, rotationY = 0, rotationZ = 0;
  };
  using Projection = void (*)(const Item&);

  // The class-wide camera of render3D.
  static inline ViewCamera camera;
  // The class-wide camera back to its defaults (tests, restarts).
  static void reset();

  // x, y, scale x = scale, scale y = |scale| (a negative scale mirrors horizontally only), and
  // the rotation.
  static void render2D(const Item& item);
  // x, y + z, and the scales of render2D; the rotation is left as it is.
  static void renderZD(const Item& item);
  // At pointToISO of the item's x and y, with the scales of render2D.
  static void renderISO(const Item& item);
  // Through the class-wide camera: hidden when its depth scale leaves 0..1.1 or its place leaves
  // ±1000; else shown there with the item's rotations and both scales the depth scale.
  static void render3D(const Item& item);
  // (x, y) becomes ((y − x) × ISO, (x + y) × ISO / 2), and back.
  static Vector2 pointToISO(const Vector2& point);
  static Vector2 ISOToPoint(const Vector2& point);

  // A clip has no visibility flag of its own: it projects whenever it has a sprite.
  static Item itemOf(const Clip& clip);

  View() = default;

  // The point projected through this view's camera as render3D places a sprite, without the
  // tests that would hide it. The item is not read.
  Vector2 point2D(const Item* item, const Vector3& point) const;

  Projection render = &View::render2D;
};

}  // namespace plox
