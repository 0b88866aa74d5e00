#include "plox/canvas/View.hpp"

#include <cmath>
#include <numbers>

#include "plox/canvas/Clip.hpp"

namespace plox {

namespace {

// The scales of the flat projections: a negative scale mirrors horizontally only.
void placeScales(const View::Item& item) {
  item.sprite->setScaleX(item.scale);
  item.sprite->setScaleY(std::abs(item.scale));
}

bool projects(const View::Item& item) { return item.visible && item.sprite != nullptr; }

struct Projected {
  double x = 0, y = 0;
  double k = 0;
};

// Steps shared by render3D and point2D: the point turned into the camera's space, its depth
// scale, and the rolled place on screen.
Projected project(const ViewCamera& cam, double px, double py, double pz) {
  const double dx = px - cam.x, dy = py - cam.y, dz = pz - cam.z;
  const double a = cam.cosX * dx - cam.sinX * dz;
  const double b = cam.sinX * dx + cam.cosX * dz;
  const double c = cam.cosY * dy - cam.sinY * b;
  const double e = cam.sinY * dy + cam.cosY * b;
  Projected p;
  p.k = cam.fov / (cam.fov + e) * cam.zoom;
  const double r = cam.rotationZ * std::numbers::pi / 180;
  p.x = (a * std::cos(r) - c * std::sin(r)) * p.k;
  p.y = (a * std::sin(r) + c * std::cos(r)) * p.k;
  return p;
}

}  // namespace

void ViewCamera::update() {
  cosX = std::cos(rotationX);
  sinX = std::sin(rotationX);
  cosY = std::cos(rotationY);
  sinY = std::sin(rotationY);
}

void View::reset() { camera = ViewCamera(); }

void View::render2D(const Item& item) {
  if (!projects(item)) return;
  item.sprite->setX(item.x);
  item.sprite->setY(item.y);
  placeScales(item);
  item.sprite->setRotation(item.rotation);
}

void View::renderZD(const Item& item) {
  if (!projects(item)) return;
  item.sprite->setX(item.x);
  item.sprite->setY(item.y + item.z);
  placeScales(item);
}

void View::renderISO(const Item& item) {
  if (!projects(item)) return;
  const Vector2 p = pointToISO(Vector2(item.x, item.y));
  item.sprite->setX(p.x);
  item.sprite->setY(p.y);
  placeScales(item);
}

void View::render3D(const Item& item) {
  if (!projects(item)) return;
  const Projected p = project(camera, item.x, item.y, item.z);
  // Behind the camera, or so close that it would loom over the screen. The negated tests also
  // hide a point whose scale is not a number (one lying on the camera's own plane).
  if (!(p.k >= 0 && p.k <= 1.1) || !(std::abs(p.x) <= 1000 && std::abs(p.y) <= 1000)) {
    item.sprite->setVisible(false);
    return;
  }
  runtime::DisplayObject& s = *item.sprite;
  s.setVisible(true);
  s.setX(p.x);
  s.setY(p.y);
  s.setRotation(item.rotation);
  s.setRotationX(item.rotationX);
  s.setRotationY(item.rotationY);
  s.setRotationZ(item.rotationZ);
  s.setScaleX(p.k);
  s.setScaleY(p.k);
}

Vector2 View::pointToISO(const Vector2& point) {
  const double iso = camera.ISO;
  return Vector2((point.y - point.x) * iso, (point.x + point.y) * iso / 2);
}

Vector2 View::ISOToPoint(const Vector2& point) {
  const double iso = camera.ISO;
  return Vector2((2 * point.y - point.x) / iso / 2, (point.x + 2 * point.y) / iso / 2);
}

View::Item View::itemOf(const Clip& clip) {
  Item item;
  item.sprite = clip.sprite.get();
  item.x = clip.x;
  item.y = clip.y;
  item.z = clip.z;
  item.scale = clip.scale;
  item.rotation = clip.rotation;
  item.rotationX = clip.rotationX;
  item.rotationY = clip.rotationY;
  item.rotationZ = clip.rotationZ;
  return item;
}

Vector2 View::point2D(const Item* /*item*/, const Vector3& point) const {
  const Projected p = project(*this, point.x, point.y, point.z);
  return Vector2(p.x, p.y);
}

}  // namespace plox
