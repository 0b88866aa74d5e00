#pragma once
// Pop-up messages: short texts that rise, fade or flicker over the play field and vanish. Each
// kind is an authored template clip (taken off the display); every message shown is a snapshot
// of the template in a bitmap, so any number of one kind can be on screen while the template
// takes the next text.
//
// Each message runs in a holder of its own, and a holder is reused only after its effect ended:
// a holder never gets a second effect that would replace the first, whose end callback the level
// flow is waiting for.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plox/system/Tweenr.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Sprite.hpp"

namespace plox {

class Message {
 public:
  using Ptr = std::shared_ptr<Message>;
  using Finish = std::function<void()>;

  // The kinds the level flow and the game use, set by scan.
  static inline Ptr big;
  static inline Ptr big2;
  static inline Ptr medium;
  static inline Ptr bad;
  static inline Ptr mini;

  // A kind for every direct child clip whose lower-cased name holds "_message"; "big" and "big2"
  // flicker out in 2 s, "medium" and "bad" fade up in 1.5 s, "mini" picks up in 1.5 s. Later
  // children of one kind take its slot.
  static void scan(const runtime::DisplayObjectContainerPtr& container);

  // Reads the template (name, container, centre) and takes it off the display. The sound name is
  // kept with the kind and not played.
  explicit Message(std::shared_ptr<runtime::MovieClip> clip, Tweenr::Effect preset = nullptr,
                   std::optional<std::string> sound = std::nullopt);

  // One message of this kind at (x, y), cut to whole numbers; a missing position or one that cuts
  // to 0 is the template's centre. The kind's preset and container serve unless given. onFinish
  // runs once the message has vanished. Returns the message's holder on screen; leave its
  // effects alone (another effect on it would replace the one whose end brings onFinish).
  std::shared_ptr<runtime::Sprite> show(const std::string& text,
                                        std::optional<double> x = std::nullopt,
                                        std::optional<double> y = std::nullopt,
                                        Tweenr::Effect withPreset = nullptr,
                                        Finish onFinish = nullptr,
                                        const runtime::DisplayObjectContainerPtr& in = nullptr);

  // show on big, medium or mini when that kind exists; nothing otherwise.
  static void showBig(const std::string& text, Finish onFinish = nullptr);
  static void showMedium(const std::string& text, std::optional<double> x = std::nullopt,
                         std::optional<double> y = std::nullopt);
  static void showMini(const std::string& text, std::optional<double> x = std::nullopt,
                       std::optional<double> y = std::nullopt);

  // Holders showing a message now, and holders waiting for reuse.
  static std::size_t onScreen();
  static std::size_t waiting();
  // Empties the slots and both holder collections (tests).
  static void clear();

  std::string name;
  std::shared_ptr<runtime::MovieClip> target;
  runtime::DisplayObjectContainerPtr container;
  std::int32_t x = 0;
  std::int32_t y = 0;
  Tweenr::Effect preset;
  double duration = 1;
  std::optional<std::string> sound;
};

}  // namespace plox
