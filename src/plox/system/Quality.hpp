#pragma once
// Render-quality presets of the stage: the high quality for rendering, the low one for play.
namespace plox {

class Quality {
 public:
  static constexpr const char* RENDER = "HIGH";
  static constexpr const char* GAME = "LOW";

  // Each sets the stage's (Plox::stage) render quality; nothing without a stage.
  static void high();
  static void render();
  static void medium();
  static void low();
  static void game();
};

}  // namespace plox
