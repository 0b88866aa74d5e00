/*
 * Wraps an embedded video player as a sprite. create stores the handlers and calls load, which
 * checks the class-wide settings and asks embedder for the player. Events come back through
 * onEmbedEvent to the matching handler, and "ready" opens the gate that call keeps. The public
 * operations are thin named calls through that gate, so before "ready" and after destroy they
 * answer undefined without reaching the player.
 */
#include "plox/com/google/YoutubePlayer.hpp"

#include <utility>

#include "runtime/core/Trace.hpp"

namespace plox {

using runtime::Value;

YoutubePlayer::YoutubePlayer(Token) {}

YoutubePlayer::Ptr YoutubePlayer::create(Handler onReady, Handler onError, Handler onStateChange,
                                         Handler onPlaybackQualityChange) {
  // load uses shared_from_this, which needs an owning shared_ptr to exist already, so it runs here
  // and not in the constructor. The handlers are stored first, so the earliest event finds them.
  auto made = std::make_shared<YoutubePlayer>(Token{});
  made->onReady = std::move(onReady);
  made->onError = std::move(onError);
  made->onStateChange = std::move(onStateChange);
  made->onPlaybackQualityChange = std::move(onPlaybackQualityChange);
  made->load();
  return made;
}

void YoutubePlayer::reset() {
  PLAYER_URL.clear();
  ALLOWED_DOMAIN.clear();
  embedder = nullptr;
}

void YoutubePlayer::load() {
  // rfind with position 0 can match only at the start, which makes these prefix tests. They are
  // case-sensitive, and an empty setting fails both.
  const bool web = PLAYER_URL.rfind("https://", 0) == 0 || PLAYER_URL.rfind("http://", 0) == 0;
  if (!embedder || !web) {
    runtime::trace(!embedder ? "YoutubePlayer: no embeddable player in this build; online videos "
                               "cannot play"
                             : "YoutubePlayer: no http(s) player address set; online videos "
                               "cannot play");
    return;
  }
  embed_ = embedder(PLAYER_URL);
  if (!embed_) {
    runtime::trace("YoutubePlayer: the player could not be embedded");
    return;
  }
  if (auto content = embed_->content()) addChild(content);
  // The embedding must not keep the wrapper alive.
  std::weak_ptr<YoutubePlayer> weak = std::static_pointer_cast<YoutubePlayer>(shared_from_this());
  // The wrapper owns embed_, which holds this callback, so a strong pointer here would form a
  // cycle. The locked pointer keeps the wrapper alive until the handler returns.
  embed_->onEvent = [weak](const std::string& event, const Value& data) {
    if (auto self = weak.lock()) self->onEmbedEvent(event, data);
  };
}

void YoutubePlayer::onEmbedEvent(const std::string& event, const Value& data) {
  // A copy, so a handler that clears or replaces its own field does not destroy the function it is
  // running in.
  Handler handler;
  if (event == "ready") {
    // Set before the handler runs, so onReady can already use the operations.
    ready_ = true;
    handler = onReady;
  } else if (event == "error") {
    handler = onError;
  } else if (event == "stateChange") {
    handler = onStateChange;
  } else if (event == "playbackQualityChange") {
    handler = onPlaybackQualityChange;
  }
  // An unknown event name or an unset handler leaves this empty, and calling an empty
  // std::function would throw.
  if (handler) handler(data);
}

Value YoutubePlayer::call(const std::string& operation, const runtime::Args& args) {
  // Calls made too early are dropped, not queued: callers wait for onReady.
  if (!embed_ || !ready_) return Value();
  return embed_->call(operation, args);
}

Value YoutubePlayer::setSize(double w, double h) { return call("setSize", {Value(w), Value(h)}); }
Value YoutubePlayer::loadVideoById(const std::string& id, double start,
                                   const std::string& quality) {
  return call("loadVideoById", {Value(id), Value(start), Value(quality)});
}
Value YoutubePlayer::cueVideoById(const std::string& id, double start, const std::string& quality) {
  return call("cueVideoById", {Value(id), Value(start), Value(quality)});
}
Value YoutubePlayer::loadVideoByUrl(const std::string& address, double start) {
  return call("loadVideoByUrl", {Value(address), Value(start)});
}
Value YoutubePlayer::cueVideoByUrl(const std::string& address, double start) {
  return call("cueVideoByUrl", {Value(address), Value(start)});
}
Value YoutubePlayer::playVideo() { return call("playVideo"); }
Value YoutubePlayer::pauseVideo() { return call("pauseVideo"); }
Value YoutubePlayer::stopVideo() { return call("stopVideo"); }
Value YoutubePlayer::seekTo(double seconds, bool allowSeekAhead) {
  return call("seekTo", {Value(seconds), Value(allowSeekAhead)});
}
Value YoutubePlayer::mute() { return call("mute"); }
Value YoutubePlayer::unMute() { return call("unMute"); }
Value YoutubePlayer::isMuted() { return call("isMuted"); }
Value YoutubePlayer::setVolume(double n) { return call("setVolume", {Value(n)}); }
Value YoutubePlayer::getVolume() { return call("getVolume"); }
Value YoutubePlayer::getVideoBytesLoaded() { return call("getVideoBytesLoaded"); }
Value YoutubePlayer::getVideoBytesTotal() { return call("getVideoBytesTotal"); }
Value YoutubePlayer::getVideoStartBytes() { return call("getVideoStartBytes"); }
Value YoutubePlayer::getPlayerState() { return call("getPlayerState"); }
Value YoutubePlayer::getCurrentTime() { return call("getCurrentTime"); }
Value YoutubePlayer::getDuration() { return call("getDuration"); }
Value YoutubePlayer::getPlaybackQuality() { return call("getPlaybackQuality"); }
Value YoutubePlayer::setPlaybackQuality(const std::string& quality) {
  return call("setPlaybackQuality", {Value(quality)});
}
Value YoutubePlayer::getAvailableQualityLevels() { return call("getAvailableQualityLevels"); }
Value YoutubePlayer::getVideoUrl() { return call("getVideoUrl"); }
Value YoutubePlayer::getVideoEmbedCode() { return call("getVideoEmbedCode"); }

void YoutubePlayer::toggleVideo() {
  const Value state = getPlayerState();
  // Without a ready player the state is undefined and the toggle ends here.
  if (!state.isNumber()) return;
  const double s = state.asNumber();
  if (s == 1) {
    pauseVideo();
  } else if (s == 2 || s == 0 || s == -1) {
    playVideo();
  }
}

void YoutubePlayer::toggleMute() {
  if (isMuted().toBoolean()) {
    unMute();
  } else {
    mute();
  }
}

// Events are cut off first, so nothing raised while the player closes reaches a handler. "destroy"
// goes straight to embed_, because call would drop it if the player never became ready. A second
// destroy finds embed_ null and skips the block.
void YoutubePlayer::destroy() {
  if (embed_) {
    embed_->onEvent = nullptr;
    embed_->call("destroy", {});
    removeChildren();
    embed_.reset();
  }
  ready_ = false;
  onReady = nullptr;
  onError = nullptr;
  onStateChange = nullptr;
  onPlaybackQualityChange = nullptr;
}

}  // namespace plox
