/*
 * Runs a net stream and its picture from one step on the motor. Giving a source builds a fresh
 * stream, start sets it going and begins to look for a picture, and look turns the first picture
 * into normal play. From then on the step copies the stream's time into the position and ends the
 * pass at 100 percent. The flags started, looking_, streaming and playing carry the state between
 * calls, and start has no effect until a source has been given.
 */
#include "plox/gui/VideoWrapper.hpp"

#include <algorithm>
#include <utility>

#include "plox/system/Sounds.hpp"
#include "plox/system/SoundsGroup.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/util/StringUtil.hpp"

namespace plox {

VideoWrapper::VideoWrapper(Token) {}

VideoWrapper::~VideoWrapper() {
  // The step is bound to this object, so it has to leave the motor before the object is gone.
  Motor::removeKey(stepFunction().key());
  if (stream_) stream_->close();
}

VideoWrapper::Ptr VideoWrapper::create() {
  auto made = std::make_shared<VideoWrapper>(Token{});
  made->setName("video");
  made->video_ = std::make_shared<runtime::Video>();
  made->addChild(made->video_);
  made->setMouseEnabled(false);
  made->setMouseChildren(false);
  return made;
}

Motor::Step VideoWrapper::stepFunction() { return Motor::Step::member(this, &VideoWrapper::step); }

runtime::DisplayObjectPtr VideoWrapper::display() const {
  return std::const_pointer_cast<VideoWrapper>(
      std::static_pointer_cast<const VideoWrapper>(shared_from_this()));
}

void VideoWrapper::newStream() {
  stop();
  duration = UNKNOWN_DURATION;
  position = 0;
  percent_ = 0;
  started = false;
  streaming = false;
  if (stream_) {
    // The handlers go before the close, so the old stream cannot report into fields just reset for
    // the new one.
    stream_->onMetaData = nullptr;
    stream_->onStatus = nullptr;
    stream_->close();
  }
  stream_ = std::make_shared<runtime::NetStream>();
  stream_->bufferTime = bufferTime;
  // This object owns the stream, so a strong pointer in the handler would form a cycle and keep
  // both alive.
  std::weak_ptr<VideoWrapper> weak = std::static_pointer_cast<VideoWrapper>(shared_from_this());
  stream_->onMetaData = [weak](double length) {
    // The end is set half a second early: a reported length of 20.5 gives a duration of 20, and
    // advance finishes the pass when the stream's time reaches 20.
    if (auto self = weak.lock()) self->duration = length - 0.5;
  };
  video_->attachNetStream(stream_);
}

void VideoWrapper::setUri(const std::string& address) {
  uri = address;
  bytesSource = false;
  bytes_.clear();
  newStream();
}

void VideoWrapper::setUri(std::vector<std::uint8_t> bytes) {
  uri.clear();
  bytesSource = true;
  bytes_ = std::move(bytes);
  newStream();
}

void VideoWrapper::start() {
  if (!stream_) return;
  setVisible(false);
  started = true;
  if (bytesSource) {
    stream_->playBytes();
    stream_->resetBytes();
    // bytes_ is kept after feeding, because stop clears started for this kind of source and the
    // next play feeds the same bytes again.
    stream_->appendBytes(bytes_);
    stream_->endBytes();
  } else {
    stream_->play(uri);
  }
  looking_ = true;
  Motor::add(stepFunction());
}

void VideoWrapper::step() {
  if (stream_) {
    // The soundtrack is an effect: the "fx" volume, silent with the sound switch off (the
    // mixer's own volume, which the switch also sets, comes on top).
    soundTransform_.volume = Sounds::muted() ? 0 : (Sounds::fx ? Sounds::fx->volume : 1);
    if (!(stream_->soundTransform() == soundTransform_))
      stream_->setSoundTransform(soundTransform_);
    stream_->poll();
  }
  // look may set streaming and playing, so the tick that finds the picture goes straight on to
  // advance.
  if (looking_) look();
  if (playing && streaming) {
    advance();
  } else if (streaming) {
    video_->refresh();  // paused: the picture follows a seek
  }
}

void VideoWrapper::look() {
  video_->refresh();
  if (video_->videoWidth() <= 0 || streaming || !parent()) return;
  looking_ = false;
  // Must be set before play, which returns without resuming the stream while streaming is false.
  streaming = true;
  Align::fit(display(), nullptr, true);
  Tweenr::FADE_IN(display(), 0.5);
  play();
  if (onVideo) onVideo(*this);
}

void VideoWrapper::play() {
  if (!started) start();
  playing = true;
  if (!streaming) return;
  stream_->resume();
  Motor::add(stepFunction());
}

void VideoWrapper::advance() {
  video_->refresh();
  position = stream_->time();
  // At 15 seconds of 60 this gives 25. A duration of 0 or less gives 0 percent, so such a video
  // does not finish through this test.
  percent_ = duration > 0 ? position * 100 / duration : 0;
  if (percent_ >= 100) finish();
}

void VideoWrapper::pause() {
  playing = false;
  if (stream_) stream_->pause();
  // A paused stream still shows the picture of a seek (the seek bar's drag), so it keeps its
  // step while it streams.
  if (!looking_ && !streaming) Motor::remove(stepFunction());
}

void VideoWrapper::stop() {
  if (stream_) {
    stream_->seek(0);
    stream_->pause();
  }
  playing = false;
  looking_ = false;
  video_->clear();
  Motor::remove(stepFunction());
  // With an address, started and streaming stay set, so the next play resumes the same stream from
  // 0; with bytes it goes through start again.
  if (bytesSource) {
    started = false;
    streaming = false;
  }
}

void VideoWrapper::close() {
  stop();
  if (stream_) stream_->close();
  started = false;
  streaming = false;
}

void VideoWrapper::loop(std::int32_t count) {
  // A negative count wraps to a large unsigned one: the default -727379969 becomes 3567587327.
  loops = static_cast<std::uint32_t>(count);
  play();
}

void VideoWrapper::goTo(double percent) {
  if (bytesSource || !stream_) return;
  const double p = std::clamp(percent, 0.0, 100.0);
  // With a duration of 60, 25 percent seeks to 15 seconds; until metadata arrives the duration
  // used is UNKNOWN_DURATION.
  stream_->seek(p / 100 * duration);
  position = p / 100 * duration;
  percent_ = p;
}

void VideoWrapper::setPosition(double seconds) {
  position = seconds;
  // Before the picture has appeared, the field changes but no seek is sent.
  if (streaming && stream_) stream_->seek(seconds);
}

void VideoWrapper::finish() {
  finishPlay(
      loops, onFinish, [this] { stream_->seek(0); }, [this] { stop(); });
}

double VideoWrapper::percentLoaded() const {
  if (!stream_ || stream_->bytesTotal() <= 0) return 0;
  return stream_->bytesLoaded() * 100 / stream_->bytesTotal();
}

std::string VideoWrapper::durationText() const {
  return StringUtil::seconds2Minutes(duration, true);
}

std::string VideoWrapper::positionText() const {
  return StringUtil::seconds2Minutes(position, true);
}

std::string VideoWrapper::timeText() const { return positionText() + " / " + durationText(); }

double VideoWrapper::videoWidth() const { return video_->videoWidth(); }
double VideoWrapper::videoHeight() const { return video_->videoHeight(); }

}  // namespace plox
