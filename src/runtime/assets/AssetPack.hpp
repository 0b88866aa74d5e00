#pragma once
// The asset pack as read from its documents, before anything is built from it: symbols with
// frames and placed children, sounds and the root. Plain data; AssetLibrary builds display
// objects from it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

// Where a definition was written, for error messages.
struct AssetPos {
  std::string file;
  int line = 0;
};

struct AssetTransform {
  double x = 0, y = 0;
  double scaleX = 1, scaleY = 1;
  double rotation = 0;
  double alpha = 1;
  bool visible = true;
};

struct AssetShapeItem {
  enum class Kind { Rect, Circle, Ellipse, Line };
  Kind kind = Kind::Rect;
  // Rect/Ellipse: x, y, width, height; Circle: x, y, radius; Line: x1, y1, x2, y2.
  double x = 0, y = 0, width = 0, height = 0, radius = 0;
  double x2 = 0, y2 = 0;
  std::optional<std::uint32_t> fill;
  double fillAlpha = 1;
  std::optional<std::uint32_t> stroke;
  double strokeWidth = 1;
  double strokeAlpha = 1;
};

struct AssetText {
  double width = 100, height = 20;
  std::string font = "DejaVu Sans";
  double size = 12;
  std::uint32_t color = 0x000000;
  std::string align = "left";  // left, center, right
  bool bold = false, italic = false;
  bool multiline = false, wordWrap = false;
  bool html = false;
  bool selectable = false;
  std::string text;  // plain text, or HTML when `html`
};

struct AssetChild {
  enum class Kind { Place, Art, Bitmap, Text, Shape };
  Kind kind = Kind::Place;
  std::string name;
  bool autoNamed = false;  // generated name: never matched across frames
  AssetTransform transform;
  AssetPos pos;

  std::string symbol;     // Place
  std::string src;        // Art (file) and Bitmap
  std::string inlineSvg;  // Art written inline
  std::optional<double> artWidth, artHeight;
  bool smoothing = true;              // Bitmap
  AssetText text;                     // Text
  std::vector<AssetShapeItem> shape;  // Shape
};

struct AssetAction {
  enum class Kind { Stop, Play, GotoAndStop, GotoAndPlay };
  Kind kind = Kind::Stop;
  int frame = 0;      // target frame number, when given as a number
  std::string label;  // target label, when given as a label
  AssetPos pos;
};

// One keyframe: the same content held for `span` frames from `number` on.
struct AssetFrame {
  int number = 1;
  int span = 1;
  std::string label;
  std::vector<AssetChild> children;
  std::vector<AssetAction> actions;
  AssetPos pos;
};

struct AssetSymbol {
  std::string name;       // library (linkage) name
  std::string className;  // optional class built on each instance
  std::vector<AssetFrame> frames;
  int frameCount = 0;  // frames in all, spans included
  AssetPos pos;

  // The keyframe shown at frame number n (1-based), or nullptr when out of range.
  const AssetFrame* frameAt(int n) const;
  // The frame number of a label, or 0.
  int labelFrame(const std::string& label) const;
};

struct AssetSound {
  std::string name;
  std::string src;
  AssetPos pos;
};

struct AssetRoot {
  double width = 0, height = 0;
  double frameRate = 60;
  std::uint32_t background = 0xffffff;
  AssetSymbol symbol;  // one frame; named "root"
};

struct AssetPack {
  std::map<std::string, AssetSymbol> symbols;
  std::map<std::string, AssetSound> sounds;
  std::vector<std::string> documents;  // every document read, in order
  std::optional<AssetRoot> root;

  const AssetSymbol* symbol(const std::string& name) const;
  const AssetSound* sound(const std::string& name) const;
};

}  // namespace runtime
