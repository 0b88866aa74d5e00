#pragma once
// A display object showing the pictures of a NetStream; its size is the picture's until
// scaled. refresh() takes the stream's current picture (its owner calls it every tick).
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
  // The size of the stream's picture, 0 without one.
  int videoWidth() const;
  int videoHeight() const;

 private:
  std::shared_ptr<NetStream> stream_;
};

}  // namespace runtime
