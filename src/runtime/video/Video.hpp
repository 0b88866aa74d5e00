#pragma once
// A display object showing the pictures of a NetStream; its size is the video's own until
// scaled. refresh() takes the stream's current picture (its owner calls it every tick) and
// tells the stream the scale it is drawn at on the output, so the decoder can make pictures at
// the size they cover: a smaller picture is shown stretched to the video's size, which comes
// to about 1:1 on the output.
#include <memory>

#include "runtime/display/Bitmap.hpp"
#include "runtime/video/NetStream.hpp"

namespace runtime {

class Video : public Bitmap {
 public:
  Video();
  void attachNetStream(std::shared_ptr<NetStream> stream);
  void refresh();
  // No picture until the next refresh.
  void clear();
  // The video's own size, 0 without a picture.
  int videoWidth() const;
  int videoHeight() const;

 private:
  void tellScale();

  std::shared_ptr<NetStream> stream_;
  int ownWidth_ = 0, ownHeight_ = 0;  // of the picture shown
};

}  // namespace runtime
