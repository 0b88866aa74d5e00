#pragma once
// Kept so code that includes the old path still builds.
#include "runtime/sound/sdl/SdlSoundDevice.hpp"
