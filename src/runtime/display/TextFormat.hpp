#pragma once
// Character and paragraph format of text fields. Unset members leave the current value alone
// when a format is applied.
#include <cstdint>
#include <optional>
#include <string>

namespace runtime {

enum class TextFormatAlign { LEFT, CENTER, RIGHT, JUSTIFY };

struct TextFormat {
  std::optional<std::string> font;     // family name; unknown families fall back to the sans font
  std::optional<double> size;          // pixels
  std::optional<std::uint32_t> color;  // 0xRRGGBB
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<TextFormatAlign> align;
  std::optional<double> leading;        // extra pixels between lines
  std::optional<double> letterSpacing;  // extra pixels between characters
  std::optional<std::string> url;
  std::optional<std::string> target;

  // Members set in `over` replace ours.
  void merge(const TextFormat& over);
  bool operator==(const TextFormat&) const = default;
};

// "left", "center", "right", "justify"; unknown names give nothing.
std::optional<TextFormatAlign> textFormatAlignFromName(const std::string& name);

}  // namespace runtime
