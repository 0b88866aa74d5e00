#pragma once
// A box of text: plain or a small HTML subset (b, i, u, font color/size/face, p align, br,
// a href), laid out with Pango and drawn 2 pixels in from the box's edges. Clicking a
// link calls the link handler (the shell opens the browser there). Setting width or height
// changes the box, not the scale. Input editing and selection are not offered.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/HtmlText.hpp"
#include "runtime/display/TextFormat.hpp"

namespace runtime {

enum class TextFieldAutoSize { NONE, LEFT, CENTER, RIGHT };

class TextField : public DisplayObject {
 public:
  using LinkHandler = std::function<void(const std::string& url, const std::string& target)>;
  static constexpr double GUTTER = 2;

  TextField();
  ~TextField() override;

  bool isInteractive() const override { return true; }

  // Plain text: no markup is read. Newlines ("\n" or "\r") break lines.
  std::string text() const;
  void setText(const std::string& text);
  // Markup is read leniently: unknown tags are skipped, unclosed ones end with the text,
  // stray "<" and "&" show as themselves.
  std::string htmlText() const { return html_; }
  void setHtmlText(const std::string& html);
  // Appends plain text in the default format.
  void appendText(const std::string& text);

  const TextFormat& defaultTextFormat() const { return defaultFormat_; }
  // Applies to text set afterwards.
  void setDefaultTextFormat(const TextFormat& fmt);
  // Applies the set members of fmt to all of the current text.
  void setTextFormat(const TextFormat& fmt);
  std::uint32_t textColor() const;
  void setTextColor(std::uint32_t rgb);

  TextFieldAutoSize autoSize() const { return autoSize_; }
  void setAutoSize(TextFieldAutoSize mode);
  // "none", "left", "center", "right"; unknown names mean "none".
  void setAutoSize(const std::string& mode);
  bool multiline() const { return multiline_; }
  void setMultiline(bool on);
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool on);
  bool selectable() const { return selectable_; }
  void setSelectable(bool on) { selectable_ = on; }
  bool embedFonts() const { return embedFonts_; }
  void setEmbedFonts(bool on) { embedFonts_ = on; }  // fonts always come from the system
  const std::string& type() const { return type_; }  // "dynamic" or "input"
  void setType(std::string type) { type_ = std::move(type); }
  bool background() const { return background_; }
  void setBackground(bool on);
  std::uint32_t backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::uint32_t rgb);
  bool border() const { return border_; }
  void setBorder(bool on);
  std::uint32_t borderColor() const { return borderColor_; }
  void setBorderColor(std::uint32_t rgb);

  // The box (before scaling).
  double boxWidth() const { return boxWidth_; }
  double boxHeight() const { return boxHeight_; }
  void setWidth(double w) override;
  void setHeight(double h) override;

  // Size of the laid-out text (without the gutter).
  double textWidth() const;
  double textHeight() const;
  int numLines() const;
  int length() const;

  // The link under a local point ("" when none).
  std::string linkAt(double localX, double localY) const;

  // Called with a clicked link's address and target; empty: links do nothing.
  static void setLinkHandler(LinkHandler handler);
  static const LinkHandler& linkHandler();

  bool dispatchEvent(Event& e) override;

  Rectangle contentBounds(bool withStrokes) const override;
  bool hitTestContent(double localX, double localY) const override;
  void paintContent(PaintContext& ctx) const override;

 private:
  struct Layout;
  void changed();
  void setContent(StyledText content);
  const Layout& layout() const;
  void applyAutoSize();
  TextFormat fullDefault() const;

  StyledText content_;
  std::string html_;
  TextFormat defaultFormat_;
  TextFieldAutoSize autoSize_ = TextFieldAutoSize::NONE;
  bool multiline_ = false;
  bool wordWrap_ = false;
  bool selectable_ = false;
  bool embedFonts_ = false;
  std::string type_ = "dynamic";
  bool background_ = false;
  std::uint32_t backgroundColor_ = 0xFFFFFF;
  bool border_ = false;
  std::uint32_t borderColor_ = 0x000000;
  double boxWidth_ = 100, boxHeight_ = 100;
  mutable std::shared_ptr<Layout> layout_;
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace runtime
