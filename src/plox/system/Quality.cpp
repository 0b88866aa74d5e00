/*
 * Each preset passes a fixed quality name to one helper, which checks for the stage on every call
 * and remembers nothing without one.
 */
#include "plox/system/Quality.hpp"

#include <string>

#include "plox/Plox.hpp"
#include "runtime/display/Stage.hpp"

namespace plox {

namespace {

void set(const char* quality) {
  if (Plox::stage) Plox::stage->setQuality(quality);
}

}  // namespace

void Quality::high() { set("HIGH"); }
void Quality::render() { set(RENDER); }
void Quality::medium() { set("MEDIUM"); }
void Quality::low() { set("LOW"); }
void Quality::game() { set(GAME); }

}  // namespace plox
