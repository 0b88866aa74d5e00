#pragma once
// Static text operations: instance-name tests, file extensions, number and clock formats, the
// indented dump of values and the link markup of displayed texts. Texts are UTF-8 at the
// interface; positions and lengths count UTF-16 code units, so "ñ" is one unit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Value.hpp"

namespace plox {

class StringUtil {
 public:
  // A found web address or link range: positions in UTF-16 units.
  struct Match {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t lenght = 0;  // end − start
    std::string text;
  };

  // --- UTF-8 / UTF-16 helpers (invalid UTF-8 bytes read as U+FFFD) ---
  static std::u16string toUtf16(std::string_view text);
  static std::string fromUtf16(std::u16string_view text);
  // Unicode simple lower-case mapping, one unit for one unit.
  static std::u16string toLowerCase16(std::u16string_view text);
  static std::string toLowerCase(std::string_view text);
  // Comparison in UTF-16 code-unit order: negative, 0 or positive.
  static int compareCodeUnits(std::string_view a, std::string_view b);
  // Length in UTF-16 units.
  static std::size_t length(std::string_view text);

  // --- name tests ---
  static std::string getPrefix(std::string_view text, std::string_view separator = "_");
  // True when the lower-cased name holds one of the comma-separated keys, each taken exactly as
  // written (an empty key matches every name); false without keys.
  static bool containsKeys(std::string_view name,
                           std::optional<std::string_view> keys = std::nullopt);
  // The same test for a name that is already lower-cased (so callers testing several key lists
  // lower-case the name once).
  static bool keysMatch(std::string_view lowerName, std::optional<std::string_view> keys);
  static bool contains(std::string_view text, std::string_view part);
  static std::string getFileExtension(std::string_view path);

  // --- formats ---
  // Without a format (or with an empty one): the number itself. With one: the number cut toward
  // zero to two decimals, then "time", "score" (also any other format) or "money".
  static runtime::Value formatText(double number) { return runtime::Value(number); }
  static std::string formatText(double number, std::string_view format);
  static std::string commas(double number, int groupSize = 3);
  static std::string fillZero(const runtime::Value& value, int width = 1);
  static std::string seconds2Minutes(double seconds, bool forceMinutes = false);
  static std::string toString(const runtime::Value& value, int depth = 0);
  static std::string toStringer(const runtime::Value& value, int depth = 0) {
    return toString(value, depth);
  }

  // --- link markup ---
  static std::string formatURLs(std::string_view text);
  static std::vector<std::int64_t> indexesOf(std::string_view text, std::string_view part);
  static std::vector<std::int64_t> indexesOfChars(std::string_view text,
                                                  const std::vector<std::string>& parts);
  static Match getEndFromIndex(std::string_view text, std::int64_t position);
  static std::vector<Match> getIndexAndEnds(std::string_view text,
                                            const std::vector<std::string>& parts);
  static std::vector<Match> getIndexesFromTo(std::string_view text,
                                             std::string_view opening = "<a href=",
                                             std::string_view closing = "</a>");

  // --- further operations ---
  static std::string split(std::string_view text, std::string_view separator);
  static std::string displaySign(std::int32_t number, std::string_view unit = "");
  static std::string trim(std::string_view text);
  static std::string lTrim(std::string_view text);
  static std::string rTrim(std::string_view text);
  static std::string string(std::string_view text, int count);
  static std::string lFill(std::string_view text, std::string_view fill, std::size_t length);
  static std::string rFill(std::string_view text, std::string_view fill, std::size_t length);
  static bool validateEmail(std::string_view text);
  static bool beginsWith(std::string_view text, std::string_view part);
  static bool endsWith(std::string_view text, std::string_view part);
  static std::string replaceStr(std::string_view text, std::string_view search,
                                std::string_view replacement);
  static std::string strReplace(std::string_view search, std::string_view replacement,
                                std::string_view text);
  static std::string excludeChars(std::string_view text,
                                  std::string_view characters = ":,<>-'{}[]/*-+!;8!@#$%.^&*()");
  static std::vector<std::string> extractKeywords(std::string_view text, std::size_t minimum = 2);
  // URL variables name0=…&name1=… into records, one per index while the first field is set.
  static runtime::Value decode(std::string_view variables, std::string_view fields);
  static std::optional<std::string> validate(const std::optional<std::string>& text);
  static std::string toDollars(double number, std::string_view sign = "$",
                               std::int32_t divisor = 1);
  static std::string getTimeString(std::int32_t milliseconds, std::string_view separator = ".");
  static std::string getFormatTime(std::int32_t milliseconds, bool fraction = true);
};

}  // namespace plox
