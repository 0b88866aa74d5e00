#pragma once
// The program shell around the runtime: the stage, the window (or none when headless), input from
// SDL or from a script, the main loop and screenshots. What the stage shows is made by a root
// factory, so the framework can plug its document class in; by default the pack's root (or a
// small built-in scene when there is no pack) is shown.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.hpp"
#include "app/InputScript.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/render/Renderer.hpp"

namespace app {

class Shell {
 public:
  // Update ticks a second: the clock of --ticks, input scripts and screenshots.
  static constexpr double TICK_RATE = 60;
  // Frames a late window catches up at most before it skips ahead.
  static constexpr int MAX_CATCH_UP = 4;
  // Default stage when the pack gives none.
  static constexpr int DEFAULT_WIDTH = 480, DEFAULT_HEIGHT = 800;

  // Builds what the stage shows; the shell adds it to the stage. The library is null when the
  // program runs without an asset pack.
  using RootFactory = std::function<runtime::DisplayObjectPtr(
      runtime::Stage& stage, const runtime::AssetLibraryPtr& library)>;

  explicit Shell(Options options);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  void setRootFactory(RootFactory factory) { factory_ = std::move(factory); }
  // Runs to the end; returns the exit status (0 done, 1 error, 2 no display).
  int run();

  runtime::Stage* stage() const { return stage_.get(); }
  const runtime::AssetLibraryPtr& library() const { return library_; }

  // The root shown when no factory is set: the pack's root, else the built-in scene.
  static runtime::DisplayObjectPtr defaultRoot(runtime::Stage& stage,
                                               const runtime::AssetLibraryPtr& library);
  static runtime::DisplayObjectPtr builtInScene(runtime::Stage& stage);

  // Where a stage of stageW x stageH shows in an output of outW x outH pixels, kept in
  // proportion and centred between bars.
  static SDL_Rect showAllView(int outW, int outH, int stageW, int stageH);
  // The view for a scaled mode: "showAll" (default), "exactFit" (stretched), "noBorder" (filled,
  // the overflow cut off).
  static SDL_Rect scaledView(const std::string& mode, int outW, int outH, int stageW, int stageH);
  // A point of the output (pixels) in stage coordinates.
  static void viewToStage(const SDL_Rect& view, double px, double py, int stageW, int stageH,
                          double& sx, double& sy);

 private:
  bool setUp();  // pack, stage, root, input script; false after reporting an error
  int runHeadless(runtime::ManualClock& clock);
  int runWindow();
  // One 60 Hz tick at the clock's current time: scripted input, timers, the stage frame when due.
  // Returns false when a screenshot failed.
  bool step(long tick, double nowMs, bool mustRender);
  void deliver(const InputEvent& e);
  bool frameDue(double nowMs) const;
  void renderFrame();
  bool writeScreenshots(long tick);
  // Window helpers.
  bool openWindow();
  void closeWindow();
  void handleEvent(const SDL_Event& e);
  void present();
  void applyDisplayState();
  void updateCursor();
  void toStage(int wx, int wy, double& sx, double& sy) const;
  void layout();

  Options options_;
  RootFactory factory_;
  runtime::AssetLibraryPtr library_;
  std::shared_ptr<runtime::Stage> stage_;
  runtime::DisplayObjectPtr root_;
  runtime::Renderer renderer_;
  std::vector<InputEvent> input_;
  std::size_t nextInput_ = 0;
  long framesDone_ = 0;
  double nextFrameMs_ = 0;
  bool quit_ = false;
  int exitCode_ = 0;
  std::shared_ptr<runtime::Clock> previousClock_;
  bool clockInstalled_ = false;

  // Window state.
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  bool textureStale_ = true;   // the surface holds pixels the texture has not had yet
  SDL_Rect view_{0, 0, 0, 0};  // where the stage shows in the window's drawable (letter-boxed)
  int authoredWidth_ = DEFAULT_WIDTH, authoredHeight_ = DEFAULT_HEIGHT;  // the pack's stage size
  std::string laidOutMode_;  // the scale mode the last layout was made for
  bool sdlVideo_ = false;
  bool windowFullScreen_ = false;
  SDL_Cursor* handCursor_ = nullptr;
  SDL_Cursor* arrowCursor_ = nullptr;
  bool showingHand_ = false;
};

}  // namespace app
