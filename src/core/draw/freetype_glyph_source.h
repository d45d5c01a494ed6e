#pragma once
// The glyph source of the installed fonts: fontconfig lists the families and matches a face
// name (a missing face falls back to an installed one; a Japanese face name to a Japanese
// font), FreeType loads and rasterises the glyphs, HarfBuzz finds the vertical forms of a
// font (its OpenType vert and vrt2 substitutions) for vertical text. No display is needed.
#include <memory>

#include "draw/glyph_source.h"

namespace nibora {

class FreeTypeGlyphSource final : public GlyphSource {
public:
    FreeTypeGlyphSource();
    ~FreeTypeGlyphSource() override;
    FreeTypeGlyphSource(const FreeTypeGlyphSource&) = delete;
    FreeTypeGlyphSource& operator=(const FreeTypeGlyphSource&) = delete;

    // False when FreeType or fontconfig could not start (no fonts then).
    bool Ready() const;
    std::vector<FontEntry> ListFonts() override;
    std::unique_ptr<Font> OpenFont(const FontRequest& request) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace nibora
