// The main thread's cost of a tick while a 1280 x 720 clip plays through the program's decoder:
// the network step and the stream's poll, the swap of the picture due (Video::refresh) and the
// render of the whole 800 x 1280 stage with the video fitted across it. The ticks run on the real
// clock, paced at 60 a second with the pacing left out of the measure, so the decoder works on its
// own thread as it does in a window run and a tick never waits for it. Beside it, one full-stage
// OVER composite, the yardstick, and the decoder's own work per frame: on a stepped clock a tick
// waits for the frame due, so stepping one frame a tick measures the worker making each one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "common/Composite.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/render/Renderer.hpp"
#include "runtime/video/NetStream.hpp"
#include "runtime/video/Video.hpp"
#include "runtime/video/decoder/AvVideoDecoder.hpp"

namespace {

constexpr int STAGE_W = 800;
constexpr int STAGE_H = 1280;
constexpr int CLIP_W = 1280;
constexpr int CLIP_H = 720;

// The benchmark clip playing on a stage.
struct PlayingClip {
  runtime::StagePtr stage = std::make_shared<runtime::Stage>(STAGE_W, STAGE_H);
  std::shared_ptr<runtime::NetStream> stream = std::make_shared<runtime::NetStream>();
  std::shared_ptr<runtime::Video> video = std::make_shared<runtime::Video>();
  runtime::NetStream::Factory previous;
  runtime::AvVideoDecoder* decoder = nullptr;  // the stream's, for its work counter
  double length = 0;
  bool failed = false;

  // The picture drawn `shownWidth` wide, centred on the stage.
  explicit PlayingClip(int shownWidth = STAGE_W) {
    runtime::setTraceSink([](std::string_view) {});
    runtime::Network::setAssetFolder(PLOX_SOURCE_DIR "/tests/media");
    previous = runtime::NetStream::setDecoderFactory([this] {
      auto made = std::make_unique<runtime::AvVideoDecoder>();
      decoder = made.get();
      return made;
    });
    stage->setColor(0x10131c);
    const double scale = static_cast<double>(shownWidth) / CLIP_W;
    video->setScaleX(scale);
    video->setScaleY(scale);
    video->setX((STAGE_W - CLIP_W * scale) / 2);
    video->setY((STAGE_H - CLIP_H * scale) / 2);
    stage->addChild(video);
    stream->onStatus = [this](const std::string& code) {
      if (code != runtime::NetStream::PLAY_START) failed = true;
    };
    stream->onMetaData = [this](double l) { length = l; };
    stream->bufferTime = 9;
    video->attachNetStream(stream);
    stream->play("clip-720p.mp4");
    // The first picture, within a few seconds.
    for (int i = 0; i < 500 && !failed && !video->bitmapData(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      tick();
    }
    if (!video->bitmapData()) failed = true;
  }

  ~PlayingClip() {
    stream->close();
    runtime::NetStream::setDecoderFactory(std::move(previous));
    runtime::Network::reset();
    runtime::setTraceSink(nullptr);
  }

  // What the frame loop and the media view's player do for the video in a tick.
  void tick() {
    runtime::Network::poll();  // the clip's bytes come through the loader
    stream->poll();
    video->refresh();
  }

  // Changes with every picture swapped in (each a bitmap of its own, marked new when taken).
  std::uint64_t shown() const { return video->bitmapData() ? video->bitmapData()->revision() : 0; }
};

// The argument is the width the picture is drawn at: fitted to the stage's width (800), or at
// its own size (1280, cut by the stage's sides).
void BM_VideoTick720p(benchmark::State& state) {
  PlayingClip clip(static_cast<int>(state.range(0)));
  if (clip.failed) {
    state.SkipWithError("the 1280 x 720 clip does not play");
    return;
  }
  runtime::Renderer renderer;
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(16667);
  auto next = Clock::now();
  double swaps = 0, drawn = 0, ticks = 0, swapMs = 0, renderMs = 0;
  std::uint64_t shown = clip.shown();
  auto ms = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  for (auto _ : state) {
    state.PauseTiming();
    next += period;
    std::this_thread::sleep_until(next);
    state.ResumeTiming();
    const auto start = Clock::now();
    clip.tick();
    const auto swapped = Clock::now();
    benchmark::DoNotOptimize(renderer.renderStage(*clip.stage));
    const auto rendered = Clock::now();
    state.PauseTiming();
    swapMs += ms(start, swapped);
    renderMs += ms(swapped, rendered);
    ++ticks;
    if (renderer.frameChanged()) ++drawn;
    if (clip.shown() != shown) {
      ++swaps;
      shown = clip.shown();
    }
    state.ResumeTiming();
  }
  state.counters["pictures_per_tick"] = ticks > 0 ? swaps / ticks : 0;
  state.counters["drawn_per_tick"] = ticks > 0 ? drawn / ticks : 0;
  // The two parts of the tick, in milliseconds per tick: the swap (network step, poll and the
  // hand-over of the picture due, made by the worker at the size it is drawn at) and the render.
  state.counters["swap_ms"] = ticks > 0 ? swapMs / ticks : 0;
  state.counters["render_ms"] = ticks > 0 ? renderMs / ticks : 0;
}
// Ticks take real time, so their number is fixed rather than grown until the measured part adds
// up: 1.4 s of the 2 s clip, each repetition on a stream of its own.
BENCHMARK(BM_VideoTick720p)
    ->Arg(STAGE_W)
    ->Arg(CLIP_W)
    ->Iterations(84)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The worker's decode (and conversion to the stage's pixel format) of one 1280 x 720 frame:
// the stepped clock moves one frame of the clip on per iteration and the tick waits for it.
// The decoder's own counter gives the worker's time per picture beside the wall time.
void BM_DecodeFrame720p(benchmark::State& state) {
  auto clock = std::make_shared<runtime::ManualClock>(0);
  auto before = runtime::setProgramClock(clock);
  {
    PlayingClip clip;
    if (clip.failed || !clip.decoder) {
      state.SkipWithError("the 1280 x 720 clip does not play");
    } else {
      double pictures = 0, workMs = 0, decoded = 0;
      auto work = clip.decoder->stats();
      std::uint64_t shown = clip.shown();
      for (auto _ : state) {
        clock->advance(1000.0 / 30);
        clip.tick();
        if (clip.shown() != shown) {
          ++pictures;
          shown = clip.shown();
        }
        if (clip.length > 0 && clip.stream->time() >= clip.length - 0.5) {
          state.PauseTiming();
          // The counter is the current stream's: take it before the seek starts it over.
          const auto now = clip.decoder->stats();
          decoded += static_cast<double>(now.framesDecoded - work.framesDecoded);
          workMs += now.decodeMs - work.decodeMs;
          clip.stream->seek(0);
          work = clip.decoder->stats();
          state.ResumeTiming();
        }
      }
      const auto now = clip.decoder->stats();
      decoded += static_cast<double>(now.framesDecoded - work.framesDecoded);
      workMs += now.decodeMs - work.decodeMs;
      state.counters["pictures"] = benchmark::Counter(pictures, benchmark::Counter::kAvgIterations);
      state.counters["worker_ms_per_picture"] = decoded > 0 ? workMs / decoded : 0;
    }
  }
  runtime::setProgramClock(before);
}
BENCHMARK(BM_DecodeFrame720p)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
