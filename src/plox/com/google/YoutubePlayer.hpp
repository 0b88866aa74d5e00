#pragma once
// The program's wrapper of an online video service's embeddable player. The player itself is
// the service's code, loaded at run time; this build runs no downloaded code, so the player is
// reached through an embedding seam (`Embed`), which an embedding installs through `embedder`.
// None is installed here: the wrapper then traces once that online videos cannot play and
// never reports ready, and every operation does nothing (answering undefined).
//
// The service's player address and the domain allowed to script the program are settings; only
// http(s) addresses are used. Video ids and addresses are handed to the player as arguments,
// never put into an address here.
#include <functional>
#include <memory>
#include <string>

#include "runtime/core/Value.hpp"
#include "runtime/display/Sprite.hpp"

namespace plox {

class YoutubePlayer : public runtime::Sprite {
 public:
  using Ptr = std::shared_ptr<YoutubePlayer>;
  using Handler = std::function<void(const runtime::Value& data)>;

  static constexpr const char* SMALL = "small";
  static constexpr const char* MEDIUM = "medium";
  static constexpr const char* LARGE = "large";
  static constexpr const char* HD720 = "hd720";

  // The service's player: its address (path "/apiplayer", "version" 3 in the query) and the
  // domain allowed to script the program. Settings; empty until configured.
  static inline std::string PLAYER_URL;
  static inline std::string ALLOWED_DOMAIN;

  // What an embedding offers: the player's display, its operations by name, and its events.
  class Embed {
   public:
    virtual ~Embed() = default;
    virtual runtime::DisplayObjectPtr content() = 0;
    virtual runtime::Value call(const std::string& operation, const runtime::Args& args) = 0;
    // The embedding calls these with the event's data ("ready", "error", "stateChange",
    // "playbackQualityChange").
    std::function<void(const std::string& event, const runtime::Value& data)> onEvent;
  };
  // Makes an embedding for the player address; empty: none available.
  static inline std::function<std::unique_ptr<Embed>(const std::string& address)> embedder;
  // The settings empty and no embedding (tests).
  static void reset();

  static Ptr create(Handler onReady, Handler onError = nullptr, Handler onStateChange = nullptr,
                    Handler onPlaybackQualityChange = nullptr);

  runtime::Value setSize(double w, double h);
  runtime::Value loadVideoById(const std::string& id, double start = 0,
                               const std::string& quality = MEDIUM);
  runtime::Value cueVideoById(const std::string& id, double start = 0,
                              const std::string& quality = MEDIUM);
  runtime::Value loadVideoByUrl(const std::string& address, double start = 0);
  runtime::Value cueVideoByUrl(const std::string& address, double start = 0);
  runtime::Value playVideo();
  runtime::Value pauseVideo();
  runtime::Value stopVideo();
  runtime::Value seekTo(double seconds, bool allowSeekAhead = true);
  runtime::Value mute();
  runtime::Value unMute();
  runtime::Value isMuted();
  runtime::Value setVolume(double n);
  runtime::Value getVolume();
  runtime::Value getVideoBytesLoaded();
  runtime::Value getVideoBytesTotal();
  runtime::Value getVideoStartBytes();
  runtime::Value getPlayerState();
  runtime::Value getCurrentTime();
  runtime::Value getDuration();
  runtime::Value getPlaybackQuality();
  runtime::Value setPlaybackQuality(const std::string& quality = "default");
  runtime::Value getAvailableQualityLevels();
  runtime::Value getVideoUrl();
  runtime::Value getVideoEmbedCode();
  // State 1 (playing) pauses; 2 (paused), 0 (ended) and -1 (not started) play.
  void toggleVideo();
  void toggleMute();
  // Stops listening, destroys and unloads the player and drops the handlers.
  void destroy();

  bool ready() const { return ready_; }
  Embed* embed() const { return embed_.get(); }

  Handler onReady;
  Handler onError;
  Handler onStateChange;
  Handler onPlaybackQualityChange;

  struct Token {};
  explicit YoutubePlayer(Token);

 private:
  void load();
  void onEmbedEvent(const std::string& event, const runtime::Value& data);
  runtime::Value call(const std::string& operation, const runtime::Args& args = {});

  std::unique_ptr<Embed> embed_;
  bool ready_ = false;
};

}  // namespace plox
