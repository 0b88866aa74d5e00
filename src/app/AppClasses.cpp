#include "app/AppClasses.hpp"

#include "app/SampleButton.hpp"

namespace app {

void registerClasses(runtime::ClassRegistry& registry) {
  registry.addDefault<SampleButton>("SampleButton");
}

}  // namespace app
