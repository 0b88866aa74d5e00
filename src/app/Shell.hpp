#pragma once
// The program shell around the runtime: it reads the asset pack, makes the stage and what it
// shows, and runs the frame loop, in a window (Presenter, SdlInput) or headless on a stepped
// clock; videos play through the FFmpeg decoder, which the shell installs for its run. What the
// stage shows is made by a root factory, so the framework can plug its document class in; by
// default the pack's root is shown, and without a pack the stage stays empty.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.hpp"
#include "app/InputScript.hpp"
#include "app/Presenter.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/video/NetStream.hpp"

namespace app {

class Shell {
 public:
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

  // The root shown when no factory is set: the pack's root, or none without a pack.
  static runtime::DisplayObjectPtr defaultRoot(runtime::Stage& stage,
                                               const runtime::AssetLibraryPtr& library);

 private:
  bool setUp();  // pack, stage, root, input script; false after reporting an error
  int runWindow();

  Options options_;
  RootFactory factory_;
  runtime::AssetLibraryPtr library_;
  std::shared_ptr<runtime::Stage> stage_;
  runtime::DisplayObjectPtr root_;
  std::vector<InputEvent> input_;
  std::unique_ptr<Presenter> presenter_;  // a window run only
  int authoredWidth_ = Presenter::DEFAULT_WIDTH, authoredHeight_ = Presenter::DEFAULT_HEIGHT;
  bool quit_ = false;
  int exitCode_ = 0;
  std::shared_ptr<runtime::Clock> previousClock_;
  bool clockInstalled_ = false;
  runtime::NetStream::Factory previousDecoder_;
  bool decoderInstalled_ = false;
};

}  // namespace app
