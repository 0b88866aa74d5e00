#pragma once
// Name/value pairs in the URL-encoded form used by query strings and form bodies
// ("a=1&b=two%20words"). Pairs keep their order; a name may occur more than once.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime {

class URLVariables {
 public:
  using Pair = std::pair<std::string, std::string>;

  URLVariables() = default;
  // Decodes `text`; a malformed text gives no variables (use decode() to learn whether it was).
  explicit URLVariables(std::string_view text);

  // Adds the pairs of `text` ("+" is a blank, %XX a byte). Returns false, and adds nothing,
  // when the text has a "%" that is not followed by two hexadecimal digits.
  bool decode(std::string_view text);
  // The pairs joined by "&", names and values percent-encoded (everything but A-Z a-z 0-9 - _ . ~).
  std::string encode() const;

  // The first value of `name`, if any.
  std::optional<std::string> get(std::string_view name) const;
  std::vector<std::string> getAll(std::string_view name) const;
  bool has(std::string_view name) const;
  // Replaces every pair of `name` by one pair, in the place of the first.
  void set(std::string_view name, std::string_view value);
  // Adds one more pair, even when the name is already there.
  void append(std::string_view name, std::string_view value);
  bool remove(std::string_view name);

  const std::vector<Pair>& pairs() const { return pairs_; }
  std::size_t size() const { return pairs_.size(); }
  bool empty() const { return pairs_.empty(); }
  void clear() { pairs_.clear(); }

  friend bool operator==(const URLVariables&, const URLVariables&) = default;

  // Percent-encoding of one component, and its inverse (nullopt for a malformed escape).
  static std::string escape(std::string_view text);
  [[nodiscard]] static std::optional<std::string> unescape(std::string_view text,
                                                           bool plusIsBlank = true);

 private:
  std::vector<Pair> pairs_;
};

}  // namespace runtime
