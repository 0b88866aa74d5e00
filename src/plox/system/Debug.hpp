#pragma once
// Developer output: values written to the debug trace under an optional caption banner, the
// same text optionally kept in one field over the display, and a column of labels reading
// "caption : value".
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Value.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/TextField.hpp"

namespace plox {

class Debug {
 public:
  // The caption banner's rule: 38 dashes and a space.
  static const std::string RULE;

  // The label column (drawn from a cached bitmap); on the stage after show().
  static inline std::shared_ptr<runtime::Sprite> sprite;
  // Parallel: the labels' captions, values and text fields, in the order they were added.
  static inline std::vector<std::string> captions;
  static inline std::vector<runtime::Value> values;
  static inline std::vector<runtime::TextFieldPtr> labels;

  // Writes the dump of the value (StringUtil::toString) and two line breaks, after a three-line
  // banner when the caption as text is not empty, to the trace, and returns it. The on-screen
  // field leaves the display; with `show` the text is appended to it and it goes back on top of
  // the root's children, holding everything shown so far.
  static std::string print(const runtime::Value& value, const runtime::Value& caption = "",
                           bool show = false);
  // A label "caption : value" under the ones before it; returns its index.
  static std::size_t addValue(const std::string& caption, const runtime::Value& value = "");
  // The first label of the caption reads the value (a new label when there is none).
  static void setValue(const std::string& caption, const runtime::Value& value);
  // The label column on top of the stage's children.
  static void show();

  // The on-screen field (made at its first use).
  static const runtime::TextFieldPtr& field();

  // Field, labels and column forgotten and off the display (tests, restarts).
  static void reset();

 private:
  static void writeLabel(std::size_t index);
  static runtime::Sprite& column();
  static inline runtime::TextFieldPtr field_;
};

}  // namespace plox
