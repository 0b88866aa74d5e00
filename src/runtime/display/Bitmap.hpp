#pragma once
// A display object showing a BitmapData (shared: several bitmaps may show the same pixels).
// Not a pointer target itself; its whole rectangle takes hits. A pixel scale other than 1 shows
// each pixel that many units wide and high (a picture made smaller than the object it stands
// for, such as a video's converted to the size it is drawn at).
#include <memory>
#include <string>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/DisplayObject.hpp"

namespace runtime {

class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, std::string pixelSnapping = "auto",
                  bool smoothing = false);

  const std::shared_ptr<BitmapData>& bitmapData() const { return data_; }
  void setBitmapData(std::shared_ptr<BitmapData> data);
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool on);
  // "never", "always" or "auto".
  const std::string& pixelSnapping() const { return pixelSnapping_; }
  void setPixelSnapping(std::string mode);
  double pixelScaleX() const { return pixelScaleX_; }
  double pixelScaleY() const { return pixelScaleY_; }
  // Positive and finite scales only.
  void setPixelScale(double sx, double sy);

  Rectangle contentBounds(bool withStrokes) const override;
  bool hitTestContent(double localX, double localY) const override;
  void paintContent(PaintContext& ctx) const override;

 private:
  std::shared_ptr<BitmapData> data_;
  std::string pixelSnapping_;
  bool smoothing_ = false;
  double pixelScaleX_ = 1;
  double pixelScaleY_ = 1;
};

}  // namespace runtime
