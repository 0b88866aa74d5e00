/*
 * Keeps the welcome screen's tips as one constant XML text and turns it into a list of strings on
 * request. Each call to `list` parses the text again and returns a fresh vector, so nothing is
 * cached and callers may change what they get.
 */
#include "game/project/WelcomeTips.hpp"

#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/core/Node.hpp"

namespace project {

const std::string_view WelcomeTips::TIPS_XML =
    "<data>"
    "<tips>"
    "<tip>Tap a bomb in the inventory to load it instead of the one on the launcher.</tip>"
    "<tip>Destroy at least 80% of the picture to pass a level; reach 98% and it ends at once "
    "with a clear bonus.</tip>"
    "<tip>Splicer Bomb: tap the screen while it flies and it bursts into a spray of mines.</tip>"
    "<tip>Rocket Bomb: it flies over the picture and drops up to 5 mines, one per tap, before "
    "it blows up on its own.</tip>"
    "<tip>Tracer Bomb: hold your finger on the screen and it steers toward it, then ends in a "
    "huge blast.</tip>"
    "<tip>Mines stuck to the picture go off when a blast reaches them: line them up for a chain "
    "reaction!</tip>"
    "</tips>"
    "</data>";

std::vector<std::string> WelcomeTips::list() {
  std::vector<std::string> tips;
  // Repeated "tip" elements go to the list part of "tips", in document order.
  const runtime::Value node = plox::XMLCodec::toObject(TIPS_XML)["tips"];
  // If "tips" did not come out as a node the list is empty; `asNode` below relies on this check.
  if (!node.isNode()) return tips;
  const auto& tipsNode = node.asNode();
  for (std::size_t i = 0; i < tipsNode->length(); ++i) tips.push_back(tipsNode->at(i).toString());
  return tips;
}

}  // namespace project
