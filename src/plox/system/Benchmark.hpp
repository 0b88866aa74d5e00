#pragma once
// Kept so code that includes the old path still builds.
#include "plox/screen/Benchmark.hpp"
