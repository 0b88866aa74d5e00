#pragma once
// A small scene made in code (a night sky, a ground strip, a title and a disc circling once every
// two seconds): a root to run the shell on without an asset pack.
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/Stage.hpp"

namespace app_test {

runtime::DisplayObjectPtr demoScene(runtime::Stage& stage);

}  // namespace app_test
