/*
 * Plays sounds through SDL_mixer: short sounds on mixer channels, one stream at a time as its
 * music, and the summed mix through a limiter on the audio thread. A buffer owns the decoded chunk
 * or the music; a started voice shares ownership of it until stop() or finished() releases the
 * slot. finished() therefore has to be polled, as it also starts a stream's remaining plays.
 * SDL_mixer's state is global, so g_open admits one device at a time, and the destructor undoes
 * the set-up before another can open.
 */
#include "runtime/sound/SdlSoundDevice.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "runtime/core/Trace.hpp"
#include "runtime/sound/Limiter.hpp"

namespace runtime {
namespace {
bool g_open = false;

// Voices and music are mixed at a quarter of their level, so four sounds at full scale still sum
// without being clamped; the limiter after the mix gives the level back (see Limiter).
constexpr int kHeadroom = 4;
// MIX_MAX_VOLUME is 128, so a voice at full gain is mixed at 32.
constexpr int kVoiceVolume = MIX_MAX_VOLUME / kHeadroom;

// Runs on SDL's audio thread, after SDL_mixer has mixed every channel and the music.
void limitMix(void* limiter, Uint8* stream, int len) {
  // The cast below reads the stream as native 16-bit samples, so another output format must fail
  // the build.
  static_assert(MIX_DEFAULT_FORMAT == AUDIO_S16SYS);
  auto& l = *static_cast<Limiter*>(limiter);
  const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(l.channels());
  l.process(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / frameBytes);
}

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
  // This body runs before the members are destroyed, so the music is freed while its bytes still
  // exist.
  ~StreamBuffer() override { Mix_FreeMusic(music); }
  Mix_Music* music;
  std::shared_ptr<const std::vector<std::uint8_t>>
      bytes;  // what the music reads from, when no file
};

Uint8 gainByte(double g) { return static_cast<Uint8>(std::lround(std::clamp(g, 0.0, 1.0) * 255)); }
// Music has no pan in SDL_mixer: it plays at the louder side's gain.
int musicVolume(double left, double right) {
  return static_cast<int>(std::lround(std::clamp(std::max(left, right), 0.0, 1.0) * kVoiceVolume));
}
}  // namespace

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
    // The error text is taken first, since the clean-up calls may replace it.
    auto r = failed("audio output unavailable");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return r;
  }
  Mix_AllocateChannels(kVoices);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  // The opened format sets the frame size: 16-bit stereo gives 2 * 2 = 4 bytes.
  Mix_QuerySpec(&frequency, &format, &channels);
  g_open = true;
  std::shared_ptr<SdlSoundDevice> device(
      new SdlSoundDevice(frequency, static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels));
  // SDL_mixer converts to the format it asked for when the hardware's differs.
  device->limiter_ = std::make_unique<Limiter>(frequency, channels);
  // The hook keeps a bare pointer, so the limiter has to live until the destructor removes the
  // hook.
  Mix_SetPostMix(limitMix, device->limiter_.get());
  return device;
}

std::shared_ptr<SdlSoundDevice> SdlSoundDevice::openOutput() {
  std::string error;
  auto device = open(&error);
  if (!device) trace("[SoundMixer] no audio output (" + error + "): sounds play silently");
  return device;
}

SdlSoundDevice::~SdlSoundDevice() {
  Mix_SetPostMix(nullptr, nullptr);  // waits for the audio thread: the limiter is free after this
  Mix_HaltMusic();
  releaseStream();
  // Channels halt before their slots are released, as dropping the last reference to a buffer
  // frees the samples a channel would be reading.
  Mix_HaltChannel(-1);
  for (auto& v : voices_) release(v);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_open = false;
}

std::shared_ptr<SoundBuffer> SdlSoundDevice::prepare(std::span<const std::uint8_t> bytes,
                                                     double probedLengthMs) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  // The 1 makes SDL_mixer close rw. Samples are decoded into the chunk, so the caller's bytes are
  // not needed afterwards.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) return nullptr;
  // 176400 bytes / 4 = 44100 frames, 1000 ms at 44100 Hz; used only when probing gave no length.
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
    music = Mix_LoadMUS(file.c_str());
    bytes.reset();
  } else if (bytes && !bytes->empty() && bytes->size() <= static_cast<std::size_t>(INT32_MAX)) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (rw) music = Mix_LoadMUS_RW(rw, 1);
  }
  if (!music) return nullptr;
  // An unknown duration is reported as -1, which the max below turns into 0.
  const double decodedMs = Mix_MusicDuration(music) * 1000;
  return std::make_shared<StreamBuffer>(
      music, std::move(bytes), probedLengthMs > 0 ? probedLengthMs : std::max(0.0, decodedMs));
}

int SdlSoundDevice::startStream(const std::shared_ptr<SoundBuffer>& buffer, double startMs,
                                int plays, double left, double right) {
  auto* streamBuffer = dynamic_cast<StreamBuffer*>(buffer.get());
  if (!streamBuffer || stream_.busy || Mix_PlayingMusic()) return -1;
  Mix_VolumeMusic(musicVolume(left, right));
  plays = std::max(1, plays);
  int rc;
  if (startMs > 0) {
    // SDL_mixer repeats music from its beginning; repeats from the offset are started by hand.
    rc = Mix_FadeInMusicPos(streamBuffer->music, 1, 0, startMs / 1000.0);
    // With 3 plays, one starts here and 2 are left for finished() to start.
    stream_.playsLeft = plays - 1;
  } else {
    rc = Mix_PlayMusic(streamBuffer->music, plays);
    stream_.playsLeft = 0;
  }
  if (rc != 0) {
    Mix_HaltMusic();
    return -1;
  }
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
    // A channel that fell silent stays taken until finished() or stop() clears busy, so its voice
    // number is not reused while the owner still holds it.
    if (!voices_[v].busy && !Mix_Playing(v)) {
      voice = v;
      break;
    }
  }
  if (voice < 0) return -1;
  Voice& slot = voices_[voice];
  Mix_Chunk* toPlay = chunk;
  if (startMs > 0) {
    // 500 ms at 44100 Hz is 22050 frames, 88200 bytes at 4 each. Cutting to whole frames keeps
    // left and right in place; the cap stops at the end of the sample data. Repeats play this
    // shortened chunk, so they start at the offset too.
    const Uint32 frames = static_cast<Uint32>(startMs * frequency_ / 1000.0);
    const Uint32 offset =
        std::min<Uint32>(frames * static_cast<Uint32>(bytesPerFrame_), chunk->alen);
    // Shares the samples; freeing it leaves them to the buffer.
    slot.offsetChunk = Mix_QuickLoad_RAW(chunk->abuf + offset, chunk->alen - offset);
    if (!slot.offsetChunk) return -1;
    toPlay = slot.offsetChunk;
  }
  Mix_Volume(voice, kVoiceVolume);
  Mix_SetPanning(voice, gainByte(left), gainByte(right));
  // SDL_mixer counts repeats here, so 1 play is 0 loops, whereas Mix_PlayMusic above takes the
  // number of plays.
  if (Mix_PlayChannel(voice, toPlay, std::max(1, plays) - 1) < 0) {
    release(slot);
    return -1;
  }
  slot.busy = true;
  // The reference keeps the samples alive while the channel reads them, even if the caller lets
  // go.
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
    if (stream_.playsLeft > 0) {
      // The music fell silent with plays left, so the next begins at the same offset; if it can't
      // start, the stream ends early.
      auto* streamBuffer = static_cast<StreamBuffer*>(stream_.buffer.get());
      if (Mix_FadeInMusicPos(streamBuffer->music, 1, 0, stream_.startMs / 1000.0) == 0) {
        --stream_.playsLeft;
        return false;
      }
    }
    releaseStream();
    return true;
  }
  if (!valid(voice) || !voices_[voice].busy) return true;
  if (Mix_Playing(voice)) return false;
  release(voices_[voice]);
  return true;
}

// Expects the channel to have stopped. The offset chunk points into the buffer's samples, so it
// goes before the buffer reference.
void SdlSoundDevice::release(Voice& v) {
  if (v.offsetChunk) {
    Mix_FreeChunk(v.offsetChunk);
    v.offsetChunk = nullptr;
  }
  v.buffer.reset();
  v.busy = false;
}

}  // namespace runtime
