#pragma once
// The line-based "key=value" text format of config.ini: a reader over the file's bytes
// and a writer that builds the text. Section and key names compare without regard to
// (ASCII) case; values are taken as they stand, with no trimming and no quoting.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nibora {

// Reads a decimal number the way C's atoi does: optional white space and sign, then
// digits up to the first other character; nothing gives 0. Values beyond 32 bits are
// clamped to the int32 range.
int32_t ParseIniDecimal(std::string_view text);
// Up to 8 hexadecimal digits from the start, stopping at the first other character.
uint32_t ParseIniHex(std::string_view text);

class IniReader {
public:
    // Takes a copy of the text (8-bit; a UTF-8 byte-order mark at the start is skipped).
    // Lines end at CR, LF or CR LF. A NUL byte ends the line's text.
    void Open(std::span<const uint8_t> bytes);
    void Open(std::string_view text);

    // Selects the first line "[" name "]..." (case-insensitive); -1 when there is none,
    // and then every lookup gives its default.
    void SelectSection(std::string_view name);
    bool HasSection() const { return section_ >= 0; }

    // The raw value of key in the selected section: from the line after the section
    // header up to the next line beginning with "[", the first line that starts with key
    // followed by "=". False when there is none.
    bool Find(std::string_view key, std::string_view& value) const;

    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    uint32_t GetHex(std::string_view key, uint32_t defaultValue) const;
    uint32_t GetHexByIndex(int index, uint32_t defaultValue) const;
    // The value cut to at most maxBytes bytes (0: no limit), never inside a UTF-8 sequence.
    std::string GetText(std::string_view key, std::string_view defaultValue, size_t maxBytes = 0) const;
    // Splits the value at ","; each piece read as decimal into out[i]. Stops at the first
    // empty piece or after out.size() pieces; the items not read keep their values.
    // Returns the number of items read.
    size_t GetList(std::string_view key, std::span<int32_t> out) const;

private:
    std::string_view LineAt(size_t i) const { return std::string_view(text_).substr(lines_[i].first, lines_[i].second); }

    std::string text_;
    std::vector<std::pair<size_t, size_t>> lines_;  // start and length of each line
    int section_ = -1;
};

// Builds the text of an ini file; lines end in CR LF.
class IniWriter {
public:
    void Section(std::string_view name);
    void Int(std::string_view key, int32_t value);
    void Hex(std::string_view key, uint32_t value);
    // A value holding a line break cannot be stored: it is written empty rather than
    // letting its second line become a line of the file.
    void Text(std::string_view key, std::string_view value);
    // The values, each followed by "," (also the last); without endComma the last has none.
    void List(std::string_view key, std::span<const int32_t> values, bool endComma = true);

    const std::string& Str() const { return out_; }

private:
    void Line(std::string_view key, std::string_view value);
    std::string out_;
};

}  // namespace nibora
