/*
 * Fills the class registry with the symbol classes, each entered under the name of its C++ class.
 * The strings are the lookup keys, so renaming a class here must not change its string unless the
 * asset pack changes too. Classes with empty bodies, such as the templates and message items,
 * still need an entry each, because they are told apart by name alone.
 */
#include "game/symbols/SymbolClasses.hpp"

#include "game/symbols/Decorations.hpp"
#include "game/symbols/MessageItems.hpp"
#include "game/symbols/SpringParticle.hpp"
#include "game/symbols/TemplateSymbols.hpp"

namespace symbols {

void registerClasses(runtime::ClassRegistry& registry) {
  registry.addDefault<MINEBASIC>("MINEBASIC");
  registry.addDefault<MINEMINI>("MINEMINI");
  registry.addDefault<MINESLICE>("MINESLICE");
  registry.addDefault<BOMBER>("BOMBER");
  registry.addDefault<MINESLICETARGET>("MINESLICETARGET");
  registry.addDefault<BOMBERTARGET>("BOMBERTARGET");
  registry.addDefault<EXPLODE>("EXPLODE");
  registry.addDefault<_MESSAGE_ITEM>("_MESSAGE_ITEM");
  registry.addDefault<_MESSAGE_ITEM1241515>("_MESSAGE_ITEM1241515");
  registry.addDefault<_MESSAGE_ITEM23>("_MESSAGE_ITEM23");
  registry.addDefault<_MESSAGE_ITEM5125151>("_MESSAGE_ITEM5125151");
  registry.addDefault<_Floaty_MC>("_Floaty_MC");
  registry.addDefault<PictureHolder>("PictureHolder");
  registry.addDefault<StillDecoration>("StillDecoration");
  registry.addDefault<StoppedDecoration>("StoppedDecoration");
  registry.addDefault<LoopingDecoration>("LoopingDecoration");
  registry.addDefault<RandomStartDecoration>("RandomStartDecoration");
  registry.addDefault<SpringParticle>("SpringParticle");
}

}  // namespace symbols
