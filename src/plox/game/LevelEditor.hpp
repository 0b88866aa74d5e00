#pragma once
// The in-game level editor: a panel whose buttons create, order, edit and save levels, whose
// "elements" buttons drop new game objects at the pointer (dragged at once), and whose
// "controllers" set the level's controller values. Saving writes the whole configuration, with
// the edited levels, as "config.xml" through the file dialog.
//
// The game builds the editor but switches it off (`isEnabled`), so it is never shown there.
#include <memory>
#include <string>

#include "runtime/core/Value.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class LevelEditor {
 public:
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;

  // The editor made last.
  static inline LevelEditor* instance = nullptr;
  static inline bool isEnabled = true;
  // Switches the editor on again (tests).
  static void reset();

  explicit LevelEditor(ClipPtr panel);
  ~LevelEditor();
  LevelEditor(const LevelEditor&) = delete;
  LevelEditor& operator=(const LevelEditor&) = delete;

  // The flow stops; the panel, the editor's music and the current level (a first empty one when
  // there are none) with its objects draggable.
  void show();
  void hide();
  // Controller values 0; a record of no objects at the level clip's place and background.
  runtime::Value emptyLevel();
  // A command by button name: "play", "new", "save", "delete", "prev", "next", "pushback",
  // "pullfront", "nextBackground", "prevBackground", "moretime", "lesstime".
  void command(const std::string& name);
  // A new object of the linkage, at the pointer and dragged.
  void element(const std::string& linkage);

  const ClipPtr& panel() const { return panel_; }

 private:
  ClipPtr panel_;
  // Cleared when the editor dies: the buttons' handlers outlive it in the button registry.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plox
