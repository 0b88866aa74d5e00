#pragma once
// The program's window: it shows the rendered stage in the stage's proportions (letter-boxed for
// "showAll", stretched for "exactFit", filled and cut for "noBorder", at the window's own size for
// "noScale"), follows the stage's full-screen state and cursor, and maps window points to stage
// points for the input mapper. Screenshots are written here too, with or without a window: every
// read of the renderer's pixels is in this class.
#include <SDL.h>

#include <filesystem>
#include <string>

#include "runtime/display/Stage.hpp"
#include "runtime/render/Renderer.hpp"

namespace app {

class Presenter {
 public:
  // The window's size before the stage is known, and the stage's when the pack gives none.
  static constexpr int DEFAULT_WIDTH = 480, DEFAULT_HEIGHT = 800;

  Presenter() = default;
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Opens the (hidden) window; without a display, writes why and how to run without one and
  // returns false.
  bool open();
  // Sizes the window to the stage's proportions (authored size w x h) and shows it; resized()
  // then lays it out.
  void show(runtime::Stage& stage, int authoredWidth, int authoredHeight);
  bool isOpen() const { return window_ != nullptr; }

  // The window's size or full-screen state changed (by the window manager, say).
  void resized();
  // The stage asked for (or left) full screen.
  void applyDisplayState();
  void keepAwake(bool on);

  // The picture changed since the last present (a screenshot may render between presents).
  void pictureChanged() { textureStale_ = true; }
  // Copies the renderer's frame 1:1 into the view (stretched only while the renderer has not yet
  // drawn at a new view's size).
  void present(const runtime::Renderer& renderer);
  // The scale the view shows the stage at: its drawable pixels per stage unit (1 without one).
  runtime::OutputScale outputScale() const;
  // After each turn: the stage's cursor, and a layout when its scale mode changed.
  void follow();

  // A window point (SDL's window coordinates) in stage coordinates.
  void toStage(int wx, int wy, double& sx, double& sy) const;
  // How many stage units one window point spans across (1 without a window).
  double stageUnitsPerWindowPoint() const;

  // Writes what the renderer drew last as PNG; false with the reason in `error`.
  static bool writePng(const runtime::Renderer& renderer, const std::filesystem::path& file,
                       std::string& error);

  // The window's first size for a stage on a screen whose usable area is usableW x usableH: the
  // stage's proportions, at most 90% of the area, never larger than the stage.
  static SDL_Rect initialWindowSize(int usableW, int usableH, double stageW, double stageH);
  // Where a stage of stageW x stageH shows in an output of outW x outH pixels, kept in
  // proportion and centred between bars.
  static SDL_Rect showAllView(int outW, int outH, int stageW, int stageH);
  // The view for a scaled mode: "showAll" (default), "exactFit" (stretched), "noBorder" (filled,
  // the overflow cut off).
  static SDL_Rect scaledView(const std::string& mode, int outW, int outH, int stageW, int stageH);
  // The scale a view shows a stage of stageW x stageH at: the renderer's frame at this scale has
  // the view's size, so the view takes it 1:1.
  static runtime::OutputScale viewScale(const SDL_Rect& view, int stageW, int stageH);
  // A point of the output (pixels) in stage coordinates.
  static void viewToStage(const SDL_Rect& view, double px, double py, int stageW, int stageH,
                          double& sx, double& sy);

 private:
  void close();
  void layout();

  runtime::Stage* stage_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  bool textureStale_ = true;   // the renderer holds pixels the texture has not had yet
  SDL_Rect view_{0, 0, 0, 0};  // where the stage shows in the window's drawable
  int authoredWidth_ = DEFAULT_WIDTH, authoredHeight_ = DEFAULT_HEIGHT;
  std::string laidOutMode_;  // the scale mode the last layout was made for
  bool sdlVideo_ = false;
  bool windowFullScreen_ = false;
  SDL_Cursor* handCursor_ = nullptr;
  SDL_Cursor* arrowCursor_ = nullptr;
  bool showingHand_ = false;
};

}  // namespace app
