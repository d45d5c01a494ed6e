#pragma once
// Text in the legacy 8-bit code page that older files use for names (CP932 unless the
// user chose another), converted with iconv.
#include <string>
#include <string_view>

namespace nibora {

inline constexpr const char* kDefaultCodePage = "CP932";

// Converts legacy bytes to UTF-16. Bytes that do not form a character of the code page
// become U+FFFD. False only when the code page is unknown (out is then empty).
bool LegacyToUtf16(std::string_view bytes, const char* codePage, std::u16string& out);
// Converts UTF-16 to the legacy code page; characters it lacks become '?'. False only
// when the code page is unknown.
bool Utf16ToLegacy(std::u16string_view text, const char* codePage, std::string& out);
// The same, cut to at most maxBytes at a character boundary (a name field of fixed
// size never ends in half a double-byte character).
bool Utf16ToLegacyCut(std::u16string_view text, const char* codePage, size_t maxBytes, std::string& out);

}  // namespace nibora
