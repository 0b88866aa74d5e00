#pragma once
// UTF-8 checks for outside text.
//
// Outside text (a file's bytes, a command-line word, a name from a document) quoted in messages
// and trace lines: cut to a short excerpt, with control characters and bytes that are not UTF-8
// written as \xNN, so a binary file or a megabyte-long word cannot flood or garble a message.
#include <cstddef>
#include <string>
#include <string_view>

namespace runtime {

// At most `maxChars` characters of `text`, then "..." when there was more. Quotes and
// backslashes are escaped, so the excerpt reads unambiguously inside double quotes.
std::string excerpt(std::string_view text, std::size_t maxChars = 40);
// The excerpt in double quotes.
std::string quote(std::string_view text, std::size_t maxChars = 40);

// Where to cut `text` to keep at most `maxBytes` of it: that many bytes (or all of it), moved back
// to the start of the character it would split.
std::size_t cutPoint(std::string_view text, std::size_t maxBytes);

// "UTF-16", "UTF-32" or "UTF-16 or UTF-32" when `bytes` start with that encoding's byte-order
// mark or NUL pattern, else an empty text.
std::string_view wideEncodingOf(std::string_view bytes);

// Why `bytes` are not UTF-8 text, or an empty text when they are. A byte-order mark or the NUL
// bytes of UTF-16 and UTF-32 are named as that encoding; any other fault by its byte offset,
// which `offset` receives.
std::string utf8Problem(std::string_view bytes, std::size_t* offset = nullptr);

}  // namespace runtime
