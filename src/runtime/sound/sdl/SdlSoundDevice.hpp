#pragma once
// The program's audio output through SDL_mixer: sounds are decoded once into chunks and mixed
// on SDL's audio thread; the stream voice is SDL_mixer's one music stream (Mix_Music, decoded
// as it plays, from its file when it has one). All calls come from the main thread; voice ends
// are found by polling Mix_Playing / Mix_PlayingMusic, never through SDL_mixer's callbacks
// (those run on the audio thread). The music stream has a volume but no pan: it gets the
// louder of its two speaker gains. Sample voices (openPcm) are mixed in by SDL_mixer's post-mix
// hook on the audio thread, each from its own queue of at most a second; the output must be
// signed 16-bit stereo for them (it is what the device asks for), else there are none.
// Everything is mixed with headroom and then limited, so overlapping sounds never clip.
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/sound/Limiter.hpp"
#include "runtime/sound/SoundDevice.hpp"

struct Mix_Chunk;

namespace runtime {

class SdlSoundDevice : public SoundDevice {
 public:
  // Opens the audio output (initialising SDL's audio subsystem); null with `error` set when
  // there is none. Only one may be open at a time.
  static std::shared_ptr<SdlSoundDevice> open(std::string* error = nullptr);
  // The same for the program, which hands the result to SoundMixer::useDevice: without an
  // output, a trace line says that sounds play silently, and the mixer keeps the null device.
  static std::shared_ptr<SdlSoundDevice> openOutput();
  ~SdlSoundDevice() override;

  const char* name() const override { return "sdl"; }
  std::shared_ptr<SoundBuffer> prepare(std::span<const std::uint8_t> bytes,
                                       double probedLengthMs) override;
  std::shared_ptr<SoundBuffer> prepareStream(const std::filesystem::path& file,
                                             std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                             double probedLengthMs) override;
  int start(const std::shared_ptr<SoundBuffer>& buffer, double startMs, int plays, double left,
            double right) override;
  void setGains(int voice, double left, double right) override;
  void stop(int voice) override;
  bool finished(int voice) override;
  std::shared_ptr<PcmOutput> openPcm() override;

 private:
  struct Voice {
    bool busy = false;
    Mix_Chunk* offsetChunk = nullptr;  // a view into the buffer when starting past 0
    std::shared_ptr<SoundBuffer> buffer;
  };
  struct Stream {
    bool busy = false;
    std::shared_ptr<SoundBuffer> buffer;
    double startMs = 0;
    int playsLeft = 0;  // repeats still to start by hand (those from a start offset)
  };
  static constexpr int kChannels = 2;
  class Pcm;
  SdlSoundDevice(int frequency, int bytesPerFrame, bool pcmFormat)
      : frequency_(frequency), bytesPerFrame_(bytesPerFrame), pcmFormat_(pcmFormat) {}
  // The post-mix hook (audio thread): adds every live sample voice to the mix, then limits it.
  static void postMix(void* device, std::uint8_t* stream, int length);
  void release(Voice& v);
  int startStream(const std::shared_ptr<SoundBuffer>& buffer, double startMs, int plays,
                  double left, double right);
  void releaseStream();
  static bool valid(int voice) { return voice >= 0 && voice < kVoices; }

  int frequency_;
  int bytesPerFrame_;
  bool pcmFormat_;
  std::mutex pcmMutex_;  // guards pcm_, shared with the audio thread
  std::vector<std::weak_ptr<Pcm>> pcm_;
  std::array<Voice, kVoices> voices_{};
  Stream stream_;
  std::unique_ptr<Limiter> limiter_;  // used on the audio thread from the post-mix hook
};

}  // namespace runtime
