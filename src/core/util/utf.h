#pragma once
// UTF-16 (names in documents, language files) to UTF-8 (texts, the command line).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nibora {

// The code point that starts at text[i]; i moves past it (two units for a surrogate
// pair). A surrogate without its partner reads as U+FFFD. i must be inside text.
uint32_t NextCodePoint(std::u16string_view text, size_t& i);
// Appends a code point (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, uint32_t codePoint);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace nibora
