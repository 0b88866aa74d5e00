#pragma once
// The level editor's handling of an object: press its "area" to drag it (a press without a move
// turns it by 90 degrees), press its "radius" handle to resize the handle between its first
// radius and three times that, and hover it to show its "remove" button for as long as the
// pointer stays over the area. Idle until enableDragNDrop; any pointer release or stop ends a
// drag or a resize.
#include <string>

#include "plox/game/GameObject.hpp"
#include "plox/game/behavior/Behavior.hpp"
#include "plox/system/Cursor.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/core/Event.hpp"

namespace plox {

class Behavior_DragNDrop : public BehaviorOf<Behavior_DragNDrop> {
 public:
  // Takes the handle "radius_btn": scale 1, radius from the record's "radius" (half the
  // handle's width when that is 0 or absent), and that radius as the smallest.
  explicit Behavior_DragNDrop(GameObject& object);
  ~Behavior_DragNDrop() override;

  static const Members::Table<Behavior_DragNDrop>& members();

  // The object's press and hover go to this behaviour, its release handler is cleared, its
  // "remove" button hidden; the clip takes the mouse.
  void enableDragNDrop();
  // Clears the object's handlers that are this behaviour's own.
  void disableDragNDrop();
  // enableDragNDrop, the clip at the pointer (in its layer's coordinates), and a drag.
  void spawnToMouse();
  void enableRotate() { canRotate = true; }
  void disableRotate() { canRotate = false; }
  void hideRemoveButton();
  // Ends a drag (as a release does) and a resize.
  void stop() override;
  // Half the handle's width when there is a handle, else the stored radius.
  double getRadius();

  bool canRotate = true;
  std::shared_ptr<runtime::MovieClip> radiusMC;
  double radiusMin = 40;
  double radiusOffset = 0;
  double radius = 0;
  bool isDragging = false;
  bool isRadius = false;
  runtime::Point prevPos;

 protected:
  runtime::Value readOwn(std::string_view name) const override;

 private:
  void press(GameObject& object, const std::string& button);
  void over(GameObject& object, const std::string& button);
  void release(runtime::MouseEvent& e);
  void startDrag();
  void startResize();
  void resizeStep();
  void checkRemoveButton();
  GameObject::Handler pressHandler();
  GameObject::Handler overHandler();
  Cursor::Listener releaseHandler();
};

}  // namespace plox
