/*
 * Plays sounds through SDL_mixer, whose state is global to the process. Compressed data is first
 * prepared into a buffer, either a fully decoded chunk or a music stream, and start() then puts
 * that buffer on a voice. The voice holds a reference to the buffer until stop(), finished() or
 * the destructor releases it. Playback that ends by itself frees nothing: a caller has to ask
 * finished(), which also starts the stream's repeats from an offset. Sample voices bypass
 * SDL_mixer's channels and are added on the audio thread by the post-mix hook, just ahead of the
 * limiter.
 */
#include "runtime/sound/sdl/SdlSoundDevice.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "runtime/core/Trace.hpp"
#include "runtime/sound/Limiter.hpp"

namespace runtime {
namespace {
// Set while a device exists, since a second one would share SDL_mixer's channels, music and
// post-mix hook with the first.
bool g_open = false;

// Voices and music are mixed at a quarter of their level, so four sounds at full scale still sum
// without being clamped; the limiter after the mix gives the level back (see Limiter).
constexpr int kHeadroom = 4;
// MIX_MAX_VOLUME is 128, so a voice at full gain plays at 32.
constexpr int kVoiceVolume = MIX_MAX_VOLUME / kHeadroom;

// Owns a sound decoded whole. Voices started at an offset point into its samples, so they must
// hold the buffer while they play.
class ChunkBuffer : public SoundBuffer {
 public:
  ChunkBuffer(Mix_Chunk* c, double length) : SoundBuffer(length), chunk(c) {}
  ~ChunkBuffer() override { Mix_FreeChunk(chunk); }
  Mix_Chunk* chunk;
};

class StreamBuffer : public SoundBuffer {
 public:
  StreamBuffer(Mix_Music* m, std::shared_ptr<const std::vector<std::uint8_t>> b, double length)
      : SoundBuffer(length, true), music(m), bytes(std::move(b)) {}
  // The music is freed in the destructor body, before the members go, so the bytes it reads from
  // outlive it.
  ~StreamBuffer() override { Mix_FreeMusic(music); }
  Mix_Music* music;
  std::shared_ptr<const std::vector<std::uint8_t>>
      bytes;  // what the music reads from, when no file
};

// Out-of-range gains are clamped before the cast, which would otherwise wrap: 1.5 gives 255 and
// 0.5 gives 128.
Uint8 gainByte(double g) { return static_cast<Uint8>(std::lround(std::clamp(g, 0.0, 1.0) * 255)); }
// Music has no pan in SDL_mixer: it plays at the louder side's gain.
int musicVolume(double left, double right) {
  // Gains of 0.5 left and 0.25 right give 0.5 * 32 = 16.
  return static_cast<int>(std::lround(std::clamp(std::max(left, right), 0.0, 1.0) * kVoiceVolume));
}
}  // namespace

// A ring of at most a second of frames; written on the main thread, read on the audio thread.
class SdlSoundDevice::Pcm final : public PcmOutput {
 public:
  explicit Pcm(int rate) : rate_(rate), ring_(static_cast<std::size_t>(rate) * kChannels) {}
  int rate() const override { return rate_; }
  std::size_t write(std::span<const std::int16_t> samples) override {
    // Guards head_, filled_ and the ring against mixInto(), which moves them on the audio thread.
    std::lock_guard<std::mutex> lock(mutex_);
    // filled_ counts single samples while room and the result count frames. Taking whole frames
    // keeps left and right aligned in the ring. Frames that don't fit are not queued, and the
    // caller learns this from the returned count.
    const std::size_t room = (ring_.size() - filled_) / kChannels;
    const std::size_t frames = std::min(room, samples.size() / kChannels);
    for (std::size_t i = 0; i < frames * kChannels; ++i) {
      ring_[(head_ + filled_) % ring_.size()] = samples[i];
      ++filled_;
    }
    return frames;
  }
  void setGains(double left, double right) override {
    // The gains are atomics, so this needs no lock; mixInto() reads them once per block, and a
    // change is heard from the next block.
    left_ = static_cast<float>(std::clamp(left, 0.0, 1.0));
    right_ = static_cast<float>(std::clamp(right, 0.0, 1.0));
  }
  void clear() override {
    std::lock_guard<std::mutex> lock(mutex_);
    // head_ can stay where it is, because write() places new samples relative to it.
    filled_ = 0;
  }
  // Adds what is queued (up to `samples`) into the mix at the voices' level, saturating.
  void mixInto(std::uint8_t* mix, std::size_t samples) {
    std::lock_guard<std::mutex> lock(mutex_);
    // When less is queued than the block needs, the rest of the mix is left as it was, so a voice
    // that runs dry is merely silent.
    const std::size_t n = std::min(samples, filled_);
    constexpr float level = static_cast<float>(kVoiceVolume) / MIX_MAX_VOLUME;
    // At full gain the level is 32 / 128, so a queued sample of 20000 adds 5000 to the mix.
    const float gains[2] = {left_.load() * level, right_.load() * level};
    for (std::size_t i = 0; i < n; ++i) {
      std::int16_t heard;
      std::memcpy(&heard, mix + i * sizeof heard, sizeof heard);
      const float v = static_cast<float>(heard) + static_cast<float>(ring_[head_]) * gains[i % 2];
      heard = static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
      std::memcpy(mix + i * sizeof heard, &heard, sizeof heard);
      head_ = (head_ + 1) % ring_.size();
    }
    filled_ -= n;
  }

 private:
  const int rate_;
  std::mutex mutex_;
  std::vector<std::int16_t> ring_;
  std::size_t head_ = 0, filled_ = 0;
  std::atomic<float> left_{1}, right_{1};
};

// Runs on SDL's audio thread, after SDL_mixer has mixed every channel and the music: the sample
// voices are added with the same headroom, then the limiter gives the level back.
void SdlSoundDevice::postMix(void* device, std::uint8_t* stream, int length) {
  // The mix is handled as native 16-bit samples below and in mixInto(), so another default format
  // must not compile.
  static_assert(MIX_DEFAULT_FORMAT == AUDIO_S16SYS);
  auto* self = static_cast<SdlSoundDevice*>(device);
  // The length is in bytes: 4096 bytes are 2048 samples, or 1024 stereo frames for the limiter.
  const auto samples = static_cast<std::size_t>(std::max(0, length)) / sizeof(std::int16_t);
  {
    // openPcm() may grow or compact the list meanwhile. Locking each weak pointer keeps its voice
    // alive while it is mixed, even if the last outside reference goes at that moment.
    std::lock_guard<std::mutex> lock(self->pcmMutex_);
    for (auto& p : self->pcm_)
      if (auto live = p.lock()) live->mixInto(stream, samples);
  }
  Limiter& l = *self->limiter_;
  l.process(reinterpret_cast<std::int16_t*>(stream),
            samples / static_cast<std::size_t>(l.channels()));
}

std::shared_ptr<PcmOutput> SdlSoundDevice::openPcm() {
  // mixInto() adds interleaved 16-bit samples without converting, so an output in another format
  // or channel count gets no sample voices.
  if (!pcmFormat_) return nullptr;
  auto made = std::make_shared<Pcm>(frequency_);
  std::lock_guard<std::mutex> lock(pcmMutex_);
  // Voices are held weakly and end when their users drop them; the dead entries are cleared out
  // here, when the next one is opened.
  std::erase_if(pcm_, [](const std::weak_ptr<Pcm>& p) { return p.expired(); });
  pcm_.push_back(made);
  return made;
}

std::shared_ptr<SdlSoundDevice> SdlSoundDevice::open(std::string* error) {
  auto failed = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  if (g_open) {
    if (error) *error = "audio output already open";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return failed("audio init failed");
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);  // decoders that are missing only limit the formats
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, kChannels, 1024) != 0) {
    // The message is taken before the clean-up calls, which could change SDL's error text.
    auto r = failed("audio output unavailable");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return r;
  }
  Mix_AllocateChannels(kVoices);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  // The opened output may differ from the request, so the rate and frame size used for lengths and
  // offsets come from here. 16-bit stereo gives 4 bytes per frame.
  Mix_QuerySpec(&frequency, &format, &channels);
  g_open = true;
  std::shared_ptr<SdlSoundDevice> device(
      new SdlSoundDevice(frequency, static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels,
                         format == AUDIO_S16SYS && channels == PcmOutput::kChannels));
  // SDL_mixer converts to the format it asked for when the hardware's differs.
  device->limiter_ = std::make_unique<Limiter>(frequency, channels);
  // Hooked up last, because postMix() uses the limiter without checking it. The hook gets a raw
  // pointer, which the destructor withdraws.
  Mix_SetPostMix(&SdlSoundDevice::postMix, device.get());
  return device;
}

std::shared_ptr<SdlSoundDevice> SdlSoundDevice::openOutput() {
  std::string error;
  auto device = open(&error);
  if (!device) trace("[SoundMixer] no audio output (" + error + "): sounds play silently");
  return device;
}

SdlSoundDevice::~SdlSoundDevice() {
  // Waits for the audio thread: the limiter and the sample voices are free after this.
  Mix_SetPostMix(nullptr, nullptr);
  // Music and channels are halted before their buffers are released, as releasing may free the
  // data they play.
  Mix_HaltMusic();
  releaseStream();
  Mix_HaltChannel(-1);
  for (auto& v : voices_) release(v);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_open = false;
}

std::shared_ptr<SoundBuffer> SdlSoundDevice::prepare(std::span<const std::uint8_t> bytes,
                                                     double probedLengthMs) {
  // SDL takes the size as an int, so larger data is refused rather than truncated.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  // The 1 makes SDL_mixer close the reader, on failure too. The chunk holds decoded samples, so
  // the caller's bytes are not needed afterwards.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) return nullptr;
  // 176400 bytes at 4 per frame are 44100 frames, which is 1000 ms at 44100 Hz. This is used when
  // the headers gave no length.
  const double decodedMs = bytesPerFrame_ > 0 && frequency_ > 0
                               ? (chunk->alen / bytesPerFrame_) * 1000.0 / frequency_
                               : 0;
  return std::make_shared<ChunkBuffer>(chunk, probedLengthMs > 0 ? probedLengthMs : decodedMs);
}

std::shared_ptr<SoundBuffer> SdlSoundDevice::prepareStream(
    const std::filesystem::path& file, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
    double probedLengthMs) {
  Mix_Music* music = nullptr;
  if (!file.empty()) {
    // A file takes precedence, and the bytes are let go. If it cannot be loaded the result is
    // null, with no second try from the bytes.
    music = Mix_LoadMUS(file.c_str());
    bytes.reset();
  } else if (bytes && !bytes->empty() && bytes->size() <= static_cast<std::size_t>(INT32_MAX)) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (rw) music = Mix_LoadMUS_RW(rw, 1);
  }
  if (!music) return nullptr;
  // SDL_mixer reports an unknown duration as -1; the max below turns that into 0.
  const double decodedMs = Mix_MusicDuration(music) * 1000;
  return std::make_shared<StreamBuffer>(
      music, std::move(bytes), probedLengthMs > 0 ? probedLengthMs : std::max(0.0, decodedMs));
}

int SdlSoundDevice::startStream(const std::shared_ptr<SoundBuffer>& buffer, double startMs,
                                int plays, double left, double right) {
  auto* streamBuffer = dynamic_cast<StreamBuffer*>(buffer.get());
  // busy outlasts the music until finished() or stop() releases the stream, so a pending repeat
  // keeps its claim on the voice.
  if (!streamBuffer || stream_.busy || Mix_PlayingMusic()) return -1;
  Mix_VolumeMusic(musicVolume(left, right));
  plays = std::max(1, plays);
  int rc;
  if (startMs > 0) {
    // SDL_mixer repeats music from its beginning; repeats from the offset are started by hand.
    rc = Mix_FadeInMusicPos(streamBuffer->music, 1, 0, startMs / 1000.0);
    stream_.playsLeft = plays - 1;
  } else {
    // Mix_PlayMusic counts total plays, unlike Mix_PlayChannel in start(), which counts extra
    // repeats: three plays are 3 here and 2 there.
    rc = Mix_PlayMusic(streamBuffer->music, plays);
    stream_.playsLeft = 0;
  }
  if (rc != 0) {
    Mix_HaltMusic();
    return -1;
  }
  // Claimed only after a successful start, so a failure leaves the voice free for the next caller.
  stream_.busy = true;
  stream_.buffer = buffer;
  stream_.startMs = startMs;
  return kStreamVoice;
}

void SdlSoundDevice::releaseStream() {
  stream_.busy = false;
  stream_.playsLeft = 0;
  stream_.buffer.reset();
}

int SdlSoundDevice::start(const std::shared_ptr<SoundBuffer>& buffer, double startMs, int plays,
                          double left, double right) {
  if (buffer && buffer->stream) return startStream(buffer, startMs, plays, left, right);
  auto* chunkBuffer = dynamic_cast<ChunkBuffer*>(buffer.get());
  if (!chunkBuffer) return -1;
  Mix_Chunk* chunk = chunkBuffer->chunk;
  int voice = -1;
  for (int v = 0; v < kVoices; ++v) {
    // A voice that has played out but was not yet released still holds its buffer and offset
    // chunk, so being silent is not enough to be free.
    if (!voices_[v].busy && !Mix_Playing(v)) {
      voice = v;
      break;
    }
  }
  if (voice < 0) return -1;
  Voice& slot = voices_[voice];
  Mix_Chunk* toPlay = chunk;
  if (startMs > 0) {
    // Rounded down to whole frames before scaling to bytes, so the offset never splits a frame.
    // 500 ms at 44100 Hz is 22050 frames, or 88200 bytes at 4 per frame. An offset past the end is
    // cut to the chunk's length.
    const Uint32 frames = static_cast<Uint32>(startMs * frequency_ / 1000.0);
    const Uint32 offset =
        std::min<Uint32>(frames * static_cast<Uint32>(bytesPerFrame_), chunk->alen);
    // Shares the samples; freeing it leaves them to the buffer.
    slot.offsetChunk = Mix_QuickLoad_RAW(chunk->abuf + offset, chunk->alen - offset);
    if (!slot.offsetChunk) return -1;
    toPlay = slot.offsetChunk;
  }
  // Level and pan are set before playback, so the first block heard already has them.
  Mix_Volume(voice, kVoiceVolume);
  Mix_SetPanning(voice, gainByte(left), gainByte(right));
  if (Mix_PlayChannel(voice, toPlay, std::max(1, plays) - 1) < 0) {
    // Frees the offset chunk made above; the slot has no buffer yet.
    release(slot);
    return -1;
  }
  slot.busy = true;
  slot.buffer = buffer;
  return voice;
}

void SdlSoundDevice::setGains(int voice, double left, double right) {
  if (voice == kStreamVoice) {
    if (stream_.busy) Mix_VolumeMusic(musicVolume(left, right));
    return;
  }
  if (valid(voice) && voices_[voice].busy) Mix_SetPanning(voice, gainByte(left), gainByte(right));
}

void SdlSoundDevice::stop(int voice) {
  if (voice == kStreamVoice) {
    if (!stream_.busy) return;
    Mix_HaltMusic();
    releaseStream();
    return;
  }
  if (!valid(voice) || !voices_[voice].busy) return;
  Mix_HaltChannel(voice);
  release(voices_[voice]);
}

bool SdlSoundDevice::finished(int voice) {
  if (voice == kStreamVoice) {
    if (!stream_.busy) return true;
    if (Mix_PlayingMusic()) return false;
    // With 3 plays from 2000 ms, playsLeft starts at 2: two calls that find the music ended
    // restart it at 2000 ms and return false, and the third releases the stream. A repeat
    // therefore waits for the next call. If a restart fails, the remaining plays are dropped and
    // the stream counts as finished.
    if (stream_.playsLeft > 0) {
      auto* streamBuffer = static_cast<StreamBuffer*>(stream_.buffer.get());
      if (Mix_FadeInMusicPos(streamBuffer->music, 1, 0, stream_.startMs / 1000.0) == 0) {
        --stream_.playsLeft;
        return false;
      }
    }
    releaseStream();
    return true;
  }
  // A voice already stopped or released counts as finished, so asking again does no harm.
  if (!valid(voice) || !voices_[voice].busy) return true;
  if (Mix_Playing(voice)) return false;
  release(voices_[voice]);
  return true;
}

void SdlSoundDevice::release(Voice& v) {
  // The offset chunk points into samples owned by the buffer, so it goes before the reference that
  // may be the buffer's last.
  if (v.offsetChunk) {
    Mix_FreeChunk(v.offsetChunk);
    v.offsetChunk = nullptr;
  }
  v.buffer.reset();
  v.busy = false;
}

}  // namespace runtime
