/*
 * Drives one shared online-video player through the same play, pause, stop and seek calls as a
 * local stream. Until the player's ready callback sets the flag, commands to it are held back by a
 * check of ready. The first play() after setUri() loads the video through start(), later ones just
 * resume it; while playing, a motor step copies the player's time into offset and percent_ and
 * ends the pass at 100 percent.
 */
#include "plox/gui/YouTubeWrapper.hpp"

#include <algorithm>
#include <utility>

#include "plox/system/Tweenr.hpp"
#include "plox/system/util/StringUtil.hpp"

namespace plox {

using runtime::Value;

YouTubeWrapper::YouTubeWrapper(Token) {}

YouTubeWrapper::~YouTubeWrapper() { Motor::removeKey(updateStep().key()); }

YouTubeWrapper::Ptr YouTubeWrapper::getInstance() {
  if (!instance_) {
    instance_ = std::make_shared<YouTubeWrapper>(Token{});
    // Kept out of the constructor, since shared_from_this() works only once a shared pointer owns
    // the object.
    instance_->bind();
  }
  return instance_;
}

void YouTubeWrapper::reset() {
  if (!instance_) return;
  if (instance_->player) instance_->player->destroy();
  // Others may still hold the old instance, so its step is taken off here and not left to the
  // destructor.
  Motor::remove(instance_->updateStep());
  instance_.reset();
}

void YouTubeWrapper::bind() {
  setName("youtube");
  std::weak_ptr<YouTubeWrapper> weak = std::static_pointer_cast<YouTubeWrapper>(shared_from_this());
  player = YoutubePlayer::create(
      [weak](const Value&) {
        if (auto self = weak.lock()) self->ready = true;
      },
      nullptr, nullptr,
      [weak](const Value&) {
        auto self = weak.lock();
        if (!self || self->qualitySet) return;
        // Asked for once per start(), which clears the flag for the next video.
        self->qualitySet = true;
        self->player->setPlaybackQuality(YoutubePlayer::HD720);
      });
  addChild(player);
}

Motor::Step YouTubeWrapper::updateStep() {
  return Motor::Step::member(this, &YouTubeWrapper::update);
}

runtime::DisplayObjectPtr YouTubeWrapper::display() const {
  return std::const_pointer_cast<YouTubeWrapper>(
      std::static_pointer_cast<const YouTubeWrapper>(shared_from_this()));
}

void YouTubeWrapper::setUri(const std::string& id) {
  if (ready) {
    player->seekTo(0);
    player->stopVideo();
  }
  uri = id;
  offset = 0;
  percent_ = 0;
  // Makes the next play() load the new id instead of resuming the old video.
  started = false;
}

void YouTubeWrapper::start() {
  if (!ready) return;
  started = true;
  qualitySet = false;
  if (auto p = dynamic_cast<runtime::DisplayObjectContainer*>(parent()))
    if (auto area = p->getChildByName("area")) player->setSize(area->width(), area->height());
  // offset is the start time, so a setPosition() meant for this video must come after setUri(),
  // which puts it back to 0.
  player->loadVideoById(uri, offset);
  player->setX(0);
  player->setY(0);
  Tweenr::FADE_IN(display(), 0.5);
  player->playVideo();
}

void YouTubeWrapper::play() {
  // A call before ready is dropped, not queued: playing stays as it was and the caller has to call
  // again.
  if (!ready) return;
  playing = true;
  if (!started) {
    start();
  } else {
    player->playVideo();
  }
  Motor::add(updateStep());
}

void YouTubeWrapper::pause() {
  playing = false;
  Motor::remove(updateStep());
  if (ready) player->pauseVideo();
}

void YouTubeWrapper::stop() {
  playing = false;
  Motor::remove(updateStep());
  if (!ready) return;
  player->seekTo(0);
  // Paused at 0 with started still set, so the next play() resumes without loading again.
  player->pauseVideo();
  offset = 0;
  percent_ = 0;
}

void YouTubeWrapper::update() {
  if (!ready) return;
  offset = player->getCurrentTime().toNumber();
  const double length = duration();
  // A length of 0 gives 0 percent instead of a division by zero; 30 of 120 seconds gives 25.
  percent_ = length > 0 ? offset * 100 / length : 0;
  if (offset != 0 && percent_ >= 100) finish();
}

void YouTubeWrapper::finish() {
  finishPlay(
      loops, onFinish, [this] { player->seekTo(0); }, [this] { stop(); });
}

void YouTubeWrapper::loop(std::int32_t count) {
  loops = static_cast<std::uint32_t>(count);
  play();
}

void YouTubeWrapper::goTo(double percent) {
  if (!ready) return;
  const double p = std::clamp(percent, 0.0, 100.0);
  player->seekTo(p / 100 * duration());
  percent_ = p;
}

double YouTubeWrapper::position() { return ready ? player->getCurrentTime().toNumber() : 0; }

// Does not seek; the value is read by the next start().
void YouTubeWrapper::setPosition(double seconds) { offset = seconds; }

double YouTubeWrapper::duration() { return ready ? player->getDuration().toNumber() : 0; }

double YouTubeWrapper::percentLoaded() const {
  if (!ready) return 0;
  const double total = player->getVideoBytesTotal().toNumber();
  return total > 0 ? player->getVideoBytesLoaded().toNumber() * 100 / total : 0;
}

std::string YouTubeWrapper::timeText() const {
  // position() and duration() are not const but assign no member, so the cast changes nothing
  // here.
  auto* self = const_cast<YouTubeWrapper*>(this);
  return StringUtil::seconds2Minutes(self->position(), true) + " / " +
         StringUtil::seconds2Minutes(self->duration(), true);
}

}  // namespace plox
