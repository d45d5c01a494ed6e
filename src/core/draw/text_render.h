#pragma once
// Text into an image: the font for the text settings (MakeFont) and the layout of a
// multi-line string as glyph bitmaps (RenderText), horizontal or in vertical columns from
// right to left, with the horizontal runs of vertical text centred in their column.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "draw/glyph_source.h"
#include "draw/text_settings.h"
#include "image/box.h"

namespace nibora {

struct DrawContext;

// The em height in pixels of a size in points at 96 dots per inch (size 0 counts as 1;
// sizes are held to 1..1000).
int32_t TextPixelHeight(int32_t points);

// The font for the settings: the face (its vertical form for vertical text), the size,
// bold and italic. Null when no font can be made.
std::unique_ptr<Font> MakeFont(GlyphSource& source, const TextSettings& settings);

// The character set and the vertical-form bit of the settings from the font list: the
// face's own entry, or for a face that is not installed the entry of the family it falls
// back to.
void ResolveTextFace(TextSettings& settings, const std::vector<FontEntry>& fonts, GlyphSource& source);

// Writes the text with its top-left at (x0, y0) through the context's pixel sink into
// dc.target, pixels inside clip only (the canvas: nothing beyond it is written or
// allocated). Returns the box of the pixels written (empty when none). The text ends at
// its end or at a 0; CR, LF and CR LF break lines; unpaired surrogates, control
// characters and characters the font lacks are skipped.
Box RenderText(DrawContext& dc, Font& font, int32_t x0, int32_t y0, std::u16string_view text,
               const TextSettings& settings, const Box& clip);

}  // namespace nibora
