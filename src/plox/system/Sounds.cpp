/*
 * Finds or makes sounds by name, plays them through runtime channels and keeps their volume in
 * step with their group and the mixer. A name goes through getSound to the registry and, on first
 * use, through make, which tries the libraries before streaming. Playing opens a channel and
 * registers update in the frame loop; each tick then copies volume and pan to the channel and
 * reads the position back. Stopping, pausing or the channel's end releases the channel again. The
 * registry, the two groups and the mute flag are shared by all sounds, and init has to run once
 * for the mixer step.
 */
#include "plox/system/Sounds.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "plox/system/Motor.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "plox/system/util/Utils.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/net/URLRequest.hpp"
#include "runtime/sound/SoundLibrary.hpp"
#include "runtime/sound/SoundMixer.hpp"

namespace plox {

// Defined only in this file, so other code cannot build one and has to get its sounds from the
// static functions, while make_shared can still reach the public constructor.
struct Sounds::Token {};

namespace {

// Allocated once and not destroyed at exit, so the sounds it holds do not run their destructors
// after other static objects have gone.
std::map<std::string, Sounds::Ptr>& registry() {
  static auto* r = new std::map<std::string, Sounds::Ptr>;
  return *r;
}

bool mutedFlag = false;
runtime::SoundTransform mixerTransform;  // reused every tick

// Whole milliseconds for an offset: cut toward zero, NaN and negatives 0, capped to 32 bits.
std::uint32_t wholeMs(double ms) {
  // Written as a negation because every comparison with NaN is false; `ms <= 0` would let NaN
  // through to the cast.
  if (!(ms > 0)) return 0;
  // Checked before the cast, since converting a double outside the target's range is undefined. A
  // value of 1234.9 passes both tests and becomes 1234.
  if (ms >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(ms);
}

// A file below the asset folder: relative, no "..", and (links resolved) still inside it.
bool isAssetFile(const std::string& name) {
  namespace fs = std::filesystem;
  // A query is not part of the file name: "a.ogg?v=2" is checked as "a.ogg". Without a '?' find
  // gives npos and the whole name is taken.
  std::string_view rel = std::string_view(name).substr(0, name.find('?'));
  if (rel.empty() || rel.front() == '/' || rel.front() == '\\' ||
      rel.find('\0') != std::string_view::npos) {
    return false;
  }
  fs::path relative{std::string(rel)};
  for (const auto& part : relative) {
    if (part == "..") return false;
  }
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(runtime::Network::assetFolder(), ec);
  if (ec) return false;
  const fs::path full = fs::weakly_canonical(base / relative, ec);
  if (ec) return false;
  // Compared part by part, not as text: with the base /srv/assets, the path /srv/assets2/a.ogg
  // differs at the second part and is refused, though its text begins the same.
  auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  if (b != base.end()) return false;
  return fs::is_regular_file(full, ec);
}

bool isStreamable(const std::string& name) {
  const std::string scheme = runtime::Network::schemeOf(name);
  if (scheme == "http" || scheme == "https") return true;
  // A name with any other scheme is refused here; only one without a scheme is looked up as a
  // file.
  return scheme.empty() && isAssetFile(name);
}

}  // namespace

// ---- class-wide ----

void Sounds::init() {
  music = SoundsGroup::make("music");
  fx = SoundsGroup::make("fx");
  Motor::add(&Sounds::updateMixer);
}

// Registers the object even when no sound was found, so the next getSound finds the silent object
// and does not search or trace again. An entry already under the name is overwritten, so callers
// look there first.
Sounds::Ptr Sounds::make(const std::string& name, const std::optional<std::string>& library) {
  std::shared_ptr<runtime::Sound> sound = runtime::Sound::fromLibrary(name);
  // The program's own library registers its sounds by name; one loaded at run time is reached
  // through the class lookup (the library argument names it, else the external assets).
  if (!sound) sound = Utils::attachAs<runtime::Sound>(name, runtime::Value(), nullptr, library);
  bool streamed = false;
  if (!sound) {
    if (isStreamable(name)) {
      // The platform's streams start as soon as they have data; no buffer length to set here.
      sound = runtime::Sound::fromURL(runtime::URLRequest(name));
      streamed = true;
    } else {
      runtime::trace("[Sounds] \"" + runtime::Network::addressForLog(name) +
                     "\" is no library sound, http(s) address or asset file; it stays silent");
    }
  }
  auto made = std::make_shared<Sounds>(Token{}, name, std::move(sound));
  if (streamed) {
    // The listeners sit on the runtime sound that this object owns. A shared pointer in them would
    // make the two keep each other alive.
    std::weak_ptr<Sounds> weak = made;
    auto failed = [weak](runtime::Event&) {
      if (auto s = weak.lock()) s->onLoadFailed();
    };
    made->sound_->addEventListener(runtime::ErrorEvent::IO_ERROR, failed);
    made->sound_->addEventListener(runtime::ErrorEvent::SECURITY_ERROR, failed);
  }
  registry()[name] = made;
  return made;
}

// The library counts only when the object is made; for a name already registered it is ignored.
Sounds::Ptr Sounds::getSound(const std::string& name, const std::optional<std::string>& library) {
  auto& r = registry();
  auto it = r.find(name);
  if (it != r.end()) return it->second;
  return make(name, library);
}

Sounds::Ptr Sounds::fromBytes(const std::string& name, std::vector<std::uint8_t> bytes) {
  auto& r = registry();
  auto it = r.find(name);
  if (it != r.end()) it->second->stop();
  auto made = std::make_shared<Sounds>(Token{}, name, runtime::Sound::fromBytes(std::move(bytes)));
  // The group pointer is empty before init and after reset, so each user makes the group on
  // demand; SoundsGroup::make returns the registered one if there is one.
  if (!fx) fx = SoundsGroup::make("fx");
  made->joinGroup(fx);
  r[name] = made;
  return made;
}

bool Sounds::exists(const std::string& name) { return registry().count(name) != 0; }

Sounds::Ptr Sounds::start(const std::string& name, Callback onFinish,
                          const std::optional<std::string>& library) {
  if (fx && fx->volume == 0) return nullptr;
  Ptr sound = getSound(name, library);
  // The finish callback is dropped here: it is neither stored nor called, so nothing may wait for
  // it while muted.
  if (mutedFlag) return sound;
  sound->start(0, std::move(onFinish));
  return sound;
}

Sounds::Ptr Sounds::loop(const std::string& name) {
  Ptr sound = getSound(name);
  if (mutedFlag) return sound;
  sound->loop();
  return sound;
}

void Sounds::stop(const std::string& name) { getSound(name)->stop(); }

void Sounds::stopAll() {
  // Copied: a stop may not change the registry, but a callee of a later design might.
  std::vector<Ptr> all;
  for (auto& [name, sound] : registry()) all.push_back(sound);
  for (auto& sound : all) sound->stop();
}

// Sounds already playing run on under a silent mixer, so after `on` they are heard from where they
// have got to. Both take effect at the next mixer step.
void Sounds::off() { mutedFlag = true; }
void Sounds::on() { mutedFlag = false; }
bool Sounds::muted() { return mutedFlag; }

void Sounds::updateMixer() {
  mixerTransform.pan = mixerPan;
  mixerTransform.volume = mutedFlag ? 0 : mixerVolume;
  // Compared with the mixer's actual setting, not with the last one sent, so a change made
  // elsewhere is replaced at the next tick.
  if (!(runtime::SoundMixer::soundTransform() == mixerTransform)) {
    runtime::SoundMixer::setSoundTransform(mixerTransform);
  }
}

void Sounds::reset() {
  for (auto& [name, sound] : registry()) {
    sound->onFinish = nullptr;
    sound->stop();
  }
  registry().clear();
  Motor::remove(&Sounds::updateMixer);
  // Sounds still held by other code outlive the registry; this empties their group pointers, so
  // their next play joins a newly made group.
  SoundsGroup::clear();
  music.reset();
  fx.reset();
  mutedFlag = false;
  mixerVolume = 1;
  mixerPan = 0;
  mixerTransform = runtime::SoundTransform{};
  runtime::SoundMixer::setSoundTransform(mixerTransform);
}

// ---- instance ----

Sounds::Sounds(const Token&, std::string name, std::shared_ptr<runtime::Sound> sound)
    : name_(std::move(name)), sound_(std::move(sound)) {}

Sounds::~Sounds() {
  // Done directly instead of through stop or pause, because those call shared_from_this, which
  // throws once the last owner is gone.
  releaseChannel();
  if (group_) group_->remove(*this);
}

void Sounds::joinGroup(const SoundsGroup::Ptr& group) {
  if (group) group->add(*this);
}

bool Sounds::setGroup(const std::string& groupName) {
  // Only looks the group up; an unknown name makes no group and leaves the sound where it was.
  SoundsGroup::Ptr group = SoundsGroup::getGroup(groupName);
  if (!group) return false;
  joinGroup(group);
  return true;
}

void Sounds::releaseChannel() {
  if (!channel_) return;
  // Taken off before the channel is stopped, so the stop cannot be reported as the sound's own
  // end. An id of 0 means no listener is set.
  if (channelListener_) channel_->removeEventListener(channelListener_);
  channelListener_ = 0;
  channel_->stop();
  channel_.reset();
}

Sounds::Ptr Sounds::play() {
  if (playing_) return nullptr;
  if (!group_) {
    if (!fx) fx = SoundsGroup::make("fx");
    joinGroup(fx);
  }
  playing_ = true;
  streaming_ = false;
  releaseChannel();
  transform_.volume = 0;
  transform_.pan = pan;
  // The count is capped before it becomes an int: 3000000000 turns into 2147483647 where a plain
  // cast would give a negative number.
  const int plays = static_cast<int>(std::min<std::uint32_t>(loops_, INT_MAX));
  if (sound_) channel_ = sound_->play(offset_, plays, transform_);
  if (!channel_) {
    // No channel to be had (or nothing to play): the sound counts as not playing.
    playing_ = false;
    // Returns the object, unlike the null for a sound already playing, so callers learn from
    // isPlaying whether it really started.
    return shared_from_this();
  }
  std::weak_ptr<Sounds> weak = weak_from_this();
  // Kept only to be compared in onChannelEnd and not dereferenced, so it may outlive its channel.
  const runtime::SoundChannel* current = channel_.get();
  channelListener_ =
      channel_->addEventListener(runtime::Event::SOUND_COMPLETE, [weak, current](runtime::Event&) {
        if (auto s = weak.lock()) s->onChannelEnd(current);
      });
  Motor::add(Motor::Step::member(shared_from_this(), &Sounds::update));
  return shared_from_this();
}

Sounds::Ptr Sounds::pause() {
  if (!playing_) return nullptr;
  playing_ = false;
  releaseChannel();
  Motor::remove(Motor::Step::member(shared_from_this(), &Sounds::update));
  return shared_from_this();
}

Sounds::Ptr Sounds::stop() {
  offset_ = 0;
  percent_ = 0;
  // Released here as well because pause returns early for a sound that is not playing. Neither
  // call writes the offset, so it stays 0.
  releaseChannel();
  pause();
  return shared_from_this();
}

Sounds::Ptr Sounds::start(std::uint32_t loops, Callback finish) {
  loops_ = loops;
  onFinish = std::move(finish);
  if (!fx) fx = SoundsGroup::make("fx");
  joinGroup(fx);
  // Without the stop, play would return at once for a sound already playing; it also sets the
  // offset back to the beginning.
  stop();
  play();
  return shared_from_this();
}

Sounds::Ptr Sounds::loop(std::uint32_t loops) {
  // start puts the sound into "fx" for a moment. That is not heard, because the channel is silent
  // until update reads the group's volume, and by then it is "music".
  start(loops, nullptr);
  if (!music) music = SoundsGroup::make("music");
  joinGroup(music);
  return shared_from_this();
}

void Sounds::goTo(double value) {
  percent_ = std::isnan(value) ? 0 : std::clamp(value, 0.0, 100.0);
  // 25 percent of 8000 ms gives an offset of 2000. While the duration is still 0, the sound starts
  // from the beginning.
  offset_ = wholeMs(percent_ * duration() / 100);
  // play does nothing while playing, so the old channel has to go first; for an idle sound this
  // call has no effect.
  pause();
  play();
}

double Sounds::position() const {
  if (playing_ && channel_) return channel_->position();
  return offset_;
}

// Holds for the next play; while the sound is playing, the next update overwrites it with the
// channel's position.
void Sounds::setPosition(double ms) { offset_ = wholeMs(ms); }

double Sounds::duration() const { return sound_ ? sound_->length() : 0; }

double Sounds::percentLoaded() const {
  if (!sound_ || !(sound_->bytesTotal() > 0)) return 0;
  return sound_->bytesLoaded() * 100 / sound_->bytesTotal();
}

std::string Sounds::positionText() {
  // Whole seconds, cut off: an offset of 61999 ms is shown as 61 seconds.
  std::string text = StringUtil::seconds2Minutes(offset_ / 1000, true);
  if (auto field = positionTextField.lock()) field->setText(text);
  return text;
}

std::string Sounds::durationText() {
  std::string text = StringUtil::seconds2Minutes(wholeMs(duration()) / 1000, true);
  if (auto field = durationTextField.lock()) field->setText(text);
  return text;
}

std::string Sounds::timeText() {
  std::string position = positionText();
  return position + " / " + durationText();
}

void Sounds::update() {
  if (!playing_ || !channel_) return;
  // The two volumes multiply: 0.5 in a group at 0.4 plays at 0.2.
  transform_.volume = volume * (group_ ? group_->volume : 1);
  transform_.pan = pan;
  if (!(channel_->soundTransform() == transform_)) channel_->setSoundTransform(transform_);
  const double at = channel_->position();
  offset_ = wholeMs(at);
  const double length = duration();
  // A stream whose length is not known yet has played no share of it.
  percent_ = length > 0 ? offset_ * 100.0 / length : 0;
  if (!streaming_ && at > 0) {
    streaming_ = true;
    if (onStream) {
      // Called through a copy, so the callback may replace or clear onStream while it runs.
      Callback callback = onStream;
      callback();
    }
  }
}

void Sounds::onChannelEnd(const runtime::SoundChannel* ended) {
  if (channel_.get() != ended) return;  // a channel stopped before its end was reported
  // Keeps the object alive through the callback, which may let go of the last other pointer to it.
  auto keep = shared_from_this();
  // Comes before the callback so that the callback finds the sound idle and can start it again.
  stop();
  if (onFinish) {
    Callback callback = onFinish;
    callback();
  }
}

void Sounds::onLoadFailed() {
  // Nothing arrived to play: back to idle without an end.
  if (playing_) stop();
}

}  // namespace plox
