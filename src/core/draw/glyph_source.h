#pragma once
// The text tool's fonts behind a small interface: a glyph source lists the font families
// and opens a font; a font gives its line metrics and, per character, the glyph bitmap
// with its placement and advances. The program's source reads installed fonts (draw/
// freetype_glyph_source.h); tests may use any other.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nibora {

// One family of the font list.
struct FontEntry {
    std::string name;       // UTF-8
    uint8_t charSet = 1;    // 2 for symbol fonts, else 1
    bool vertical = false;  // the family has vertical forms
};

struct FontRequest {
    std::string face;           // UTF-8 family name
    bool verticalForm = false;  // the vertical form of the family (vertical text)
    int32_t pixelHeight = 16;   // em height in pixels
    bool bold = false, italic = false;
};

struct FontMetrics {
    int32_t height = 0, ascent = 0, descent = 0;  // height = ascent + descent
};

// A glyph bitmap with its placement. In horizontal text and for the horizontal runs of
// vertical text the box's top-left is (penX + originX, penY + ascent - originY); a glyph
// turned for vertical text goes to (penX + originX, penY - originY), where penX is the
// column's baseline (the column spans penX - descent .. penX + ascent) and penY the top of
// the character's cell.
struct Glyph {
    uint32_t glyphId = 0;          // the font's glyph (vertical forms have their own)
    int32_t width = 0, height = 0; // the black box
    int32_t originX = 0, originY = 0;
    int32_t cellIncX = 0;          // advance along a line of horizontal text
    int32_t cellIncY = 0;          // advance down a column (turned glyphs)
    // width x height levels, 0..64 (64 levels and none when anti-aliased; 0 or 64 for a
    // one-bit glyph). Empty when only the placement was asked for.
    std::vector<uint8_t> levels;
};

class Font {
public:
    virtual ~Font() = default;
    virtual FontMetrics Metrics() const = 0;
    // The family the font really uses (a missing face falls back to another).
    virtual std::string FamilyUsed() const = 0;
    // The glyph of a Unicode character, turned for vertical text or not, with its levels
    // when withLevels (else they may be missing). Null when the font cannot render the
    // character. The glyph stays valid until the next call.
    virtual const Glyph* GetGlyph(char32_t c, bool turned, bool antiAlias, bool withLevels) = 0;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // The families, sorted by name, each once.
    virtual std::vector<FontEntry> ListFonts() = 0;
    // The font for the request; null when no font can be made.
    virtual std::unique_ptr<Font> OpenFont(const FontRequest& request) = 0;
};

}  // namespace nibora
