/*
 * Finds installed fonts through fontconfig, loads them with FreeType and turns characters into
 * placed glyphs with coverage levels from 0 to 64. OpenFont asks Impl::Match for a pattern, opens
 * its file and hands the face to a FreeTypeFont, whose GetGlyph answers from a cache or goes
 * through Make, Load and RasterOf. Load leaves its result in the face's single glyph slot, which
 * the later steps read, so that order must be kept. Each font must be destroyed before the source
 * that opened it, since FT_Done_FreeType also releases the library's faces.
 */
#include "draw/freetype_glyph_source.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

namespace nibora {
namespace {

constexpr int32_t kMaxPixelHeight = 4000;
// Rendered glyphs kept per font; past this the cache starts again.
constexpr size_t kGlyphCacheBytes = size_t{32} << 20;

// 26.6 fixed point to whole pixels, counting on >> to round down for negative values too: 96 (1.5)
// rounds to 2, -1 has the floor -1, and 65 has the ceiling 2.
int32_t Round26(FT_Pos v) { return static_cast<int32_t>((v + 32) >> 6); }
int32_t Floor26(FT_Pos v) { return static_cast<int32_t>(v >> 6); }
int32_t Ceil26(FT_Pos v) { return static_cast<int32_t>((v + 63) >> 6); }

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Face names of Japanese fonts that are not installed here map to an installed Japanese
// font: any name in Japanese script, and the usual Japanese system faces.
bool IsJapaneseFaceName(const std::string& name) {
    for (unsigned char c : name)
        if (c >= 0x80) return true;
    const std::string l = LowerAscii(name);
    return Contains(l, "gothic") || Contains(l, "mincho") || Contains(l, "meiryo") || Contains(l, "hg");
}

// Proportional Japanese faces carry a P before the style ("ＭＳ Ｐゴシック", "MS PGothic"),
// or are proportional by design.
bool IsProportionalJapaneseName(const std::string& name) {
    const std::string l = LowerAscii(name);
    return Contains(name, "Ｐ") || Contains(name, "Pゴシック") || Contains(name, "P明朝") ||
           Contains(l, "pgothic") || Contains(l, "pmincho") || Contains(l, "ui gothic") || Contains(l, "meiryo");
}

bool IsMinchoName(const std::string& name) {
    return Contains(name, "明朝") || Contains(LowerAscii(name), "mincho");
}

bool HasVerticalForms(FT_Face face) {
    // Takes its own reference to the face, which hb_face_destroy gives back; the caller still has
    // to release the face itself.
    hb_face_t* hf = hb_ft_face_create_referenced(face);
    hb_tag_t tags[128];
    unsigned int count = 128;
    hb_ot_layout_table_get_feature_tags(hf, HB_OT_TAG_GSUB, 0, &count, tags);
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = tags[i] == HB_TAG('v', 'e', 'r', 't') || tags[i] == HB_TAG('v', 'r', 't', '2');
    hb_face_destroy(hf);
    return found;
}

std::string PatternString(FcPattern* p, const char* object, int n = 0) {
    FcChar8* s = nullptr;
    // s points into the pattern, so the text is copied before the pattern can be destroyed. A
    // missing value gives an empty string, which FamilyNamed uses as the end of the list.
    if (FcPatternGetString(p, object, n, &s) != FcResultMatch || !s) return {};
    return reinterpret_cast<const char*>(s);
}

int PatternInt(FcPattern* p, const char* object, int fallback) {
    int v = fallback;
    return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

bool FamilyNamed(FcPattern* p, const std::string& face) {
    const std::string want = LowerAscii(face);
    for (int i = 0;; ++i) {
        const std::string f = PatternString(p, FC_FAMILY, i);
        if (f.empty()) return false;
        if (LowerAscii(f) == want) return true;
    }
}

bool CoversJapanese(FcPattern* p) {
    FcLangSet* ls = nullptr;
    if (FcPatternGetLangSet(p, FC_LANG, 0, &ls) != FcResultMatch || !ls) return false;
    return FcLangSetHasLang(ls, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

// A glyph's placement and levels before it is turned; see Glyph.
struct Raster {
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> levels;
};

// Whether a character with no vertical form of its own lies on its side in vertical text:
// the alphabets and the general punctuation do, the East Asian characters stand upright.
bool TurnsSideways(char32_t c) {
    return c < 0x1100 || (c >= 0x2000 && c <= 0x206F) || (c >= 0xFF61 && c <= 0xFFDC);
}

class FreeTypeFont final : public Font {
public:
    FreeTypeFont(FT_Face face, std::string family, bool bold, bool italic)
        : face_(face), family_(std::move(family)), bold_(bold), italic_(italic) {
        // The pixel size must already be set on the face, because the metrics and the HarfBuzz
        // font are both taken from it. The descender is normally negative in FreeType, so it is
        // negated first: -200 gives a descent of 4.
        const FT_Size_Metrics& m = face_->size->metrics;
        metrics_.ascent = Ceil26(m.ascender);
        metrics_.descent = Ceil26(-m.descender);
        metrics_.height = metrics_.ascent + metrics_.descent;
        hbFont_ = hb_ft_font_create_referenced(face_);
        buffer_ = hb_buffer_create();
    }
    ~FreeTypeFont() override {
        hb_buffer_destroy(buffer_);
        hb_font_destroy(hbFont_);
        FT_Done_Face(face_);
    }

    FontMetrics Metrics() const override { return metrics_; }
    std::string FamilyUsed() const override { return family_; }

    // Returns a pointer into the cache. A later call that has to make a glyph may overwrite or
    // clear the entry, so the pointer should not be kept beyond the next call.
    const Glyph* GetGlyph(char32_t c, bool turned, bool antiAlias, bool withLevels) override {
        // The two low bits hold the flags, so each variant has its own entry: 'A' (0x41) turned
        // and anti-aliased has key 0x107.
        const uint64_t key = (uint64_t{c} << 2) | (turned ? 2u : 0u) | (antiAlias ? 1u : 0u);
        if (missing_.count(key)) return nullptr;
        const auto it = cache_.find(key);
        if (it != cache_.end()) {
            const Glyph& g = it->second;
            // An entry made for measuring has no levels and is made again when they are wanted. A
            // blank glyph has an area of 0 and no levels, so it counts as complete.
            if (!withLevels || g.levels.size() == size_t(g.width) * size_t(g.height)) return &g;
        }
        Glyph made;
        if (!Make(c, turned, antiAlias, withLevels, made)) {
            missing_.insert(key);
            return nullptr;
        }
        // Only levels count towards the limit, and an entry replaced here had none, so adding
        // keeps the total right. The clear comes before the insertion, so the new glyph is kept
        // even when it alone is over the limit.
        if (cacheBytes_ + made.levels.size() > kGlyphCacheBytes) {
            cache_.clear();
            cacheBytes_ = 0;
        }
        cacheBytes_ += made.levels.size();
        Glyph& slot = cache_[key];
        slot = std::move(made);
        return &slot;
    }

private:
    // The vertical form of a character (its vert / vrt2 substitution), or 0 when the font
    // has none for it.
    uint32_t VerticalGlyph(char32_t c, uint32_t horizontal) {
        // Clearing also resets direction and language, so both are set on every call. The guess
        // fills in only what is unset, here the script.
        hb_buffer_clear_contents(buffer_);
        const uint32_t cp = c;
        hb_buffer_add_utf32(buffer_, &cp, 1, 0, 1);
        hb_buffer_set_direction(buffer_, HB_DIRECTION_TTB);
        hb_buffer_set_language(buffer_, hb_language_from_string("ja", -1));
        hb_buffer_guess_segment_properties(buffer_);
        hb_shape(hbFont_, buffer_, nullptr, 0);
        unsigned int n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &n);
        // An unchanged glyph means that there was no vertical substitution; a result of other than
        // one glyph cannot serve as a single form and counts as none.
        if (n != 1 || info[0].codepoint == horizontal) return 0;
        return info[0].codepoint;
    }

    bool Load(uint32_t glyph, bool antiAlias) {
        const FT_Int32 flags = FT_LOAD_NO_BITMAP | (antiAlias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
        if (FT_Load_Glyph(face_, glyph, flags) != 0) return false;
        FT_GlyphSlot slot = face_->glyph;
        // The synthetic styles and the measuring in RasterOf work on outlines, so any other glyph
        // format is refused.
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
        // These change the outline in the slot, so they have to come before it is measured or
        // rendered.
        if (bold_) FT_GlyphSlot_Embolden(slot);
        if (italic_) FT_GlyphSlot_Oblique(slot);
        return true;
    }

    bool RasterOf(bool antiAlias, bool withLevels, Raster& r) {
        FT_GlyphSlot slot = face_->glyph;
        if (!withLevels) {
            FT_BBox box;
            FT_Outline_Get_CBox(&slot->outline, &box);
            // Rounded outwards to whole pixels: xMin -10 and xMax 130 give left -1 and width 4.
            // The control box can include curve points outside the ink, so this size may exceed
            // that of the rendered bitmap.
            r.left = Floor26(box.xMin);
            r.top = Ceil26(box.yMax);
            r.width = std::max(0, Ceil26(box.xMax) - r.left);
            r.height = std::max(0, r.top - Floor26(box.yMin));
            return true;
        }
        if (FT_Render_Glyph(slot, antiAlias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return false;
        const FT_Bitmap& b = slot->bitmap;
        r.left = slot->bitmap_left;
        r.top = slot->bitmap_top;
        r.width = static_cast<int32_t>(b.width);
        r.height = static_cast<int32_t>(b.rows);
        r.levels.assign(size_t(r.width) * size_t(r.height), 0);
        for (int32_t i = 0; i < r.height; ++i) {
            const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(i) * b.pitch;
            uint8_t* dst = r.levels.data() + size_t(i) * size_t(r.width);
            for (int32_t j = 0; j < r.width; ++j) {
                // One bit per pixel, the highest bit first: pixel 10 is bit 0x20 of byte 1. Grey
                // values are scaled to 0..64, so 255 gives 64, 128 gives 32 and 1 gives 0.
                if (b.pixel_mode == FT_PIXEL_MODE_MONO)
                    dst[j] = (row[j >> 3] & (0x80 >> (j & 7))) ? 64 : 0;
                else
                    dst[j] = static_cast<uint8_t>((row[j] * 64 + 127) / 255);  // 65 levels
            }
        }
        return true;
    }

    bool Make(char32_t c, bool turned, bool antiAlias, bool withLevels, Glyph& out) {
        const uint32_t horizontal = FT_Get_Char_Index(face_, c);
        if (horizontal == 0) return false;
        uint32_t glyph = horizontal;
        enum { kFlat, kUpright, kSideways } form = kFlat;
        if (turned) {
            const uint32_t v = VerticalGlyph(c, horizontal);
            if (v != 0) glyph = v;
            // A substituted form is already meant for vertical text and is not turned, even for
            // characters that would otherwise lie on their side.
            form = v == 0 && TurnsSideways(c) ? kSideways : kUpright;
        }
        if (!Load(glyph, antiAlias)) return false;
        Raster r;
        if (!RasterOf(antiAlias, withLevels, r)) return false;
        const FT_Glyph_Metrics& m = face_->glyph->metrics;
        out = Glyph{};
        out.glyphId = glyph;
        out.cellIncX = Round26(face_->glyph->advance.x);
        switch (form) {
            case kFlat:
                out.width = r.width;
                out.height = r.height;
                out.originX = r.left;
                out.originY = r.top;
                out.levels = std::move(r.levels);
                break;
            case kUpright: {
                // The vertical origin (top centre of the glyph's cell) goes to the middle of
                // the column at the pen's y.
                const int32_t vx = Round26(m.horiBearingX - m.vertBearingX);
                const int32_t vy = Round26(m.horiBearingY + m.vertBearingY);
                out.width = r.width;
                out.height = r.height;
                // vx and vy are the vertical origin measured from the horizontal one. With ascent
                // 18, descent 4, left 1 and vx 11, the column's middle is 7 and the glyph starts
                // at -3.
                out.originX = (metrics_.ascent - metrics_.descent) / 2 + r.left - vx;
                out.originY = r.top - vy;
                out.cellIncY = Round26(m.vertAdvance);
                out.levels = std::move(r.levels);
                break;
            }
            case kSideways: {
                // Turned a quarter clockwise about the pen: the baseline runs down the
                // column at the pen's x, the ascent to the right.
                out.width = r.height;
                out.height = r.width;
                // Up becomes right and right becomes down. A raster with left 1, top 12, width 8
                // and height 15 becomes 15 wide and 8 high, with originX -3 and originY -1. The
                // first column of the turned levels is the raster's bottom row.
                out.originX = r.top - r.height;
                out.originY = -r.left;
                out.cellIncY = out.cellIncX;
                if (withLevels) {
                    out.levels.assign(r.levels.size(), 0);
                    for (int32_t row = 0; row < out.height; ++row)
                        for (int32_t col = 0; col < out.width; ++col)
                            out.levels[size_t(row) * size_t(out.width) + size_t(col)] =
                                r.levels[size_t(r.height - 1 - col) * size_t(r.width) + size_t(row)];
                }
                break;
            }
        }
        return true;
    }

    FT_Face face_;
    std::string family_;
    bool bold_, italic_;
    FontMetrics metrics_;
    hb_font_t* hbFont_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
    std::unordered_map<uint64_t, Glyph> cache_;
    std::unordered_set<uint64_t> missing_;
    size_t cacheBytes_ = 0;
};

}  // namespace

struct FreeTypeGlyphSource::Impl {
    FT_Library library = nullptr;
    FcConfig* config = nullptr;

    ~Impl() {
        if (config) FcConfigDestroy(config);
        if (library) FT_Done_FreeType(library);
    }

    // The matched font for a request: fontconfig's best match, or for a Japanese face that
    // is not installed, the best installed Japanese font of the same spacing.
    FcPattern* Match(const FontRequest& req) {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(req.face.c_str()));
        FcPatternAddInteger(pat, FC_WEIGHT, req.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, req.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* match = FcFontMatch(config, pat, &res);
        FcPatternDestroy(pat);
        // fontconfig returns its closest font even when the family is absent, so the name is
        // checked. With no match at all, the Japanese search runs whatever the name.
        if (match && (FamilyNamed(match, req.face) || !IsJapaneseFaceName(req.face))) return match;

        FcPattern* ja = FcPatternCreate();
        FcPatternAddString(ja, FC_FAMILY, reinterpret_cast<const FcChar8*>(IsMinchoName(req.face) ? "serif" : "sans-serif"));
        FcPatternAddString(ja, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcPatternAddInteger(ja, FC_WEIGHT, req.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddBool(ja, FC_OUTLINE, FcTrue);
        FcConfigSubstitute(config, ja, FcMatchPattern);
        FcDefaultSubstitute(ja);
        // FcFalse keeps fonts that add no new characters; trimming could drop the very face with
        // the wanted spacing.
        FcFontSet* sorted = FcFontSort(config, ja, FcFalse, nullptr, &res);
        FcPattern* best = nullptr;
        if (sorted) {
            const bool proportional = IsProportionalJapaneseName(req.face);
            FcPattern* anyJa = nullptr;
            for (int i = 0; i < sorted->nfont && !best; ++i) {
                FcPattern* p = sorted->fonts[i];
                if (!CoversJapanese(p)) continue;
                // The first Japanese font in the sorted order is the fallback when none has the
                // wanted spacing. A font that states no spacing counts as proportional.
                if (!anyJa) anyJa = p;
                const int spacing = PatternInt(p, FC_SPACING, FC_PROPORTIONAL);
                if ((spacing == FC_PROPORTIONAL) == proportional) best = p;
            }
            if (!best) best = anyJa;
            // FcFontRenderPrepare makes a new pattern, which the caller owns and which stays valid
            // after the sorted set and ja are destroyed.
            if (best) best = FcFontRenderPrepare(config, ja, best);
            FcFontSetDestroy(sorted);
        }
        FcPatternDestroy(ja);
        if (!best) return match;
        if (match) FcPatternDestroy(match);
        return best;
    }
};

FreeTypeGlyphSource::FreeTypeGlyphSource() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
    impl_->config = FcInitLoadConfigAndFonts();
}

FreeTypeGlyphSource::~FreeTypeGlyphSource() = default;

bool FreeTypeGlyphSource::Ready() const { return impl_->library && impl_->config; }

std::vector<FontEntry> FreeTypeGlyphSource::ListFonts() {
    std::vector<FontEntry> out;
    if (!Ready()) return out;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_OUTLINE, FcTrue);  // no raster fonts
    // Only the objects named here are present in the listed patterns, so each one read in the loop
    // has to be in this set.
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_SYMBOL, nullptr);
    FcFontSet* fs = FcFontList(impl_->config, pat, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    if (!fs) return out;
    std::map<std::string, FontEntry> families;
    for (int i = 0; i < fs->nfont; ++i) {
        FcPattern* p = fs->fonts[i];
        const std::string family = PatternString(p, FC_FAMILY);
        const std::string file = PatternString(p, FC_FILE);
        if (family.empty() || file.empty()) continue;
        FT_Face face = nullptr;
        if (FT_New_Face(impl_->library, file.c_str(), PatternInt(p, FC_INDEX, 0), &face) != 0) continue;
        const bool vertical = HasVerticalForms(face);
        FT_Done_Face(face);
        FcBool symbol = FcFalse;
        FcPatternGetBool(p, FC_SYMBOL, 0, &symbol);
        // Faces of one family share an entry: vertical is set if any of them has vertical forms,
        // and charSet becomes 2 if any is a symbol font. The map gives the list in name order.
        FontEntry& e = families[family];
        e.name = family;
        if (symbol) e.charSet = 2;
        e.vertical = e.vertical || vertical;
    }
    FcFontSetDestroy(fs);
    for (auto& [name, e] : families) out.push_back(std::move(e));
    return out;
}

std::unique_ptr<Font> FreeTypeGlyphSource::OpenFont(const FontRequest& request) {
    if (!Ready()) return nullptr;
    FcPattern* match = impl_->Match(request);
    if (!match) return nullptr;
    const std::string file = PatternString(match, FC_FILE);
    const int index = PatternInt(match, FC_INDEX, 0);
    const std::string family = PatternString(match, FC_FAMILY);
    const int weight = PatternInt(match, FC_WEIGHT, FC_WEIGHT_REGULAR);
    const int slant = PatternInt(match, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternDestroy(match);
    FT_Face face = nullptr;
    if (file.empty() || FT_New_Face(impl_->library, file.c_str(), index, &face) != 0) return nullptr;
    const int32_t px = std::clamp(request.pixelHeight, 1, kMaxPixelHeight);
    // Load accepts only outlines, so a face that cannot be scaled is refused. Until the
    // FreeTypeFont exists, the face has to be released by hand.
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    // A face without its own bold or italic style gets them made from its outlines.
    const bool bold = request.bold && weight < FC_WEIGHT_DEMIBOLD;
    const bool italic = request.italic && slant == FC_SLANT_ROMAN;
    return std::make_unique<FreeTypeFont>(face, family, bold, italic);
}

}  // namespace nibora
