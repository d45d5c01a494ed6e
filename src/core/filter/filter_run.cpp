/*
 * Gives the filters their common input, output and progress steps. Results go to the preview if
 * there is one, otherwise through the drawing context, so a filter can use the same output calls
 * for both. Row reads and document row writes advance in pieces that end at tile borders, so each
 * piece needs one tile lookup.
 */
#include "filter/filter_run.h"

#include <algorithm>
#include <cstring>

#include "image/rgb_image.h"
#include "image/tile_image.h"
#include "util/progress.h"

namespace nibora {

void FilterRun::Step() const {
    if (progress) progress->Step();
}

void FilterRun::SetRange(int rows) const {
    if (!progress) return;
    progress->SetRange(rows);
    progress->SetPosition(0);
}

void FilterOutput(FilterRun& run, int x, int y, int v) {
    if (run.preview) {
        // The preview's origin is the top left corner of the filter rectangle, not of the canvas.
        run.preview->SetGrey(x - run.rect.x1, y - run.rect.y1, v);
    } else if (run.dc) {
        WriteWithCapture(*run.dc, x, y, v);
    }
}

void FilterOutputRow(FilterRun& run, int x, int y, const int16_t* values, int n) {
    if (run.preview) {
        const int py = y - run.rect.y1;
        if (py < 0 || py >= run.preview->Height()) return;
        for (int i = 0; i < n; ++i)
            if (values[i] >= 0) run.preview->SetGrey(x + i - run.rect.x1, py, values[i]);
        return;
    }
    if (!run.dc || !run.dc->target) return;
    // A 0 written where the target has no tile changes nothing under any draw type: leave
    // those pixels out so that empty parts cost nothing.
    const TileImage& target = *run.dc->target;
    int16_t kept[kTileSide];
    for (int i = 0; i < n;) {
        const TilePos p = target.TileOf(x + i, y);
        // Ends the piece at the tile border or the row's end. At column 60 of a 64-wide tile at
        // most 4 values are taken, so a piece always fits in kept.
        const int end = std::min(n, i + (kTileSide - (p.offset & 63)));
        if (p.inside && target.Tile(p.tx, p.ty)) {
            WriteSpan(*run.dc, x + i, y, values + i, end - i);
        } else {
            // -1 marks a pixel to leave out, just as negative values are skipped in the preview
            // branch.
            for (int j = i; j < end; ++j) kept[j - i] = values[j] == 0 ? int16_t{-1} : values[j];
            WriteSpan(*run.dc, x + i, y, kept, end - i);
        }
        i = end;
    }
}

int SampleClipped(const TileImage& image, int x, int y, bool clip, int canvasW, int canvasH) {
    if (clip && (x < 0 || y < 0 || x >= canvasW || y >= canvasH)) {
        x = std::clamp(x, 0, canvasW - 1);
        y = std::clamp(y, 0, canvasH - 1);
    }
    return image.GetPixel(x, y);
}

// Positions outside the image's tiles, and tiles that don't exist, read as 0.
void ReadRow(const TileImage& image, int x, int y, int n, uint8_t* out) {
    for (int i = 0; i < n;) {
        const TilePos p = image.TileOf(x + i, y);
        const int run = std::min(n - i, kTileSide - (p.offset & 63));
        const uint8_t* tile = p.inside ? image.Tile(p.tx, p.ty) : nullptr;
        if (tile) {
            std::memcpy(out + i, tile + p.offset, static_cast<size_t>(run));
        } else {
            std::memset(out + i, 0, static_cast<size_t>(run));
        }
        i += run;
    }
}

void ReadRowClipped(const TileImage& image, int x, int y, int n, bool clip, int canvasW, int canvasH,
                    uint8_t* out) {
    if (!clip || canvasW <= 0 || canvasH <= 0) {
        ReadRow(image, x, y, n, out);
        return;
    }
    // Rows above or below the canvas repeat its first or last row.
    y = std::clamp(y, 0, canvasH - 1);
    // Columns left of the canvas, inside it, and right of it.
    const int left = std::clamp(-x, 0, n);
    // For x = -3, n = 10 and a canvas 5 wide, left is 3 and insideEnd 8: three copies of column 0,
    // columns 0..4, then two copies of column 4. Using left as the lower bound keeps the parts in
    // order when the whole span lies beside the canvas.
    const int insideEnd = std::clamp(canvasW - x, left, n);
    if (insideEnd > left) ReadRow(image, x + left, y, insideEnd - left, out + left);
    if (left > 0) std::memset(out, image.GetPixel(0, y), static_cast<size_t>(left));
    if (insideEnd < n) std::memset(out + insideEnd, image.GetPixel(canvasW - 1, y), static_cast<size_t>(n - insideEnd));
}

Box ClipToCanvas(const Box& rect, bool clip, int canvasW, int canvasH) {
    // Box corners are inclusive, hence the - 1 on both canvas sizes.
    return clip ? IntersectBox(rect, Box{0, 0, canvasW - 1, canvasH - 1}) : rect;
}

}  // namespace nibora
