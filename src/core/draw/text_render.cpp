/*
 * Lays out UTF-16 text with a moving pen and writes the glyph levels row by row through WriteSpan.
 * RenderText decodes the string first, then takes a character's metrics, asks for its levels only
 * if its box meets the clip, and moves the pen on. ResolveTextFace has to run before MakeFont and
 * RenderText when the face changes, because it sets the bit without which Vertical() stays false.
 * Both of those read Vertical(), so they need the same settings to agree on the glyph form.
 */
#include "draw/text_render.h"

#include <algorithm>
#include <vector>

#include "draw/draw_context.h"

namespace nibora {
namespace {

// Lies above 0x10FFFF, the last Unicode code point, so no decoded character can equal it.
constexpr char32_t kNone = 0xFFFFFFFF;

// The code points of UTF-16 text; an unpaired surrogate becomes kNone (skipped).
std::vector<char32_t> CodePoints(std::u16string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The high half supplies the upper ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            out.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(kNone);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

// Space (32) is left out, so in vertical text a space ends a run and steps down the column.
bool IsHalfWidth(char32_t c) { return c >= 33 && c <= 125; }

bool Renderable(char32_t c) { return c != kNone && c >= 32 && !(c >= 0x7F && c < 0xA0); }

struct Pen {
    int32_t x = 0, y = 0;
};

// Writes a glyph's box at (left, top), clipped; widens written.
void Blit(DrawContext& dc, const Glyph& g, int64_t left, int64_t top, const Box& clip, Box& written,
          std::vector<int16_t>& row) {
    // Box ends are inclusive, hence the - 1.
    const int64_t x1 = std::max<int64_t>(left, clip.x1), x2 = std::min<int64_t>(left + g.width - 1, clip.x2);
    const int64_t y1 = std::max<int64_t>(top, clip.y1), y2 = std::min<int64_t>(top + g.height - 1, clip.y2);
    if (x1 > x2 || y1 > y2) return;
    const int count = static_cast<int>(x2 - x1 + 1);
    row.resize(static_cast<size_t>(count));
    for (int64_t y = y1; y <= y2; ++y) {
        // Starts past the part cut off by clip: with left = -3 and clip.x1 = 0, reading begins at
        // column 3 of the glyph.
        const uint8_t* src = g.levels.data() + size_t(y - top) * size_t(g.width) + size_t(x1 - left);
        // Scales levels so that 64 becomes 255 and 32 becomes 127.
        for (int i = 0; i < count; ++i) row[size_t(i)] = static_cast<int16_t>((src[i] * 255) >> 6);
        WriteSpan(dc, static_cast<int>(x1), static_cast<int>(y), row.data(), count);
    }
    written = UnionBox(written, Box{static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
                                    static_cast<int32_t>(y2)});
}

// Needs only the glyph's metrics, so text outside clip costs no bitmap.
bool Overlaps(const Glyph& g, int64_t left, int64_t top, const Box& clip) {
    return g.width > 0 && g.height > 0 && left <= clip.x2 && left + g.width - 1 >= clip.x1 && top <= clip.y2 &&
           top + g.height - 1 >= clip.y1;
}

// Holding the pen to half the 32-bit range keeps its 64-bit sums from overflowing, however long
// the text.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
}

}  // namespace

int32_t TextPixelHeight(int32_t points) {
    const int32_t p = std::clamp(points, kTextMinSize, kTextMaxSize);
    // 12 points give (1152 + 36) / 72 = 16 pixels; 11 points give 1092 / 72 = 15.
    return (p * 96 + 36) / 72;  // multiply-divide, rounded
}

std::unique_ptr<Font> MakeFont(GlyphSource& source, const TextSettings& settings) {
    FontRequest r;
    r.face = settings.name;
    r.verticalForm = settings.Vertical();
    r.pixelHeight = TextPixelHeight(settings.size);
    r.bold = (settings.flag & kTextBold) != 0;
    r.italic = (settings.flag & kTextItalic) != 0;
    return source.OpenFont(r);
}

void ResolveTextFace(TextSettings& settings, const std::vector<FontEntry>& fonts, GlyphSource& source) {
    auto find = [&fonts](const std::string& name) -> const FontEntry* {
        for (const FontEntry& e : fonts)
            if (e.name == name) return &e;
        return nullptr;
    };
    const FontEntry* e = find(settings.name);
    if (!e) {
        TextSettings plain = settings;
        // The fallback family is looked up with the upright form, whatever the old font bit says.
        plain.flag &= ~kTextVertical;
        if (const auto font = MakeFont(source, plain)) e = find(font->FamilyUsed());
    }
    // Without an entry, even for the fallback, the set is 1 and vertical text is switched off
    // below.
    settings.charSet = e ? e->charSet : 1;
    if (e && e->vertical)
        settings.flag |= kTextFontHasVertical;
    else
        settings.flag &= ~kTextFontHasVertical;
}

Box RenderText(DrawContext& dc, Font& font, int32_t x0, int32_t y0, std::u16string_view text,
               const TextSettings& settings, const Box& clip) {
    const FontMetrics m = font.Metrics();
    const int32_t h = m.height, a = m.ascent, d = m.descent;
    const bool vertical = settings.Vertical();
    const bool antiAlias = (settings.flag & kTextAntiAlias) != 0;
    const bool runs = vertical && (settings.flag & kTextHalfWidthHorizontal);
    const int32_t charSpace = std::clamp(settings.charSpace, kTextMinSpace, kTextMaxSpace);
    const int32_t lineSpace = std::clamp(settings.lineSpace, kTextMinSpace, kTextMaxSpace);
    const std::vector<char32_t> cps = CodePoints(text);

    Box written;
    std::vector<int16_t> row;
    // The pen is kept in 64 bits: a long text walks far, and only what meets clip is drawn.
    int64_t x = x0, y = y0;
    bool inRun = false;
    int64_t runX = 0, runY = 0;
    // A run takes one line height of the column, whatever its width; the pen returns to the
    // column's own x.
    auto endRun = [&] {
        if (!inRun) return;
        x = runX;
        y = runY + h;
        inRun = false;
    };
    for (size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (c == 0) break;
        if (c == 13 || c == 10) {
            if (c == 13 && i + 1 < cps.size() && cps[i + 1] == 10) ++i;
            // Must precede the break: x is still inside the run, and the next column is measured
            // from it.
            endRun();
            if (vertical) {
                x -= int64_t{lineSpace} + h;
                y = y0;
            } else {
                x = x0;
                y += int64_t{lineSpace} + h;
            }
            continue;
        }
        if (!Renderable(c)) continue;
        const bool sideways = runs && IsHalfWidth(c);
        if (vertical) {
            if (sideways && !inRun) {
                // Centre the whole run of half-width characters in the column.
                int64_t w = 0;
                // Sums the advances without charSpace, just as the pen moves within a run;
                // otherwise the centring would be off.
                for (size_t k = i; k < cps.size() && IsHalfWidth(cps[k]); ++k)
                    if (const Glyph* g = font.GetGlyph(cps[k], false, antiAlias, false)) w += g->cellIncX;
                runX = x;
                runY = y;
                // The run is centred on x + (a - d) / 2. With a = 14, d = 2 and w = 16 it starts
                // at x - 2; a wide run sticks out on both sides.
                x += (int64_t{a} - d - w) / 2;
                inRun = true;
            } else if (!sideways) {
                endRun();
            }
        }
        const bool turned = vertical && !sideways;
        const Glyph* g = font.GetGlyph(c, turned, antiAlias, false);
        if (!g) continue;
        // Copied now because g is fetched again below and may become null, yet the pen must still
        // advance.
        const int32_t incX = g->cellIncX, incY = g->cellIncY < 0 ? -g->cellIncY : g->cellIncY;
        if (c != 32 && c != 0x3000) {
            const int64_t left = x + g->originX;
            // For upright glyphs y is the top of the line, so the ascent leads down to the
            // baseline; turned glyphs are placed from y itself.
            const int64_t top = y - g->originY + (turned ? 0 : a);
            if (Overlaps(*g, left, top, clip)) {
                g = font.GetGlyph(c, turned, antiAlias, true);
                if (g && g->levels.size() == size_t(g->width) * size_t(g->height))
                    Blit(dc, *g, x + g->originX, y - g->originY + (turned ? 0 : a), clip, written, row);
            }
        }
        if (!vertical)
            x += int64_t{incX} + charSpace;
        else if (turned)
            y += int64_t{incY} + charSpace;
        else
            x += incX;
        x = Clamp32(x);
        y = Clamp32(y);
    }
    return written;
}

}  // namespace nibora
