#include "draw/text_render.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "draw/draw_context.h"
#include "draw/freetype_glyph_source.h"
#include "image/tile_image.h"

namespace nibora {
namespace {

// A font whose glyphs are single pixels with a level of their own, so that where each
// character went can be read back from the image: horizontal glyphs land on
// (penX, penY + ascent), turned ones on the pen itself.
class DotFont final : public Font {
public:
    std::map<char32_t, uint8_t> levels;  // characters the font has
    FontMetrics Metrics() const override { return FontMetrics{20, 16, 4}; }
    std::string FamilyUsed() const override { return "Dots"; }
    const Glyph* GetGlyph(char32_t c, bool turned, bool, bool) override {
        const auto it = levels.find(c);
        if (it == levels.end()) return nullptr;
        glyph_ = Glyph{};
        glyph_.width = glyph_.height = 1;
        glyph_.cellIncX = 8;
        glyph_.cellIncY = turned ? -12 : 0;  // the sign of a turned advance does not matter
        glyph_.levels = {it->second};
        return &glyph_;
    }

private:
    Glyph glyph_;
};

struct Placed {
    int x, y;
    bool operator==(const Placed&) const = default;
};

class TextLayoutTest : public ::testing::Test {
protected:
    TextLayoutTest() {
        image.Init(400, 400);
        dc.canvasWidth = dc.canvasHeight = 400;
        dc.pixelSink = PixelSink::StorePlain;
        dc.target = &image;
        const char32_t chars[] = {U'A', U'B', U'C', U'D', U'1', U'2', U'あ', U'い', U' ', U'　'};
        uint8_t level = 10;
        for (char32_t c : chars) font.levels[c] = level++;
    }
    // Where the character went, or (-1, -1).
    Placed Where(char32_t c) const {
        const int v = (font.levels.at(c) * 255) >> 6;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                if (image.GetPixel(x, y) == v) return {x, y};
        return {-1, -1};
    }
    void Render(std::u16string_view text, int x0, int y0) {
        image.FreeTiles();
        RenderText(dc, font, x0, y0, text, settings, Box{0, 0, 399, 399});
    }

    TileImage image;
    DrawContext dc;
    DotFont font;
    TextSettings settings;
};

TEST_F(TextLayoutTest, HorizontalLinesSpacingSpacesAndSkippedCharacters) {
    settings.charSpace = 3;
    settings.lineSpace = 5;
    // CR LF and LF alone both break once; the space only advances; a character the font
    // lacks, an unpaired surrogate and a control character are skipped without advancing.
    Render(u"A B\r\nC\nD#\xD800\x01" u"A", 10, 20);
    EXPECT_EQ(Where(U'B'), (Placed{32, 36}));
    EXPECT_EQ(Where(U'C'), (Placed{10, 61}));
    EXPECT_EQ(Where(U'D'), (Placed{10, 86}));
    EXPECT_EQ(Where(U'A'), (Placed{10, 36}));  // the first A (the last one overwrote nothing else)
    EXPECT_EQ(image.GetPixel(21, 86), (font.levels[U'A'] * 255) >> 6);
    // A 0 ends the text.
    Render(std::u16string(u"A\0B", 3), 10, 20);
    EXPECT_EQ(Where(U'B'), (Placed{-1, -1}));
}

TEST_F(TextLayoutTest, VerticalColumnsRunRightToLeftAndHalfWidthRunsAreCentred) {
    settings.flag = kTextVertical | kTextFontHasVertical;
    settings.charSpace = 3;
    settings.lineSpace = 5;
    Render(u"AB\n\u3042", 100, 20);
    EXPECT_EQ(Where(U'A'), (Placed{100, 20}));
    EXPECT_EQ(Where(U'B'), (Placed{100, 35}));  // |cellIncY| + charSpace
    EXPECT_EQ(Where(U'あ'), (Placed{75, 20}));  // next column: lineSpace + h to the left

    // Half-width characters read across: "12" is one run centred in its column
    // ((ascent - descent - 16) / 2 = -2), one cell high, without character spacing.
    settings.flag |= kTextHalfWidthHorizontal;
    Render(u"\u304212\u3044", 100, 20);
    EXPECT_EQ(Where(U'あ'), (Placed{100, 20}));
    EXPECT_EQ(Where(U'1'), (Placed{98, 35 + 16}));
    EXPECT_EQ(Where(U'2'), (Placed{106, 35 + 16}));
    EXPECT_EQ(Where(U'い'), (Placed{100, 55}));

    // Without a font that has a vertical form the switch alone gives horizontal text.
    settings.flag = kTextVertical;
    Render(u"AB", 100, 20);
    EXPECT_EQ(Where(U'B'), (Placed{111, 36}));
}

TEST_F(TextLayoutTest, NegativeSpacingOverlapsAndStacksLines) {
    settings.charSpace = -8;
    settings.lineSpace = -20;  // -h: every line on the first
    Render(u"A\nB\r\nCD", 10, 20);
    // All four land on one pixel: D, written last, is what remains.
    EXPECT_EQ(Where(U'D'), (Placed{10, 36}));
    int inked = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) inked += image.GetPixel(x, y) != 0;
    EXPECT_EQ(inked, 1);
}

// The installed fonts (the set-up installs the IPA Gothic fonts and DejaVu).
class RealFontTest : public ::testing::Test {
protected:
    static FreeTypeGlyphSource& Source() {
        static FreeTypeGlyphSource source;
        return source;
    }
    std::unique_ptr<Font> Open(const char* face, int32_t flags, int32_t size = 24) {
        TextSettings s;
        s.name = face;
        s.size = size;
        s.flag = flags;
        return MakeFont(Source(), s);
    }
};

TEST_F(RealFontTest, VerticalTextUsesTheVerticalFormsOfPunctuationAndTheLongVowelMark) {
    auto font = Open("IPAGothic", kTextVertical | kTextFontHasVertical);
    ASSERT_TRUE(font);
    for (char32_t c : {U'「', U'ー', U'」', U'、', U'。'}) {
        const Glyph* h = font->GetGlyph(c, false, true, true);
        ASSERT_TRUE(h);
        const Glyph flat = *h;
        const Glyph* v = font->GetGlyph(c, true, true, true);
        ASSERT_TRUE(v);
        EXPECT_NE(v->glyphId, flat.glyphId) << uint32_t(c);
        if (c == U'ー') {
            EXPECT_GT(flat.width, 2 * flat.height);  // a bar across
            EXPECT_GT(v->height, 2 * v->width);      // a bar down the column
        }
    }
    // A kanji has no vertical form: the same glyph, upright, advancing by a full cell.
    const Glyph kanji = *font->GetGlyph(U'漢', false, true, false);
    const Glyph* upright = font->GetGlyph(U'漢', true, true, false);
    EXPECT_EQ(upright->glyphId, kanji.glyphId);
    EXPECT_EQ(upright->cellIncY, TextPixelHeight(24));
}

TEST_F(RealFontTest, LatinLiesOnItsSideInVerticalTextUnlessHalfWidthRunsReadAcross) {
    auto font = Open("DejaVu Sans", 0);
    ASSERT_TRUE(font);
    const Glyph flat = *font->GetGlyph(U'l', false, false, true);
    const Glyph* turned = font->GetGlyph(U'l', true, false, true);
    EXPECT_EQ(turned->width, flat.height);
    EXPECT_EQ(turned->height, flat.width);
    EXPECT_EQ(turned->cellIncY, flat.cellIncX);
    // The ascent points right of the column's baseline.
    EXPECT_GT(turned->originX + turned->width, 0);
}

TEST_F(RealFontTest, AntiAliasingGives65LevelsAndOneBitGlyphsFullOrNothing) {
    TileImage image;
    image.Init(200, 100);
    DrawContext dc;
    dc.canvasWidth = 200;
    dc.canvasHeight = 100;
    dc.pixelSink = PixelSink::StorePlain;
    dc.target = &image;
    std::set<int> allowed;
    for (int l = 0; l <= 64; ++l) allowed.insert((l * 255) >> 6);
    for (const bool aa : {true, false}) {
        TextSettings s;
        s.name = "DejaVu Sans";
        s.size = 20;
        s.flag = aa ? kTextAntiAlias : 0;
        auto font = MakeFont(RealFontTest::Source(), s);
        ASSERT_TRUE(font);
        image.FreeTiles();
        const Box box = RenderText(dc, *font, 5, 5, u"Wave 42", s, Box{0, 0, 199, 99});
        ASSERT_FALSE(box.Empty());
        std::set<int> seen;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) seen.insert(image.GetPixel(x, y));
        for (int v : seen) EXPECT_TRUE(aa ? allowed.count(v) : (v == 0 || v == 255)) << v;
        if (aa) {
            EXPECT_GT(seen.size(), 10u);  // real grey edges
        }
        // The baseline: the ascent below the pen, no ink above the pen's top.
        for (int x = 0; x < 200; ++x) EXPECT_EQ(image.GetPixel(x, 4), 0);
    }
}

TEST_F(RealFontTest, TheListHasTheInstalledFamiliesAndMissingFacesFallBack) {
    const auto fonts = Source().ListFonts();
    const auto find = [&fonts](const char* name) -> const FontEntry* {
        for (const FontEntry& e : fonts)
            if (e.name == name) return &e;
        return nullptr;
    };
    ASSERT_TRUE(find("IPAGothic"));
    EXPECT_TRUE(find("IPAGothic")->vertical);
    ASSERT_TRUE(find("DejaVu Sans"));
    EXPECT_FALSE(find("DejaVu Sans")->vertical);
    for (size_t i = 1; i < fonts.size(); ++i) EXPECT_LT(fonts[i - 1].name, fonts[i].name);

    // The default faces of the settings map to the installed Japanese fonts of their
    // spacing; a missing Latin face still gives a font.
    EXPECT_EQ(Open("ＭＳ Ｐゴシック", 0)->FamilyUsed(), "IPAPGothic");
    EXPECT_EQ(Open("ＭＳ ゴシック", 0)->FamilyUsed(), "IPAGothic");
    EXPECT_TRUE(Open("No Such Face 123", 0));
    TextSettings s;  // defaults: "ＭＳ Ｐゴシック", no vertical bit
    ResolveTextFace(s, fonts, Source());
    EXPECT_TRUE(s.flag & kTextFontHasVertical);
}

}  // namespace
}  // namespace nibora
