/*
 * Paints one entry of the layer list from a layer's flags, opacity, colour and thumbnail, keeping
 * no state between calls. DrawLayerEntry draws the outline first, then the parts asked for, and
 * the colour swatch last. DrawInfo wipes its area before painting, so it can be repeated over an
 * older picture. The icon and check boxes cover the same pixels as the hit boxes in kControls of
 * the layer pane layout, so a change to one needs the same change to the other.
 */
#include "view/layer_entry_picture.h"

#include "view/layer_pane_layout.h"

namespace nibora {

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kSymbolOff = 0xC0C0C0;

// 1-bit symbols, most significant bit leftmost, two bytes per row where wider than 8.
constexpr uint8_t kDisc[] = {0x38, 0x7C, 0xFE, 0xFE, 0xFE, 0x7C, 0x38};
constexpr uint8_t kDiscLower[] = {0x38, 0x00, 0x7C, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE,
                                  0x00, 0x7C, 0x00, 0x38, 0x00, 0x03, 0x80, 0x01, 0x00};
constexpr uint8_t kBucket[] = {0x08, 0x00, 0x14, 0x00, 0x22, 0x00, 0x47, 0x00, 0x6F,
                               0x80, 0x5F, 0x00, 0x4E, 0x00, 0x44, 0x00, 0xC0, 0x00};
constexpr uint8_t kFolder[] = {0x70, 0x00, 0x88, 0x00, 0x87, 0x00, 0x80, 0x80,
                               0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFF, 0x80};
constexpr uint8_t kFolderLower[] = {0x70, 0x00, 0x88, 0x00, 0x87, 0x00, 0x80, 0x80,
                                    0x9C, 0x80, 0x88, 0x80, 0x80, 0x80, 0xFF, 0x80};
constexpr uint8_t kCheck[] = {0x08, 0x10, 0xF0, 0x60, 0x60};

// A framed 13 x 13 icon box at (x, y) filled with fill.
void IconBox(RgbImage& img, int x, int y, uint32_t fill) {
    img.Frame(x, y, 13, 13, kBlack);
    img.FillRect(x + 1, y + 1, 11, 11, fill);
}

uint32_t FrameKindColour(uint8_t kind) {
    switch (kind) {
        case kFrameSub: return 0xA5B9EC;
        case kFrameCommon: return 0x90E08D;
        // DrawInfo skips kFrameNormal, so this grey serves the remaining kinds.
        default: return 0xD0D0D0;
    }
}

void DrawInfo(RgbImage& img, int y, const Layer& l, uint32_t background) {
    // Covers x 31..160 and rows y + 1..y + 33, which removes old symbols and text but leaves the
    // outline of a 162 pixel wide list intact.
    img.FillRect(31, y + 1, 130, 33, background);
    if (l.frameKind != kFrameNormal) img.FillRect(50, y + 10, 108, 6, FrameKindColour(l.frameKind));

    // Visibility.
    IconBox(img, 33, y + 3, kWhite);
    if (l.Visible()) {
        img.FillRect(35, y + 5, 9, 9, 0x002080);
    } else {
        img.Line(34, y + 4, 44, y + 14, kBlack);
        img.Line(34, y + 14, 44, y + 4, kBlack);
    }

    // Mask.
    uint32_t fill = kWhite, symbol = kSymbolOff;
    // The mask-layer flag wins the colour, but the symbol below is chosen by the mask-by-lower
    // flag alone, so a layer with both gets this green with the kDiscLower symbol.
    if (l.Has(kLayerMaskLayer)) {
        fill = 0x00E01D;
        symbol = kWhite;
    } else if (l.Has(kLayerMaskByLower)) {
        fill = 0x76AA0F;
        symbol = kWhite;
    }
    IconBox(img, 33, y + 19, fill);
    // The last argument is the bytes per row: 2 for the symbol 9 pixels wide, 1 for the one 7
    // wide. Insets of 2 and 3 centre them in the 13 pixel box.
    if (l.Has(kLayerMaskByLower)) img.PaintMask(35, y + 21, kDiscLower, 9, 9, symbol, 2);
    else img.PaintMask(36, y + 22, kDisc, 7, 7, symbol, 1);

    // Fill reference.
    const bool reference = l.Has(kLayerFillReference);
    IconBox(img, 48, y + 19, reference ? 0xFF2DAB : kWhite);
    img.PaintMask(50, y + 21, kBucket, 9, 9, reference ? kWhite : kSymbolOff, 2);

    // Group.
    const bool linked = l.Has(kLayerLinked), lower = l.Has(kLayerGroupWithLower);
    // Linked takes precedence over group-with-lower, here in the colour and below in the choice of
    // symbol.
    IconBox(img, 63, y + 19, linked ? 0xFF8000 : (lower ? 0xFFEE00 : kWhite));
    img.PaintMask(65, y + 22, lower && !linked ? kFolderLower : kFolder, 9, 8, kBlack, 2);

    // Check mark.
    const bool checked = l.Has(kLayerChecked);
    img.Frame(78, y + 22, 9, 9, kBlack);
    img.FillRect(79, y + 23, 7, 7, checked ? kBlack : kWhite);
    if (checked) img.PaintMask(80, y + 24, kCheck, 5, 5, kWhite, 1);

    // Opacity bar.
    img.Frame(90, y + 23, 69, 8, kBlack);
    // The full length of 67 exactly fills the inside of the 69 pixel frame; opacity 64 gives 33.5
    // + 0.5 = 34.
    const int length = OpacityBarLength(l.opacity);
    if (length > 0) img.FillRect(91, y + 24, length, 6, 0x95BAF3);
}

}  // namespace

uint32_t EntryBackground(const Layer& layer, bool current) {
    const bool hl = layer.Has(kLayerHighlight);
    if (current) return hl ? 0xFFC6FB : 0xFFD1C6;
    return hl ? 0xC5CCF2 : 0xFFFFFF;
}

uint32_t EntryOutline(const Layer& layer, bool current) {
    const bool hl = layer.Has(kLayerHighlight);
    if (current) return hl ? 0xD14C6D : 0xD14C4C;
    return hl ? 0xFFFFFF : 0xAAAAAA;
}

void DrawLayerEntry(RgbImage& img, int y, const Layer& layer, bool current, bool withThumbnail, bool withInfo) {
    const uint32_t background = EntryBackground(layer, current);
    img.Frame(0, y, img.Width(), kLayerEntryHeight, EntryOutline(layer, current));
    // Only a ring one pixel wide, between the entry's outline and the thumbnail's frame;
    // DrawInfo's background begins right of it at x 31.
    img.Frame(1, y + 1, 30, 33, background);
    if (withThumbnail) {
        img.Frame(2, y + 2, 28, 31, kBlack);
        if (!layer.thumbnail.Empty()) {
            img.CopyRect(3, y + 3, layer.thumbnail, 0, 0, kThumbnailWidth, kThumbnailHeight);
        }
    }
    if (withInfo) DrawInfo(img, y, layer, background);
    // The swatch overlaps the lower right corner of the thumbnail, so it must follow the copy.
    // Drawing it with the info alone lets a new layer colour show without repainting the
    // thumbnail.
    if (withThumbnail || withInfo) {
        img.Frame(23, y + 26, 7, 7, kBlack);
        img.Line(22, y + 25, 29, y + 25, kWhite);
        img.Line(22, y + 25, 22, y + 32, kWhite);
        img.FillRect(24, y + 27, 5, 5, layer.colour);
    }
}

// Starts right of the visibility icon and spans the same columns, 50..157, as the frame-kind bar.
TextBox LayerNameBox(int y, bool current) { return {50, y + 3, 158, y + 16, current ? 0xC80000u : 0x000000u}; }

TextBox LayerPercentBox(int y) { return {91, y + 19, 156, y + 31, 0x0000FF}; }

// The factor is 100 / 128, rounded to nearest: 128 gives 100, 127 gives 99 and 1 gives 1.
int LayerPercent(int opacity) { return static_cast<int>(opacity * 0.78125 + 0.5); }

}  // namespace nibora
