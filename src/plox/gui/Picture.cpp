/*
 * Shows an image, a stream or both inside an authored clip and switches them between idle, playing
 * and paused. fill and load clear the view first; the image arrives later through onImage, and the
 * record may name a stream that is then driven through MediaStream. What is visible is rebuilt
 * rather than patched: takeOff strips the clip, then defaultView or streamView stacks the pieces
 * again from the back to the front. While playing, Motor drives update for a stream or second for
 * a still, and both lead back through stop to the default view.
 */
#include "plox/gui/Picture.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "plox/Plox.hpp"
#include "plox/gui/VideoWrapper.hpp"
#include "plox/gui/YouTubeWrapper.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/MediaPath.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/util/Align.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/GraphicUtil.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "runtime/display/Matrix.hpp"
#include "runtime/net/URLVariables.hpp"

namespace plox {

using runtime::Value;

namespace {

// A sound of the sound service as the view's stream.
class SoundStream : public MediaStream {
 public:
  explicit SoundStream(Sounds::Ptr s) : sound_(std::move(s)) {}
  // The view counts in seconds and the sound in milliseconds, so 2.5 becomes 2500.
  void setPosition(double seconds) override { sound_->setPosition(seconds * 1000); }
  void play() override { sound_->play(); }
  void pause() override { sound_->pause(); }
  void stop() override { sound_->stop(); }
  void goTo(double percent) override { sound_->goTo(percent); }
  double percent() const override { return sound_->percent(); }
  double percentLoaded() const override { return sound_->percentLoaded(); }
  std::string timeText() const override { return sound_->timeText(); }
  void setOnFinish(Finish onFinish) override { sound_->onFinish = std::move(onFinish); }
  bool isSound() const override { return true; }

 private:
  Sounds::Ptr sound_;
};

void takeOffDisplay(const runtime::DisplayObjectPtr& object) {
  if (object && object->parent()) object->parent()->removeChild(object.get());
}

// The object's drawn bounds centred on the area, wherever its art sits around its origin.
void centreOn(const runtime::DisplayObjectPtr& object, const runtime::DisplayObjectPtr& area) {
  // Both bounds are measured in the area's parent space, so the move is the gap between the two
  // centres. With the area's centre at x 100 and the object's at 130, x drops by 30. A missing
  // arrow or area leaves everything in place.
  if (!object || !area) return;
  const runtime::DisplayObject* space = area->parent();
  const runtime::Rectangle a = area->getBounds(space);
  const runtime::Rectangle b = object->getBounds(space);
  object->setX(object->x() + (a.x + a.width / 2) - (b.x + b.width / 2));
  object->setY(object->y() + (a.y + a.height / 2) - (b.y + b.height / 2));
}

bool onDisplayOf(const runtime::DisplayObjectPtr& object, const runtime::DisplayObject* parent) {
  return object && object->parent() == parent;
}

}  // namespace

// ---- class-wide ----

std::vector<Picture::Ptr> Picture::scan(const runtime::DisplayObjectContainerPtr& clip) {
  std::vector<Ptr> out;
  if (!clip) return out;
  for (int i = 0; i < clip->numChildren(); ++i) {
    auto child = std::dynamic_pointer_cast<runtime::MovieClip>(clip->getChildAt(i));
    if (!child || StringUtil::toLowerCase(child->name()).find("picture") == std::string::npos)
      continue;
    out.push_back(getInstance(child));
  }
  return out;
}

Picture::Ptr Picture::getInstance(const ClipPtr& clip) {
  if (!clip) return nullptr;
  // The key is a bare pointer. It stays valid because the pooled view holds the clip in target.
  auto found = pool.find(clip.get());
  if (found != pool.end()) return found->second;
  return create(clip);
}

Picture::Ptr Picture::create(const ClipPtr& clip, BitmapCallback onBitmapData,
                             std::int32_t fadeMode, bool crop) {
  if (!clip) return nullptr;
  auto view = std::make_shared<Picture>(Token{}, clip, std::move(onBitmapData), fadeMode, crop);
  // bind needs weak and shared pointers to the view, which do not exist during construction, so it
  // runs here once make_shared has finished.
  pool[clip.get()] = view;
  view->bind();
  return view;
}

void Picture::installFieldView() {
  SpriteUtil::setMediaView({[](const ClipPtr& clip, const std::string& url) {
                              if (auto view = getInstance(clip)) view->load(url);
                            },
                            [](const ClipPtr& clip, const Value& record) {
                              if (auto view = getInstance(clip)) view->fill(record);
                            }});
}

void Picture::reset() {
  // The views are moved out first, so clearing them runs over a map that nothing reached from
  // clear can change through pool.
  auto views = std::move(pool);
  pool.clear();
  for (auto& [clip, view] : views) view->clear();
  YouTubeWrapper::reset();
}

std::string Picture::remotePath(const std::string& folder, const std::string& name) {
  // The name is one segment: slashes are escaped, and a segment of dots cannot climb out.
  std::string segment = runtime::URLVariables::escape(name);
  // A name made of dots alone is spelled out, so ".." becomes "%2E%2E". An empty name also enters
  // this branch and gives an empty segment.
  if (name.find_first_not_of('.') == std::string::npos) {
    segment.clear();
    for (std::size_t i = 0; i < name.size(); ++i) segment += "%2E";
  }
  return MediaPath::remote + folder + "/" + segment;
}

// ---- instance ----

Picture::Picture(Token, ClipPtr clip, BitmapCallback onBitmap, std::int32_t fade, bool cropping)
    : target(std::move(clip)), crop(cropping), fadeMode(fade), onBitmapData(std::move(onBitmap)) {}

Picture::~Picture() {
  // The steps carry a bare pointer to this view, so Motor must drop them before the view is gone.
  Motor::removeKey(updateStep().key());
  Motor::removeKey(secondStep().key());
}

void Picture::bind() {
  const std::string& full = target->name();
  // "intro_picture" gives "intro"; without "_picture" the whole name is kept, as find then returns
  // npos.
  name = full.substr(0, full.find("_picture"));
  area = target->getChildByName("area");
  // Without an area the size stays 0 and nothing is masked.
  if (area) {
    width = area->width();
    height = area->height();
    target->setMask(area);
  }
  images_ = std::make_shared<runtime::Sprite>();
  images_->setName("images");
  images_->setMouseEnabled(false);
  images_->setMouseChildren(false);
  back_ = std::make_shared<runtime::Bitmap>(nullptr, "auto", true);
  front_ = std::make_shared<runtime::Bitmap>(nullptr, "auto", true);
  // The back layer goes in first, so the front one is drawn over it and can fade in above the
  // previous image.
  images_->addChild(back_);
  images_->addChild(front_);

  arrow = target->getChildByName("arrow");
  takeOffDisplay(arrow);
  if (arrow) {
    arrow->setMouseEnabled(false);
    if (auto c = std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(arrow))
      c->setMouseChildren(false);
  }

  hitArea_ = GraphicUtil::drawAreaMC(width, height);
  hitArea_->setName("hitArea");
  // The view owns the button, so a strong pointer in its handler would keep both alive for good.
  std::weak_ptr<Picture> weak = weak_from_this();
  button = Button::make(hitArea_, [weak](Button& b) {
    if (auto self = weak.lock()) self->press(b);
  });
  hitArea_->setUseHandCursor(false);

  if (auto c = std::dynamic_pointer_cast<runtime::MovieClip>(target->getChildByName("controls"))) {
    takeOffDisplay(c);
    controls = Control_Stream::create(c, shared_from_this());
  }
  video_ = VideoWrapper::create();
  // This comes last because clearing touches the layers, the hit area, the controls and the video
  // made above.
  clear();
}

Load::Callback Picture::imageCallback() {
  return Load::Callback::member(shared_from_this(), &Picture::onImage);
}

Motor::Step Picture::updateStep() { return Motor::Step::member(this, &Picture::update); }

Motor::Step Picture::secondStep() { return Motor::Step::member(this, &Picture::second); }

void Picture::fill(const Value& record) {
  clear();
  data = record;
  if (!record.isNode()) return;
  // One image is chosen, in this order. isThumbnail starts out true, so "picture" is passed over
  // until a caller turns it off.
  if (record.has("remote_image")) {
    load(record["remote_image"].toString(), true);
  } else if (!isThumbnail && record.has("picture")) {
    load(record["picture"].toString());
  } else if (record.has("thumbnail")) {
    load(record["thumbnail"].toString());
  }
  // The stream is chosen after the image because load clears the view, which would drop a stream
  // set earlier.
  if (isStream) chooseStream(record);
  if (stream) stream->setPosition(0);
  defaultView();
}

void Picture::chooseStream(const Value& record) {
  auto text = [&](const char* key) { return record[key].toString(); };
  // The first key found wins: youtube, video, remote_video, remote_audio, audio. With none of them
  // stream stays null and the view is a still.
  if (record.has("youtube")) {
    auto player = YouTubeWrapper::getInstance();
    player->setUri(text("youtube"));
    stream = player;
  } else if (record.has("video") || record.has("remote_video")) {
    video_->setUri(record.has("video") ? text("video") : remotePath("video", text("remote_video")));
    stream = video_;
  } else if (record.has("remote_audio")) {
    stream =
        std::make_shared<SoundStream>(Sounds::getSound(remotePath("audio", text("remote_audio"))));
  } else if (record.has("audio")) {
    stream = std::make_shared<SoundStream>(Sounds::getSound(text("audio")));
  }
}

void Picture::load(const std::string& address, bool remote) {
  clear();
  const Load::Callback callback = imageCallback();
  Load::removeCallback(callback);
  if (address.empty()) return;
  // onImage reads this flag to tell an image handed over during the call from one that arrives
  // later and should fade in.
  loading_ = true;
  if (remote) {
    // The remote image arrives drawn at the area's size, cut or fitted as `crop` says.
    std::weak_ptr<Picture> weak = weak_from_this();
    // Size and cropping are copied now, so the image is drawn for the area as it was when
    // requested.
    const double w = width;
    const double h = height;
    const bool cut = crop;
    Load::image(address, Load::Callback::keyed(this, 1, [weak, w, h, cut](const Value& v) {
                  auto self = weak.lock();
                  auto source = v.object<runtime::BitmapData>();
                  // Sizes below 1 would be cut to 0 by the casts below, leaving no bitmap to draw
                  // on.
                  if (!self || !source || w < 1 || h < 1) return;
                  const double sx = w / source->width();
                  const double sy = h / source->height();
                  // For a 200 by 100 area and a 400 by 400 source the ratios are 0.5 and 0.25.
                  // Cropping takes 0.5, drawing 200 by 200 at y -50, so 50 are cut above and
                  // below. Fitting takes 0.25, drawing 100 by 100 at x 50 with transparent sides.
                  const double s = cut ? std::max(sx, sy) : std::min(sx, sy);
                  auto sized = runtime::BitmapData::create(static_cast<int>(w), static_cast<int>(h),
                                                           true, 0);
                  runtime::Matrix m(s, 0, 0, s, (w - source->width() * s) / 2,
                                    (h - source->height() * s) / 2);
                  sized->draw(*source, &m, nullptr, runtime::BlendMode::NORMAL, nullptr, true);
                  self->onImage(Value(std::static_pointer_cast<runtime::Object>(sized)));
                }));
  } else {
    Load::image(address, callback);
  }
  loading_ = false;
}

void Picture::onImage(const Value& result) {
  auto bitmap = result.object<runtime::BitmapData>();
  if (!bitmap || bitmap == current_) return;
  // The old image moves to the back layer with its placement, so it stays visible while the new
  // one fades in over it.
  if (fadeMode) {
    back_->setBitmapData(current_);
    back_->setAlpha(1);
    back_->setVisible(true);
    back_->setMatrix(front_->matrix());
  }
  current_ = bitmap;
  front_->setBitmapData(bitmap);
  front_->setVisible(true);
  front_->setAlpha(1);
  // Without a fade mode, an image delivered inside load's own call appears at once, and noFade
  // turns off the fade for later ones too.
  if (fadeMode || (!noFade && !loading_)) Tweenr::FADE_IN(front_, 1);
  resize();
  if (!onDisplayOf(images_, target.get())) target->addChildAt(images_, 0);
  // Called last, when the image is already sized and on the display.
  if (onBitmapData) onBitmapData(bitmap);
}

void Picture::clear() {
  // stop comes first, while stream is still set, so its picture is taken off the display before
  // the pointer is dropped.
  stop();
  if (controls) controls->reset();
  if (stream) {
    stream->stop();
    stream->close();
  }
  // In a fade mode the current image is kept, since the next one needs it for the back layer.
  if (!fadeMode) {
    current_.reset();
    front_->setBitmapData(nullptr);
    back_->setBitmapData(nullptr);
  }
  stream.reset();
  isPlaying = false;
  // stop ended in the default view, which put the images back, so they are taken off again here.
  takeOff();
}

void Picture::takeOff() {
  if (controls) takeOffDisplay(controls->target);
  controlsIn_ = false;
  takeOffDisplay(hitArea_);
  takeOffDisplay(images_);
  takeOffDisplay(arrow);
  if (stream) takeOffDisplay(stream->display());
  takeOffDisplay(video_->display());
}

void Picture::resize(std::optional<double> w, std::optional<double> h) {
  if (area) {
    if (w) area->setWidth(*w);
    if (h) area->setHeight(*h);
    // The size is read back from the area, which is also how a call without arguments picks up a
    // changed area.
    width = area->width();
    height = area->height();
  }
  for (const auto& layer : {front_, back_})
    if (layer->bitmapData()) {
      layer->setScaleX(1);
      layer->setScaleY(1);
      if (area) Align::fit(layer, area, crop);
    }
  if (stream && stream->display() && area) Align::fit(stream->display(), area, crop);
  centreOn(arrow, area);
  hitArea_->setWidth(width);
  hitArea_->setHeight(height);
}

void Picture::defaultView() {
  // Read before takeOff, which detaches the arrow; read later, the arrow would fade in on every
  // call.
  const bool arrowWasOff = !arrow || !arrow->parent();
  takeOff();
  target->addChildAt(images_, 0);
  if (!stream) return;
  if (arrow) {
    target->addChild(arrow);
    centreOn(arrow, area);
    if (arrowWasOff) Tweenr::FADE_IN(arrow, 0.3);
  }
  // The hit area goes above the arrow and below the controls, so presses on the controls are not
  // covered by it.
  target->addChild(hitArea_);
  if (controls) showControls();
}

void Picture::streamView() {
  takeOff();
  // Needs a stream, as it is used unchecked. The images go to index 0 afterwards and push the
  // stream's picture up, so it plays over the still image.
  if (auto picture = stream->display()) target->addChildAt(picture, 0);
  target->addChildAt(images_, 0);
  target->addChild(hitArea_);
  if (controls) showControls();
}

void Picture::showControls() {
  if (!controls) return;
  auto clip = controls->target;
  target->addChild(clip);
  // update calls this each tick while the pointer is inside; the flag keeps the fade from starting
  // over every time.
  if (!controlsIn_) Tweenr::to(clip, 0.3, Value::record({{"alpha", 1}}));
  controlsIn_ = true;
}

void Picture::hideControls() {
  if (!controls || !controlsIn_) return;
  controlsIn_ = false;
  std::weak_ptr<runtime::MovieClip> clip = controls->target;
  // The clip waits 0.5 s, fades for 0.3 s and then leaves the display. The flag is already down,
  // so a pointer coming back starts a new fade in.
  Tweenr::to(controls->target, 0.3, Value::record({{"alpha", 0}, {"delay", 0.5}}), [clip] {
    if (auto c = clip.lock()) takeOffDisplay(c);
  });
}

void Picture::start() {
  if (!stream) return;
  stream->setPosition(0);
  play();
}

void Picture::stop() {
  // Pausing first clears isPlaying and takes both steps off Motor. onFinish is not called from
  // here; finish does that.
  pause();
  if (stream) stream->stop();
  if (controls) controls->goTo(0);
  position = 0;
  defaultView();
}

void Picture::play() {
  if (isPlaying) return;
  isPlaying = true;
  if (stream) {
    streamView();
    std::weak_ptr<Picture> weak = weak_from_this();
    // Set before playback begins, so the end is not missed. The pointer is weak because the view
    // owns the stream.
    stream->setOnFinish([weak] {
      if (auto self = weak.lock()) self->finish();
    });
    stream->play();
    Motor::add(updateStep());
  } else {
    defaultView();
    // defaultView returns early without a stream, so a still's controls have to be added here.
    if (controls) showControls();
    Motor::addTime(secondStep());
  }
  if (controls) controls->changeStatus(true);
}

void Picture::pause() {
  if (!isPlaying) return;
  isPlaying = false;
  if (controls) controls->changeStatus(false);
  // Both steps are removed without asking which kind was running. position is kept, so a still
  // goes on counting from there when played again.
  Motor::remove(updateStep());
  Motor::remove(secondStep());
  if (stream) {
    stream->pause();
    if (arrow && !arrow->parent()) {
      target->addChild(arrow);
      centreOn(arrow, area);
      // The arrow was just added on top, so the hit area is raised above it again.
      if (hitArea_->parent() == target.get()) Depth::toFront(hitArea_);
    }
  }
}

void Picture::seekAndPause(double percent) {
  // Playing first brings up the stream view. The view stays marked as playing and only the stream
  // is halted, which seekAndPlay relies on to resume.
  play();
  // Cut to whole seconds: 50 percent of a duration of 5 is 2.5 and gives 2.
  position = static_cast<std::int32_t>(percent * duration / 100);
  if (stream && stream->percent() != percent) {
    stream->goTo(percent);
    stream->pause();
  }
}

void Picture::seekAndPlay(double percent) {
  if (!stream) return;
  stream->goTo(percent);
  stream->play();
}

std::string Picture::timeText() const {
  return stream ? stream->timeText() : Control_Stream::NO_TIME;
}

double Picture::percent() const { return stream ? stream->percent() : 0; }

void Picture::press(Button&) {
  if (isPlaying) {
    pause();
  } else {
    play();
  }
  // Called after the switch, so the handler sees the new isPlaying.
  if (mouseDown) mouseDown(*this);
}

bool Picture::pointerInside() const {
  runtime::Point p{Cursor::x, Cursor::y};
  // The pointer is kept in the root's coordinates, so it goes through global ones into the clip's.
  // The box starts at the clip's origin and its edges count as outside.
  if (Plox::root) p = Plox::root->localToGlobal(p);
  const runtime::Point local = target->globalToLocal(p);
  return local.x > 0 && local.x < width && local.y > 0 && local.y < height;
}

void Picture::update() {
  // Runs before the checks because the callback may stop or clear the view. While the mouse is
  // down the controls are left alone, so a handle being dragged is not pulled back.
  if (onUpdate) onUpdate();
  if (!controls || Cursor::isDown || !stream) return;
  controls->goTo(stream->percent());
  const double loaded = stream->percentLoaded();
  if (loaded > 0) controls->setPercentLoaded(loaded);
  // A sound has no picture to uncover, so its controls stay in place.
  if (stream->isSound()) return;
  if (pointerInside()) {
    showControls();
    Depth::toFront(controls->target);
  } else if (isPlaying) {
    hideControls();
  }
}

void Picture::second() {
  // Time does not count until there is an image, so a slow load does not shorten the still.
  if (!current_) return;
  ++position;
  if (controls && controls->slider)
    controls->slider->setPercent(static_cast<double>(position) * 100 / duration);
  // With a duration of 5 the slider moves 20 percent per call, and the fifth call finishes.
  if (position >= duration) finish();
}

void Picture::finish() {
  // Stopping first leaves the view idle at position 0, so onFinish may start it again or load
  // something else.
  stop();
  if (onFinish) onFinish();
}

}  // namespace plox
