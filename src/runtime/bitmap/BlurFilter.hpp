#pragma once
// Box blur: a box blurX wide and blurY high, run `quality` times (3 passes approach a gaussian).
namespace runtime {

struct BlurFilter {
  double blurX = 4;
  double blurY = 4;
  int quality = 1;
  bool operator==(const BlurFilter&) const = default;
};

}  // namespace runtime
