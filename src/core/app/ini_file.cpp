/*
 * Reads and writes ini text held in memory. Open copies the text and records where each line lies,
 * SelectSection picks a header line, and the Get functions search from there to the next header,
 * so a section must be selected before values are read. A missing section or key yields the
 * caller's default, or a count of 0 for lists. The writer appends lines in call order, so Section
 * has to come before the keys that belong to it.
 */
#include "app/ini_file.h"

#include <cstdio>
#include <limits>

namespace nibora {

namespace {

// Changes ASCII letters only, so the bytes of UTF-8 names stay as they are and the locale has no
// influence.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
    }
    return true;
}

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the longest prefix of text not longer than maxBytes that does not end inside
// a UTF-8 sequence.
size_t Utf8Cut(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    // text[n] is the first byte left out, and it exists because text is longer than maxBytes. For
    // "a" plus a two-byte character and a limit of 2, text[2] is a continuation byte, so n drops
    // to 1 and the whole character goes.
    size_t n = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

}  // namespace

// Reads leading blanks, one sign and digits, and ignores the rest: "12px" gives 12, and text
// without a number gives 0.
int32_t ParseIniDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap lies beyond both int32_t limits, so the clamps still catch it, and ten times the
        // cap still fits in 64 bits.
        if (value > int64_t{1} << 32) value = int64_t{1} << 32;  // saturate; clamped below
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Takes no blanks, sign or prefix: "0x1F" stops at the x and gives 0. After eight digits the value
// is full, so "123456789" gives 0x12345678.
uint32_t ParseIniHex(std::string_view text) {
    uint32_t value = 0;
    for (size_t i = 0; i < text.size() && i < 8; ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) break;
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    return value;
}

void IniReader::Open(std::span<const uint8_t> bytes) {
    Open(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void IniReader::Open(std::string_view text) {
    // A byte order mark left in place would keep a header on the first line from starting with
    // "[".
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    text_.assign(text);
    lines_.clear();
    section_ = -1;
    size_t start = 0;
    // The end of the text counts as a line end, so a last line without a break is kept.
    for (size_t i = 0;; ++i) {
        if (i == text_.size() || text_[i] == '\r' || text_[i] == '\n') {
            std::string_view line = std::string_view(text_).substr(start, i - start);
            const size_t nul = line.find('\0');
            lines_.emplace_back(start, nul == std::string_view::npos ? line.size() : nul);
            if (i == text_.size()) break;
            // Takes CR LF as one break; a lone CR or LF also ends a line.
            if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
}

// The first matching header wins, in any ASCII case. For "grid", line[5] must be the closing
// bracket, so "[grid2]" does not match; text after the bracket is ignored.
void IniReader::SelectSection(std::string_view name) {
    section_ = -1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view line = LineAt(i);
        if (line.size() < name.size() + 2 || line[0] != '[') continue;
        if (StartsWithNoCase(line.substr(1), name) && line[name.size() + 1] == ']') {
            section_ = static_cast<int>(i);
            return;
        }
    }
}

// The first matching key wins. Blanks are not trimmed, so "Key =1" is not found as "Key", and a
// value keeps its leading blanks.
bool IniReader::Find(std::string_view key, std::string_view& value) const {
    if (section_ < 0) return false;
    for (size_t i = static_cast<size_t>(section_) + 1; i < lines_.size(); ++i) {
        const std::string_view line = LineAt(i);
        if (!line.empty() && line[0] == '[') break;
        if (line.size() < key.size() + 1 || !StartsWithNoCase(line, key) || line[key.size()] != '=') continue;
        value = line.substr(key.size() + 1);
        return true;
    }
    return false;
}

int32_t IniReader::GetInt(std::string_view key, int32_t defaultValue) const {
    std::string_view value;
    return Find(key, value) ? ParseIniDecimal(value) : defaultValue;
}

uint32_t IniReader::GetHex(std::string_view key, uint32_t defaultValue) const {
    std::string_view value;
    return Find(key, value) ? ParseIniHex(value) : defaultValue;
}

uint32_t IniReader::GetHexByIndex(int index, uint32_t defaultValue) const {
    return GetHex(std::to_string(index), defaultValue);
}

std::string IniReader::GetText(std::string_view key, std::string_view defaultValue, size_t maxBytes) const {
    std::string_view value;
    if (!Find(key, value)) value = defaultValue;
    // The default is cut as well; a maxBytes of 0 means no limit.
    if (maxBytes > 0) value = value.substr(0, Utf8Cut(value, maxBytes));
    return std::string(value);
}

// Stops at the first empty piece, so "1,2,,4" yields two numbers and the closing comma
// IniWriter::List can write adds none. Elements of out past the returned count keep their old
// values.
size_t IniReader::GetList(std::string_view key, std::span<int32_t> out) const {
    std::string_view value;
    if (!Find(key, value)) return 0;
    size_t count = 0;
    while (count < out.size()) {
        const size_t comma = value.find(',');
        const std::string_view piece = value.substr(0, comma);
        if (piece.empty()) break;
        out[count++] = ParseIniDecimal(piece);
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return count;
}

void IniWriter::Line(std::string_view key, std::string_view value) {
    out_.append(key);
    out_.push_back('=');
    out_.append(value);
    out_.append("\r\n");
}

void IniWriter::Section(std::string_view name) {
    out_.push_back('[');
    out_.append(name);
    out_.append("]\r\n");
}

void IniWriter::Int(std::string_view key, int32_t value) { Line(key, std::to_string(value)); }

void IniWriter::Hex(std::string_view key, uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(value));
    Line(key, buf);
}

void IniWriter::Text(std::string_view key, std::string_view value) {
    // A line break would start a new line in the file and a NUL would cut the value on reading, so
    // such a text is stored as empty. The explicit length 3 is needed to include the NUL in the
    // search set.
    const bool breaks = value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    Line(key, breaks ? std::string_view() : value);
}

void IniWriter::List(std::string_view key, std::span<const int32_t> values, bool endComma) {
    std::string text;
    for (int32_t v : values) {
        text += std::to_string(v);
        text.push_back(',');
    }
    // An empty list has no comma to remove and is written as "key=" in both modes.
    if (!endComma && !text.empty()) text.pop_back();
    Line(key, text);
}

}  // namespace nibora
