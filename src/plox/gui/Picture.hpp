#pragma once
// A media view over a clip holding an "area" child: an image fitted into the area, or a sound, a
// video or an online video played in it, with a transparent hit area over the area that starts
// and pauses playback, a play arrow (the clip's child "arrow") and optional controls (the clip's
// child "controls", see Control_Stream). The area is the clip's mask, so content is cut to it.
//
// A view is idle (the default view: the image, and with a stream the arrow, hit area and
// controls), playing or paused; finishing brings it back to the default view. A still (no stream)
// "plays" for `duration` seconds. Views live in `pool` by clip for the rest of the run.
//
// Images come through the framework loader: one that fails never arrives, so the view stays
// without an image. Remote stream keys are file names under the media path (MediaPath::remote,
// which the online client sets); they are escaped as one path segment, so a record cannot point
// the view anywhere else.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plox/gui/Control_Stream.hpp"
#include "plox/gui/MediaStream.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/system/Load.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Sprite.hpp"

namespace plox {

class VideoWrapper;

class Picture : public std::enable_shared_from_this<Picture> {
 public:
  using Ptr = std::shared_ptr<Picture>;
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;
  using BitmapCallback = std::function<void(const std::shared_ptr<runtime::BitmapData>&)>;
  using ViewCallback = std::function<void(Picture&)>;
  using Callback = std::function<void()>;

  // ---- class-wide ----

  static inline std::map<const runtime::MovieClip*, Ptr> pool;

  // Views for the clip's direct child clips whose lower-cased names hold "picture".
  static std::vector<Ptr> scan(const runtime::DisplayObjectContainerPtr& clip);
  // The clip's view, made when missing.
  static Ptr getInstance(const ClipPtr& clip);
  // A new view over the clip (it replaces the clip's earlier one in the pool); ends cleared.
  static Ptr create(const ClipPtr& clip, BitmapCallback onBitmapData = nullptr,
                    std::int32_t fadeMode = 0, bool crop = true);
  // Makes the field filling show "thumbnail" and "picture" clips through views.
  static void installFieldView();
  // Forgets every view (tests).
  static void reset();
  // The address of a remote media file: the media path, the folder and the name as one segment.
  static std::string remotePath(const std::string& folder, const std::string& name);

  // ---- instance ----

  void fill(const runtime::Value& record);
  void load(const std::string& address, bool remote = false);
  void clear();
  void resize(std::optional<double> w = std::nullopt, std::optional<double> h = std::nullopt);
  void start();
  void stop();
  void play();
  void pause();
  void seekAndPause(double percent);
  void seekAndPlay(double percent);
  void showControls();
  void hideControls();
  std::string timeText() const;
  double percent() const;

  // The image shown now, or none.
  const std::shared_ptr<runtime::BitmapData>& bitmapData() const { return current_; }
  // The layers of the image container: [0] front (current), [1] back (previous).
  const std::shared_ptr<runtime::Bitmap>& frontLayer() const { return front_; }
  const std::shared_ptr<runtime::Bitmap>& backLayer() const { return back_; }
  const std::shared_ptr<runtime::Sprite>& images() const { return images_; }
  const ClipPtr& hitArea() const { return hitArea_; }
  const std::shared_ptr<VideoWrapper>& video() const { return video_; }

  ClipPtr target;
  runtime::DisplayObjectPtr area;
  std::string name;
  double width = 0;
  double height = 0;
  bool crop = true;
  std::int32_t fadeMode = 0;
  bool noFade = false;
  runtime::DisplayObjectPtr arrow;
  Button::Ptr button;
  Control_Stream::Ptr controls;
  bool isThumbnail = true;
  bool isStream = true;
  std::shared_ptr<MediaStream> stream;
  runtime::Value data;
  bool isPlaying = false;
  std::int32_t position = 0;
  std::int32_t duration = 5;
  BitmapCallback onBitmapData;
  ViewCallback mouseDown;
  Callback onUpdate;
  Callback onFinish;

  struct Token {};
  Picture(Token, ClipPtr clip, BitmapCallback onBitmap, std::int32_t fade, bool cropping);
  ~Picture();

 private:
  void bind();
  void onImage(const runtime::Value& result);
  void defaultView();
  void streamView();
  void takeOff();
  void press(Button& button);
  void update();
  void second();
  void finish();
  void chooseStream(const runtime::Value& record);
  bool pointerInside() const;
  Motor::Step updateStep();
  Motor::Step secondStep();
  Load::Callback imageCallback();

  std::shared_ptr<runtime::Sprite> images_;
  std::shared_ptr<runtime::Bitmap> front_;
  std::shared_ptr<runtime::Bitmap> back_;
  std::shared_ptr<runtime::BitmapData> current_;
  ClipPtr hitArea_;
  std::shared_ptr<VideoWrapper> video_;
  // Inside load's call to the loader: an image handed back then was loaded before.
  bool loading_ = false;
  // Whether the controls are shown by the per-tick step (so a fade starts once per change).
  bool controlsIn_ = false;
};

}  // namespace plox
