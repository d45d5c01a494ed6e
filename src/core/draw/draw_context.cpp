#include "draw/draw_context.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/grey_image.h"
#include "image/tile_image.h"

namespace nibora {
namespace {

int WrapIndex(int a, int n) {
    int r = a % n;
    return r < 0 ? r + n : r;
}

}  // namespace

int Blur3x3(const TileImage& image, int x, int y) {
    int sum = 0;
    const TilePos p = image.TileOf(x, y);
    const uint8_t* tile = p.inside ? image.Tile(p.tx, p.ty) : nullptr;
    const int u = p.offset & 63, v = p.offset >> 6;
    if (tile && u >= 1 && u <= 62 && v >= 1 && v <= 62) {
        const uint8_t* c = tile + p.offset;
        for (int dy = -64; dy <= 64; dy += 64) sum += c[dy - 1] + c[dy] + c[dy + 1];
    } else {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) sum += image.GetPixel(x + dx, y + dy);
    }
    return (16 * sum / 9 + 8) >> 4;
}

int DrawContext::ComputeValue(const TileImage& image, int x, int y, int v, int cur) const {
    if (selectionImage && selectionImage->GetPixel(x, y) == 0) return -1;
    int limit = 65535;
    if (limitImage) {
        limit = limitImage->GetPixel(x, y);
        if (limit == 0) return -1;
    }
    if (texture && !texture->Empty()) {
        const int t = texture->Row(WrapIndex(y, texture->Height()))[WrapIndex(x, texture->Width())];
        v = (t * v + 127) / 255;
    }
    int n;
    if (drawType == DrawType::Blur) {
        n = v == 0 ? cur : Blur3x3(image, x, y);
    } else {
        n = ApplyDrawType(drawType, cur, v);
        if (n < 0) n = cur;
    }
    if (n > limit) n = limit;
    return n == cur ? -1 : n;
}

void WriteWithCapture(DrawContext& dc, int x, int y, int v) {
    if (dc.target) dc.target->SetPixelCapture(dc, x, y, v);
}

void StorePlain(DrawContext& dc, int x, int y, int v) {
    if (dc.target) dc.target->SetPixelTracked(dc, x, y, v);
}

void OverlayPlain(DrawContext& dc, int x, int y, int v) {
    if (dc.target && v != 0) dc.target->CombinePixelTracked(dc, x, y, v);
}

void ClearIfPresent(DrawContext& dc, int x, int y, int /*v*/) {
    if (dc.target) dc.target->ErasePixel(x, y);
}

void SelectionWrite(DrawContext& dc, int x, int y, int v) {
    TileImage* sel = dc.target;
    if (!sel) return;
    const int cur = sel->GetPixel(x, y);
    int want;
    switch (dc.drawType) {
        // Add: a brush's soft edge passing over selected pixels must not lower them.
        case DrawType::Overlay: want = std::max(cur, v); break;
        case DrawType::Compare: want = 0; break;  // remove
        default: want = 255 - cur; break;         // invert
    }
    if (want == cur) return;
    if (!sel->TileOf(x, y).inside) {
        if (x < 0 || y < 0 || x >= dc.canvasWidth || y >= dc.canvasHeight) return;
        if (!sel->GrowToCanvas(dc.canvasWidth, dc.canvasHeight)) return;
    }
    uint8_t* p = sel->PixelAddressAlloc(x, y);
    if (!p) return;
    *p = static_cast<uint8_t>(want);
    dc.AddDirty(x, y);
}

void WritePixel(DrawContext& dc, int x, int y, int v) {
    switch (dc.pixelSink) {
        case PixelSink::WriteWithCapture: WriteWithCapture(dc, x, y, v); break;
        case PixelSink::StorePlain: StorePlain(dc, x, y, v); break;
        case PixelSink::OverlayPlain: OverlayPlain(dc, x, y, v); break;
        case PixelSink::ClearIfPresent: ClearIfPresent(dc, x, y, v); break;
        case PixelSink::SelectionWrite: SelectionWrite(dc, x, y, v); break;
    }
}

namespace {

#if defined(__SSE2__)
// The new values of eight pixels (16-bit lanes) for values v (16-bit, -1 = leave alone).
// Overlay in integers without a table: with p = cur v, the stored formula
// ((cur + v) 32 - floor(32 p / 255) + 16) >> 5 equals cur + v - floor((p + 119) / 255), and
// floor(x / 255) = (x * 0x8081) >> 23 for every 16-bit x (both checked for every pair by the
// span tests).
template <DrawType kType>
inline __m128i NewValues8(__m128i cur, __m128i v) {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (kType == DrawType::Overwrite) {
        const __m128i skip = _mm_cmpgt_epi16(zero, v);
        return _mm_or_si128(_mm_and_si128(skip, cur), _mm_andnot_si128(skip, v));
    } else {
        v = _mm_max_epi16(v, zero);  // a skipped pixel and a 0 both leave the pixel as it is
        if constexpr (kType == DrawType::Overlay) {
            const __m128i x = _mm_add_epi16(_mm_mullo_epi16(cur, v), _mm_set1_epi16(119));
            const __m128i m = _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<int16_t>(0x8081))), 7);
            return _mm_sub_epi16(_mm_add_epi16(cur, v), m);
        } else if constexpr (kType == DrawType::Compare) {
            return _mm_max_epi16(cur, v);
        } else {
            static_assert(kType == DrawType::Erase);
            return _mm_subs_epu16(cur, v);
        }
    }
}
#endif

// Copies the tile into the capture slot (when there is one and it is still empty) before the
// tile's first change.
void CaptureTile(DrawContext& dc, const uint8_t* tile, uint8_t** captureSlot) {
    if (!captureSlot || *captureSlot) return;
    if (uint8_t* copy = TileImage::NewTile()) {
        std::memcpy(copy, tile, kTileBytes);
        *captureSlot = copy;
    } else {
        dc.errorFlags |= kErrorCaptureTile;
    }
}

#if defined(__SSE2__)
// Eight pixels at cur8 written with the values v8 into out; bit i of the result: pixel i
// changes.
template <DrawType kType>
inline uint64_t Eight(const uint8_t* cur8, __m128i v, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i curBytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cur8));
    const __m128i nv = _mm_packus_epi16(NewValues8<kType>(_mm_unpacklo_epi8(curBytes, zero), v), zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), nv);
    return static_cast<uint64_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(nv, curBytes)) & 0xFF);
}

inline __m128i LoadValues8(const int16_t* v8) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v8));
}
#endif

// The ungated capturing write of values[0..n) to the pixels px[0..n), which lie in one row
// of one tile that exists (n <= 64); the first of them is canvas pixel (x, y). The tile is
// copied into the capture (when it asks for one) just before its first change. With padded,
// values[n .. n + 8) may be read (and are not used).
template <DrawType kType>
void SpanInTile(DrawContext& dc, uint8_t* tile, uint8_t** captureSlot, uint8_t* px, int x, int y,
                const int16_t* values, int n, bool padded) {
    uint8_t next[kTileSide];
    uint64_t changed = 0;  // bit i: pixel i changes
#if defined(__SSE2__)
    if (n < 8 && padded && px + 8 <= tile + kTileBytes) {
        // Eight at once all the same, the lanes from n on left alone (-1): they come out
        // as they are and go back unchanged.
        const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
        const __m128i rest = _mm_cmpgt_epi16(lanes, _mm_set1_epi16(static_cast<int16_t>(n - 1)));
        changed = Eight<kType>(px, _mm_or_si128(LoadValues8(values), rest), next);
        if (!changed) return;
        CaptureTile(dc, tile, captureSlot);
        std::memcpy(px, next, 8);
        dc.AddDirty(x + std::countr_zero(changed), y);
        dc.AddDirty(x + 63 - std::countl_zero(changed), y);
        return;
    }
#endif
    if (n < 8) {
        // Short spans one pixel at a time when the values may not be read past their end:
        // copying them into padded buffers cost more than it saved.
        int first = -1, last = -1;
        for (int i = 0; i < n; ++i) {
            if (values[i] < 0) continue;
            const int nv = ApplyDrawType(kType, px[i], values[i]);
            if (nv < 0) continue;
            if (first < 0) {
                CaptureTile(dc, tile, captureSlot);
                first = i;
            }
            px[i] = static_cast<uint8_t>(nv);
            last = i;
        }
        if (first >= 0) {
            dc.AddDirty(x + first, y);
            dc.AddDirty(x + last, y);
        }
        return;
    }
#if defined(__SSE2__)
    int i = 0;
    for (; i + 8 <= n; i += 8) changed |= Eight<kType>(px + i, LoadValues8(values + i), next + i) << i;
    // The last eight again, overlapping: px is still unchanged (it takes next at the end), so
    // the pixels done twice come out the same. Copying the tail into padded buffers made the
    // loads wait on the copies.
    if (i < n) changed |= Eight<kType>(px + n - 8, LoadValues8(values + n - 8), next + n - 8) << (n - 8);
#else
    for (int i = 0; i < n; ++i) {
        const int nv = values[i] < 0 ? -1 : ApplyDrawType(kType, px[i], values[i]);
        next[i] = nv < 0 ? px[i] : static_cast<uint8_t>(nv);
        if (nv >= 0) changed |= uint64_t{1} << i;
    }
#endif
    if (!changed) return;
    CaptureTile(dc, tile, captureSlot);
    std::memcpy(px, next, static_cast<size_t>(n));
    dc.AddDirty(x + std::countr_zero(changed), y);
    dc.AddDirty(x + 63 - std::countl_zero(changed), y);
}

template <DrawType kType>
void SpanUngated(DrawContext& dc, int x, int y, const int16_t* values, int count, bool padded) {
    TileImage& img = *dc.target;
    int i = 0;
    while (i < count) {
        if (values[i] < 0) {
            ++i;
            continue;
        }
        const TilePos p = img.TileOf(x + i, y);
        // Pixels up to the end of this tile's row: the column inside the tile counts from
        // the image's origin, which need not be a multiple of 64.
        const int runEnd = std::min(count, i + (kTileSide - (p.offset & 63)));
        uint8_t* tile = p.inside ? img.TileSlot(p.tx, p.ty) : nullptr;
        if (!TileImage::IsTile(tile)) tile = nullptr;
        TileImage* cap = dc.captureImage == &img ? nullptr : dc.captureImage;
        const bool captureOk = !cap || !cap->HasTable() ||
                               (cap->TilesX() == img.TilesX() && cap->TilesY() == img.TilesY());
        if (!tile || !captureOk) {
            // Growing the table, allocating the tile and the unusual capture cases are
            // the per-pixel write's business; once it made the tile, the rest runs here.
            img.SetPixelCapture(dc, x + i, y, values[i]);
            ++i;
            continue;
        }
        uint8_t** slot = cap && cap->HasTable() ? &cap->TileSlot(p.tx, p.ty) : nullptr;
        SpanInTile<kType>(dc, tile, slot, tile + p.offset, x + i, y, values + i, runEnd - i, padded);
        i = runEnd;
    }
}

}  // namespace

namespace {

void WriteSpanWith(DrawContext& dc, int x, int y, const int16_t* values, int count, bool padded) {
    if (dc.pixelSink == PixelSink::WriteWithCapture && dc.target && dc.Ungated()) {
        switch (dc.drawType) {
            case DrawType::Overlay: SpanUngated<DrawType::Overlay>(dc, x, y, values, count, padded); return;
            case DrawType::Compare: SpanUngated<DrawType::Compare>(dc, x, y, values, count, padded); return;
            case DrawType::Overwrite:
                SpanUngated<DrawType::Overwrite>(dc, x, y, values, count, padded);
                return;
            case DrawType::Erase: SpanUngated<DrawType::Erase>(dc, x, y, values, count, padded); return;
            default: break;
        }
    }
    for (int i = 0; i < count; ++i)
        if (values[i] >= 0) WritePixel(dc, x + i, y, values[i]);
}

}  // namespace

void WriteSpan(DrawContext& dc, int x, int y, const int16_t* values, int count) {
    WriteSpanWith(dc, x, y, values, count, false);
}

void WriteSpanPadded(DrawContext& dc, int x, int y, const int16_t* values, int count) {
    WriteSpanWith(dc, x, y, values, count, true);
}

void PlotPoint(DrawContext& dc, int x, int y, int v, PlotKind kind) {
    switch (kind) {
        case PlotKind::Plot1: WriteWithCapture(dc, x, y, v); break;
        case PlotKind::Plot2:
            WriteWithCapture(dc, x, y, v);
            WriteWithCapture(dc, x + 1, y, v);
            WriteWithCapture(dc, x, y + 1, v);
            WriteWithCapture(dc, x + 1, y + 1, v);
            break;
        case PlotKind::Plot3:
            WriteWithCapture(dc, x, y, v);
            WriteWithCapture(dc, x - 1, y, v);
            WriteWithCapture(dc, x, y - 1, v);
            WriteWithCapture(dc, x + 1, y, v);
            WriteWithCapture(dc, x, y + 1, v);
            break;
    }
}

}  // namespace nibora
