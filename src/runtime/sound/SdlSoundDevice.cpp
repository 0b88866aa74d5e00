#include "runtime/sound/SdlSoundDevice.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace runtime {
namespace {
bool g_open = false;

class ChunkBuffer : public SoundBuffer {
 public:
  ChunkBuffer(Mix_Chunk* c, double length) : SoundBuffer(length), chunk(c) {}
  ~ChunkBuffer() override { Mix_FreeChunk(chunk); }
  Mix_Chunk* chunk;
};

Uint8 gainByte(double g) { return static_cast<Uint8>(std::lround(std::clamp(g, 0.0, 1.0) * 255)); }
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
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    auto r = failed("audio output unavailable");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return r;
  }
  Mix_AllocateChannels(kVoices);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  g_open = true;
  return std::shared_ptr<SdlSoundDevice>(
      new SdlSoundDevice(frequency, static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels));
}

SdlSoundDevice::~SdlSoundDevice() {
  Mix_HaltChannel(-1);
  for (auto& v : voices_) release(v);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_open = false;
}

std::shared_ptr<SoundBuffer> SdlSoundDevice::prepare(std::span<const std::uint8_t> bytes, double probedLengthMs) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) return nullptr;
  const double decodedMs =
      bytesPerFrame_ > 0 && frequency_ > 0 ? (chunk->alen / bytesPerFrame_) * 1000.0 / frequency_ : 0;
  return std::make_shared<ChunkBuffer>(chunk, probedLengthMs > 0 ? probedLengthMs : decodedMs);
}

int SdlSoundDevice::start(const std::shared_ptr<SoundBuffer>& buffer, double startMs, int plays, double left,
                          double right) {
  auto* chunkBuffer = dynamic_cast<ChunkBuffer*>(buffer.get());
  if (!chunkBuffer) return -1;
  Mix_Chunk* chunk = chunkBuffer->chunk;
  int voice = -1;
  for (int v = 0; v < kVoices; ++v) {
    if (!voices_[v].busy && !Mix_Playing(v)) {
      voice = v;
      break;
    }
  }
  if (voice < 0) return -1;
  Voice& slot = voices_[voice];
  Mix_Chunk* toPlay = chunk;
  if (startMs > 0) {
    const Uint32 frames = static_cast<Uint32>(startMs * frequency_ / 1000.0);
    const Uint32 offset = std::min<Uint32>(frames * static_cast<Uint32>(bytesPerFrame_), chunk->alen);
    // Shares the samples; freeing it leaves them to the buffer.
    slot.offsetChunk = Mix_QuickLoad_RAW(chunk->abuf + offset, chunk->alen - offset);
    if (!slot.offsetChunk) return -1;
    toPlay = slot.offsetChunk;
  }
  Mix_Volume(voice, MIX_MAX_VOLUME);
  Mix_SetPanning(voice, gainByte(left), gainByte(right));
  if (Mix_PlayChannel(voice, toPlay, std::max(1, plays) - 1) < 0) {
    release(slot);
    return -1;
  }
  slot.busy = true;
  slot.buffer = buffer;
  return voice;
}

void SdlSoundDevice::setGains(int voice, double left, double right) {
  if (valid(voice) && voices_[voice].busy) Mix_SetPanning(voice, gainByte(left), gainByte(right));
}

void SdlSoundDevice::stop(int voice) {
  if (!valid(voice) || !voices_[voice].busy) return;
  Mix_HaltChannel(voice);
  release(voices_[voice]);
}

bool SdlSoundDevice::finished(int voice) {
  if (!valid(voice) || !voices_[voice].busy) return true;
  if (Mix_Playing(voice)) return false;
  release(voices_[voice]);
  return true;
}

void SdlSoundDevice::release(Voice& v) {
  if (v.offsetChunk) {
    Mix_FreeChunk(v.offsetChunk);
    v.offsetChunk = nullptr;
  }
  v.buffer.reset();
  v.busy = false;
}

}  // namespace runtime
