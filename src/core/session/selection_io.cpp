/*
 * Moves the selection and its pixels between the canvas state and files. Both exports take their
 * rectangle from SelectionExportRect, so a PNG and the selection file beside it agree in size and
 * place. Both imports end in SetSelectionFromMask, and they read and check their input first, so
 * an error number means the canvas state was not touched.
 */
#include "session/selection_io.h"

#include "format/png_codec.h"
#include "select/selection_file.h"
#include "session/selection_ops.h"
#include "view/view_geometry.h"

namespace nibora {

namespace {

constexpr int kLoadFailed = 41000;
constexpr int kSaveFailed = 41011;
constexpr int kSizeMismatch = 41015;

}  // namespace

std::optional<Rect> SelectionExportRect(const CanvasState& s) {
    if (!HasSelection(s)) return std::nullopt;
    return BoxToCanvasRect(s.selectionBox, s.doc.width, s.doc.height);
}

int ExportSelection(const CanvasState& s, const std::filesystem::path& file) {
    const std::optional<Rect> rect = SelectionExportRect(s);
    if (!rect) return kSaveFailed;
    GreyImage values;
    if (!s.selectionImage.CopyInto(values, *rect, true)) return kSaveFailed;
    return WriteSelectionFile(file, *rect, values) ? 0 : kSaveFailed;
}

int ImportSelection(CanvasState& s, const std::filesystem::path& file) {
    SelectionMask mask;
    if (ReadSelectionFile(file, mask) != SelectionFileStatus::Ok) return kLoadFailed;
    SetSelectionFromMask(s, nullptr, &mask.values, mask.rect, false);
    return 0;
}

int ExportPngWithSelection(const CanvasState& s, const std::filesystem::path& png, bool withAlpha) {
    const std::optional<Rect> rect = SelectionExportRect(s);
    if (!rect || !s.doc.currentLayer) return kSaveFailed;
    RgbImage rgb;
    if (!rgb.Create(rect->w, rect->h)) return kSaveFailed;
    s.doc.currentLayer->image.GreyOnWhite(rgb, *rect);
    // Must follow GreyOnWhite, which would otherwise paint the unselected pixels back in.
    s.selectionImage.WhitenUnset(rgb, *rect);
    if (withAlpha) {
        for (int y = 0; y < rgb.Height(); ++y) {
            uint32_t* row = rgb.Row(y);
            // The low byte of the grey becomes alpha and the colour turns black: grey 55 gives
            // alpha 200, and the white of unselected pixels gives 0.
            for (int x = 0; x < rgb.Width(); ++x) row[x] = (255u - (row[x] & 255u)) << 24;
        }
    }
    if (!savePng(rgb, png, 6, withAlpha, 96)) return kSaveFailed;
    return ExportSelection(s, SelectionPathFor(png));
}

int ImportPngWithSelection(CanvasState& s, const std::filesystem::path& png) {
    RgbImage rgb;
    bool hasAlpha = false;
    int dpi = 0;
    if (!loadPng(png, rgb, hasAlpha, dpi)) return kLoadFailed;
    SelectionMask mask;
    const bool withMask = ReadSelectionFile(SelectionPathFor(png), mask) == SelectionFileStatus::Ok;
    if (!withMask) mask.rect = Rect{0, 0, rgb.Width(), rgb.Height()};
    // Image and mask are both read with this one rectangle, so their sizes have to match; without
    // a mask the rectangle was just made from the image.
    if (mask.rect.w != rgb.Width() || mask.rect.h != rgb.Height()) return kSizeMismatch;
    SetSelectionFromMask(s, &rgb, withMask ? &mask.values : nullptr, mask.rect, hasAlpha);
    return 0;
}

}  // namespace nibora
