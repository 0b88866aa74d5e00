/*
 * Overlays one text format on another and turns alignment names into enum values.
 */
#include "runtime/display/TextFormat.hpp"

#include <algorithm>
#include <cctype>

namespace runtime {

// Each test asks whether the optional is set, not what it holds, so a bold of false or a size of 0
// in `over` still replaces ours.
void TextFormat::merge(const TextFormat& over) {
  if (over.font) font = over.font;
  if (over.size) size = over.size;
  if (over.color) color = over.color;
  if (over.bold) bold = over.bold;
  if (over.italic) italic = over.italic;
  if (over.underline) underline = over.underline;
  if (over.align) align = over.align;
  if (over.leading) leading = over.leading;
  if (over.letterSpacing) letterSpacing = over.letterSpacing;
  if (over.url) url = over.url;
  if (over.target) target = over.target;
}

std::optional<TextFormatAlign> textFormatAlignFromName(const std::string& name) {
  std::string l = name;
  // The unsigned char parameter keeps tolower defined for bytes above 127.
  std::transform(l.begin(), l.end(), l.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (l == "left") return TextFormatAlign::LEFT;
  if (l == "center" || l == "centre") return TextFormatAlign::CENTER;
  if (l == "right") return TextFormatAlign::RIGHT;
  if (l == "justify") return TextFormatAlign::JUSTIFY;
  return std::nullopt;
}

}  // namespace runtime
