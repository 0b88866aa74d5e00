#pragma once
// The symbol classes of the game screen's pop-up message templates; each holds a clip "area" and
// a text field "textField" that the message fills and widens. They only keep out of pointer input,
// so a message over the field never blocks a shot.
#include "game/symbols/InertClip.hpp"

namespace symbols {

class _MESSAGE_ITEM final : public InertClip {};
class _MESSAGE_ITEM1241515 final : public InertClip {};
class _MESSAGE_ITEM23 final : public InertClip {};
class _MESSAGE_ITEM5125151 final : public InertClip {};
class _Floaty_MC final : public InertClip {};

}  // namespace symbols
