#pragma once
// A display of one named value: a number in the clip's "textField" (with prefix, suffix and the
// format "time" or "score") and a frame of the clip for the value's percentage. Each change of
// the named value counts the display toward the new number over 0.7 s (ease-in-out circular)
// unless it is in immediate mode (`autoReach`); a new value replaces a running count, which goes
// on from the number shown. Counts end on exactly their number.
//
// The named value's listener holds the display, so a display lives as long as its named value;
// `pool` holds the newest display of each name.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "plox/system/Data.hpp"
#include "runtime/core/Object.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/tween/TweenHolder.hpp"

namespace plox {

class Displayer : public runtime::Object {
 public:
  using Ptr = std::shared_ptr<Displayer>;
  using Callback = std::function<void()>;

  // The name: the given one, else the clip's instance name before "_displayer" (case kept).
  static Ptr create(const std::shared_ptr<runtime::MovieClip>& clip,
                    const std::optional<std::string>& name = std::nullopt);
  // Displays of the direct child clips whose lower-cased names hold "_displayer", by name.
  static std::map<std::string, Ptr> scan(const runtime::DisplayObjectContainerPtr& clip);
  static Ptr getInstance(const std::string& name);
  // Forgets the pool (tests); displays stay with their named values.
  static void clearPool();

  // Counts toward n (see above); `onDisplayed` runs when the count reaches it.
  void display(double n, double seconds = 0.7, Callback onDisplayed = nullptr);
  // Shows n at once, text and frame.
  void value(double n);
  bool autoReach() const { return autoReach_; }
  // Finishes a running count at once, then sets the mode.
  void autoReach(bool on);
  // Finishes a running count, shows n at once and counts the next change from n.
  void autoReachValue(double n);
  // Shows the number the count stands at.
  void render();
  // The number to reach, and the number shown now.
  double _value() const { return value_; }
  double _temp() const;
  bool counting() const;

  std::shared_ptr<runtime::MovieClip> target;
  std::string name;
  // Held weakly: the named value holds its displays, not the other way round.
  std::weak_ptr<Data> global;
  std::shared_ptr<runtime::TextField> textField;
  std::optional<std::string> format;
  bool round = true;
  std::string prefix;
  std::string sufix;
  double percent = 0;
  Callback onUpdate;
  Callback onDisplayed;

  struct Token {};
  Displayer(Token, std::shared_ptr<runtime::MovieClip> clip, std::string displayName);
  ~Displayer() override;

 private:
  void bind();
  void _onDisplayed();
  void finishCount();
  std::string text(double n) const;

  double value_ = 0;
  bool autoReach_ = false;
  // The number shown, as a property the tween engine moves.
  std::shared_ptr<runtime::TweenHolder> counter_ = runtime::TweenHolder::make();
};

}  // namespace plox
