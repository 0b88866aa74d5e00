#pragma once
// MathUtil lives in plox/system/util; this header lets math code include it from here too.
#include "plox/system/util/MathUtil.hpp"
