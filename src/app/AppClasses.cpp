/*
 * Fills one registry with the two sample classes, then passes that same registry to the behavior
 * and symbol registration functions for theirs.
 */
#include "app/AppClasses.hpp"

#include "app/MediaSample.hpp"
#include "app/SampleButton.hpp"
#include "game/symbols/SymbolClasses.hpp"
#include "plox/game/behavior/Behavior.hpp"

namespace app {

void registerClasses(runtime::ClassRegistry& registry) {
  registry.addDefault<SampleButton>("SampleButton");
  registry.addDefault<MediaSample>("MediaSample");
  plox::Behavior::registerClasses(registry);
  symbols::registerClasses(registry);
}

}  // namespace app
