/*
 * Turns a brush into one line of semicolon-separated text and back. Fields are recognised by
 * position alone: 0 is the name, 1 and 2 the file names, 3 to 13 the words and 14 to 20 the bytes.
 * Encoder and decoder must therefore keep their field lists in the same order. Decoding starts
 * from a default record and overwrites what the text supplies.
 */
#include "draw/brush_text.h"

#include <cstdio>
#include <vector>

namespace nibora {
namespace {

constexpr std::string_view kPrefix = "NBRW2BR;";

// A lead byte of a double-byte character in the legacy code page (Shift-JIS): its trail
// byte is never taken for a separator.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The returned views point into s, so its characters must outlive them. Empty fields between
// separators are kept, since dropping one would shift the positions of the rest; the closing
// separator adds no extra field.
std::vector<std::string_view> SplitFields(std::string_view s) {
    std::vector<std::string_view> fields;
    size_t start = 0, i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ';') {
            fields.push_back(s.substr(start, i - start));
            start = ++i;
        } else {
            i += (IsLeadByte(c) && i + 1 < s.size()) ? 2 : 1;
        }
    }
    if (start < s.size()) fields.push_back(s.substr(start));
    return fields;
}

// Up to maxDigits characters of field from pos; 0-9 and a-f are digits, anything else 0.
unsigned ReadHex(std::string_view field, size_t& pos, int maxDigits) {
    unsigned v = 0;
    // pos moves past each character used, so repeated calls walk through a long field. A character
    // that is no digit still takes up a place: "1g" gives 16.
    for (int k = 0; k < maxDigits && pos < field.size(); ++k, ++pos) {
        const char c = field[pos];
        unsigned d = 0;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        v = v * 16 + d;
    }
    return v;
}

}  // namespace

std::string EncodeBrushText(const BrushRecord& r) {
    std::string out(kPrefix);
    // Large enough for the longest piece, four digits, a semicolon and the terminator.
    char buf[8];
    for (char16_t u : r.name) {
        if (u == 0) break;
        std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(u));
        out += buf;
    }
    out += ';';
    out += r.TipName();
    out += ';';
    out += r.TextureName();
    out += ';';
    const uint16_t words[] = {r.size,    r.sizeMax,   r.minSize,       r.minDensity,
                              r.spacing, r.angle,     r.randomAngle,   r.randomSizeMin,
                              r.scatter, r.sizeGamma, r.densityGamma};
    for (uint16_t w : words) {
        std::snprintf(buf, sizeof buf, "%04x;", static_cast<unsigned>(w));
        out += buf;
    }
    const uint8_t bytes[] = {r.saveMode,       r.density,      r.drawType, r.smoothing,
                             r.smoothingCount, r.rotationMode, r.flags};
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x;", static_cast<unsigned>(b));
        out += buf;
    }
    return out;
}

std::optional<BrushRecord> DecodeBrushText(std::string_view text) {
    if (text.size() < kPrefix.size() || text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    BrushRecord r = BrushRecord::Default();
    const std::vector<std::string_view> f = SplitFields(text.substr(kPrefix.size()));

    // Removes the default "New", so a text with an empty name field gives an empty name.
    r.name.fill(0);
    if (!f.empty()) {
        size_t pos = 0;
        // Each unit takes four digits, so "00410042" becomes "AB"; stopping at 24 units leaves the
        // terminating 0 in place.
        for (size_t u = 0; u < BrushRecord::kNameUnits - 1 && pos < f[0].size(); ++u)
            r.name[u] = static_cast<char16_t>(ReadHex(f[0], pos, 4));
    }
    // A name over 62 characters is ignored instead of cut, as a shortened file name would refer to
    // another file; the default stays.
    if (f.size() > 1 && f[1].size() < 63) r.SetTipName(f[1]);
    if (f.size() > 2 && f[2].size() < 63) r.SetTextureName(f[2]);
    uint16_t* words[] = {&r.size,    &r.sizeMax,   &r.minSize,       &r.minDensity,
                         &r.spacing, &r.angle,     &r.randomAngle,   &r.randomSizeMin,
                         &r.scatter, &r.sizeGamma, &r.densityGamma};
    // A missing field keeps its default, but one that is present and empty is read as 0.
    for (size_t i = 0; i < 11 && 3 + i < f.size(); ++i) {
        size_t pos = 0;
        *words[i] = static_cast<uint16_t>(ReadHex(f[3 + i], pos, 4));
    }
    uint8_t* bytes[] = {&r.saveMode,       &r.density,      &r.drawType, &r.smoothing,
                        &r.smoothingCount, &r.rotationMode, &r.flags};
    for (size_t i = 0; i < 7 && 14 + i < f.size(); ++i) {
        size_t pos = 0;
        *bytes[i] = static_cast<uint8_t>(ReadHex(f[14 + i], pos, 2));
    }
    return r;
}

}  // namespace nibora
