#pragma once
// The symbol classes of the game-object templates (the children of the level's "gameobjects",
// one per linkage): MINEBASIC "basic", MINEMINI "mini", MINESLICE "splicer", BOMBER "bomber",
// MINESLICETARGET "splicer_target", BOMBERTARGET "bomber_target", EXPLODE "explosion". The
// behaviours drive them; the symbols themselves only keep out of pointer input.
#include "game/symbols/InertClip.hpp"

namespace symbols {

class MINEBASIC final : public InertClip {};
class MINEMINI final : public InertClip {};
class MINESLICE final : public InertClip {};
class BOMBER final : public InertClip {};
class MINESLICETARGET final : public InertClip {};
class BOMBERTARGET final : public InertClip {};
class EXPLODE final : public InertClip {};

}  // namespace symbols
