#pragma once
// The levels: the list read from the configuration's "levels" (one record per level, in play
// order), the current level, and the level clip with its background. Showing a level sets the
// level clock, the background, the game objects and the controller values from its record.
//
// The camera (pan, follow, drag, shake, parallax sky) is for levels larger than the play field,
// the level flow's "area"; it stays idle while nothing asks for it.
//
// A level record: "time" (seconds, 10 when absent or 0), "background" (a frame of the background
// clip, or a thumbnail for the picture view), "gameobjects" (spawn records with "linkage"),
// "controllers" (named value -> number) and "x", "y" (the level clip's place, kept only while
// levels are draggable).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/bitmap/Geometry.hpp"
#include "runtime/core/Fn.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class GameObject;

class Level {
 public:
  using Ptr = std::shared_ptr<Level>;
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;
  using Handler = std::function<void()>;

  static inline Ptr current;
  // The level clip's children "background" (one frame per background), "picture" (shown through
  // the media view, when one is installed) and "area" (the level's extent and drag handle).
  static inline ClipPtr background;
  static inline ClipPtr picture;
  static inline ClipPtr container;
  static inline ClipPtr area;
  // Called on press and release of the area.
  static inline Handler mouseDown;
  static inline Handler mouseUp;
  // The game screen's child "sky", moved for parallax.
  static inline runtime::DisplayObjectPtr sky;
  static inline std::vector<Ptr> pool;
  // The list the levels were filled from, or the one getData made last.
  static inline runtime::Value data = runtime::Value::node();
  static inline runtime::Point panMargins;
  static inline bool isDraggable = true;
  static inline std::int32_t MAX_LEVELS = 24;

  // Nothing without a clip; else the clip's children, the game objects' templates from its
  // child "gameobjects", the levels from the configuration (an empty "levels" list made when
  // absent) and a button over the area.
  static void init(const ClipPtr& clip = nullptr);
  // The levels of the list, the first current (not shown); without a list, no levels.
  static void fill(const runtime::Value& list = runtime::Value());
  // The index held within the levels; the named value "level" follows.
  static void setLevel(double index, bool show = false);
  // The current level's clock, background, objects and controller values.
  static void show();
  // After the last level nothing; after MAX_LEVELS - 1 the first.
  static void next(bool show = true, bool store = false);
  static void prev(bool show = true, bool store = false);
  static bool isLast();
  // The level leaves the list (its objects cleared); reshowing shows the one now at its place.
  static void remove(const Ptr& level = nullptr, bool reshow = true);
  // The objects, controller values, background frame (and, draggable, the clip's place) into the
  // current record.
  static void store();
  // store, then every level's record in list order (also kept as `data`).
  static runtime::Value getData();
  // getData as XML with the root element "levels".
  static std::string getXML();
  // Every level without objects removed; then the level of "level" shown.
  static void purgeEmpty();
  // The current level moves one place toward the end (front) of the list and stays current.
  static void pushBack();
  static void pullFront();
  static void nextBackground();
  static void prevBackground();
  static void showBackground(const runtime::Value& value = runtime::Value());
  static void hideBackground();

  // ---- camera ----

  // The level clip glides to centre the object's clip in the play field (plus panMargins);
  // a given callback replaces the ones waiting for the pan's end, which stay for later pans.
  static void panTo(const std::shared_ptr<GameObject>& object, double seconds = 2,
                    Handler onComplete = nullptr);
  static void centerTo(const std::shared_ptr<GameObject>& object);
  // The level clip covers the play field; the sky follows in proportion.
  static void constrain();
  // Following none stops.
  static void follow(const std::shared_ptr<GameObject>& object = nullptr);
  // Every tick from the level flow: a fifth of the way toward centring the followed clip.
  static void update();
  static void shakeY();
  static void enableDrag();
  static void disableDrag();
  static void startDrag();
  static void stopDrag();
  static bool dragging() { return isDragging_; }
  static bool dragEnabled() { return isDragEnabled_; }

  // Forgets the levels, the clips and the camera state (tests).
  static void clear();

  explicit Level(const runtime::Value& record);
  // Per level: its clock time, background, objects, controller values and place.
  void display();

  // A copy of the level's record, made with the level (the class-wide `data` is the list).
  runtime::Value record;

 private:
  static runtime::Point centring(const runtime::DisplayObject& clip);
  static void onAreaDown();
  static void onAreaUp();
  static std::int32_t index();

  static inline bool isDragging_ = false;
  static inline std::weak_ptr<GameObject> following_;
  static inline bool isDragEnabled_ = false;
  static inline runtime::FnRegistry<void()> panCallbacks_;
};

}  // namespace plox
