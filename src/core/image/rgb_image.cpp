/*
 * Holds a 32-bit image as one unpadded array of words and draws, copies, resamples and previews on
 * it. Most rect operations first cut their rect with ClipRect and then write rows directly, while
 * lines and outlines go pixel by pixel through a bounds check. StretchFrom builds weight tables
 * for both axes before it touches a pixel. Greys are inverted on the way in and out: a byte v
 * shows as 255 - v, so 0 is white. Create must have succeeded before Row is used, since Row itself
 * checks nothing.
 */
#include "image/rgb_image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "image/bit_image.h"
#include "image/grey_image.h"
#include "image/image_size.h"
#include "image/line_walk.h"
#include "util/try_alloc.h"

namespace nibora {

namespace {

constexpr uint32_t kNeutralGrey = 0x808080;

// Puts 255 - v into blue, green and red and leaves the fourth byte 0; v must lie in 0..255. For v
// = 64 the result is 0xBFBFBF.
uint32_t GreyWord(int v) {
    return static_cast<uint32_t>(255 - v) * 0x010101u;
}

// Clips the rect (x, y, w, h) to a width x height image; false when nothing remains.
bool ClipRect(int& x, int& y, int& w, int& h, int width, int height) {
    // The sums are 64-bit so that x + w cannot overflow for a rect near the int limits. A negative
    // w or h gives x2 <= x1 or y2 <= y1 and counts as empty.
    int64_t x1 = std::max<int64_t>(x, 0), y1 = std::max<int64_t>(y, 0);
    int64_t x2 = std::min<int64_t>(int64_t{x} + w, width);
    int64_t y2 = std::min<int64_t>(int64_t{y} + h, height);
    if (x2 <= x1 || y2 <= y1) return false;
    x = static_cast<int>(x1);
    y = static_cast<int>(y1);
    w = static_cast<int>(x2 - x1);
    h = static_cast<int>(y2 - y1);
    return true;
}

// Resampling weights of one axis: for every destination index, the first source index and
// its weights (kWeightBits fraction bits, summing to exactly 1).
constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;

// The weights of all destination pixels lie in one array; those of pixel x run from offset[x] up
// to offset[x + 1] and belong to consecutive source pixels from first[x].
struct AxisTaps {
    std::vector<int32_t> first;   // first source index per destination index
    std::vector<int32_t> offset;  // start of its weights in weights; offset[n] is the end
    std::vector<int32_t> weights;
};

// Area averaging when shrinking: destination pixel x covers the source interval
// [x * src / dst, (x + 1) * src / dst), each source pixel weighted by its overlap.
// Bilinear between the two nearest source centres when growing.
AxisTaps BuildTaps(int srcLen, int dstLen) {
    AxisTaps t;
    t.first.resize(dstLen);
    t.offset.resize(static_cast<size_t>(dstLen) + 1);
    // A shrunk pixel can touch srcLen / dstLen + 2 source pixels at most, because it may cut one
    // at either end.
    t.weights.reserve(static_cast<size_t>(dstLen) * (dstLen < srcLen ? srcLen / dstLen + 2 : 2));
    const int64_t s = srcLen, d = dstLen;
    for (int64_t x = 0; x < d; ++x) {
        t.offset[x] = static_cast<int32_t>(t.weights.size());
        if (dstLen < srcLen) {
            // In units where a source pixel is d long and a destination pixel s long.
            const int64_t lo = x * s, hi = (x + 1) * s;
            // hi is exclusive, hence hi - 1. For 5 pixels onto 2, pixel 0 has lo = 0 and hi = 5,
            // so it takes source pixels 0 to 2 with overlaps 2, 2 and 1.
            const int64_t i0 = lo / d, i1 = (hi - 1) / d;
            t.first[x] = static_cast<int32_t>(i0);
            // Rounding leftovers go to the largest weight so that the sum is exactly one.
            const size_t start = t.weights.size();
            size_t largest = start;
            int32_t sum = 0;
            for (int64_t i = i0; i <= i1; ++i) {
                const int64_t overlap = std::min((i + 1) * d, hi) - std::max(i * d, lo);
                const auto w = static_cast<int32_t>((overlap * kWeightOne + s / 2) / s);
                // The first test is needed because largest does not point at a stored weight until
                // the first push.
                if (t.weights.size() == start || w > t.weights[largest]) largest = t.weights.size();
                t.weights.push_back(w);
                sum += w;
            }
            // For the overlaps 2, 2, 1 of 5 the rounded weights are 6554, 6554 and 3277, one more
            // than 16384, so the first drops to 6553. Without this a flat area would change its
            // value slightly.
            t.weights[largest] += kWeightOne - sum;
        } else {
            // Source position of the destination centre: (2x + 1) * s / (2d) - 1/2.
            int64_t num = (2 * x + 1) * s - d;
            // The outermost destination centres lie before the first source centre; they take the
            // first source pixel unmixed.
            if (num < 0) num = 0;
            int64_t i0 = num / (2 * d);
            const int64_t frac = num % (2 * d);
            // One weight is enough on an exact hit, and at the last source pixel there is no right
            // neighbour to read. Equal lengths always give frac = 0, so that axis is copied
            // unchanged.
            if (i0 >= s - 1 || frac == 0) {
                t.first[x] = static_cast<int32_t>(std::min(i0, s - 1));
                t.weights.push_back(kWeightOne);
            } else {
                // For 2 pixels onto 4, x = 1 has num = 2 and frac = 2 of 8, so w1 is 4096 and the
                // left pixel keeps 12288.
                const auto w1 = static_cast<int32_t>((frac * kWeightOne + d) / (2 * d));
                t.first[x] = static_cast<int32_t>(i0);
                t.weights.push_back(kWeightOne - w1);
                t.weights.push_back(w1);
            }
        }
    }
    t.offset[d] = static_cast<int32_t>(t.weights.size());
    return t;
}

}  // namespace

// The old pixels go first, so a failure at any later step leaves an empty image, and the size is
// set only once the storage exists.
bool RgbImage::Create(int w, int h) {
    Free();
    size_t bytes = ImageBytes(w, h, static_cast<uint64_t>(w) * 4);
    if (bytes == 0) return false;
    if (!TryAssign(pixels_, bytes / 4, 0u)) return false;
    width_ = w;
    height_ = h;
    return true;
}

void RgbImage::Free() {
    // Swapping with a temporary gives the memory back; clear() would keep the capacity.
    decltype(pixels_)().swap(pixels_);
    width_ = height_ = 0;
}

void RgbImage::Fill(uint32_t value) {
    std::fill(pixels_.begin(), pixels_.end(), value);
}

void RgbImage::FillRect(int x, int y, int w, int h, uint32_t value) {
    if (!ClipRect(x, y, w, h, width_, height_)) return;
    for (int i = 0; i < h; ++i) std::fill_n(Row(y + i) + x, w, value);
}

uint32_t* RgbImage::PixelAddress(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return Row(y) + x;
}

const uint32_t* RgbImage::PixelAddress(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return Row(y) + x;
}

uint32_t RgbImage::GetPixel(int x, int y) const {
    const uint32_t* p = PixelAddress(x, y);
    return p ? *p : 0;
}

// The value is 64-bit so that kInvertPixel stays distinct from the word 0xFFFFFFFF. Inverting
// leaves the fourth byte alone, and doing it twice restores the pixel.
void RgbImage::SetPixel(int x, int y, int64_t value) {
    uint32_t* p = PixelAddress(x, y);
    if (!p) return;
    if (value == kInvertPixel)
        *p ^= 0xFFFFFFu;
    else
        *p = static_cast<uint32_t>(value);
}

void RgbImage::SetGrey(int x, int y, int v) {
    uint32_t* p = PixelAddress(x, y);
    if (p) *p = (*p & 0xFF000000u) | (GreyWord(v & 0xFF) & 0xFFFFFFu);
}

// w and h shrink in both clips, and each clip must shift the other image's corner by the same
// amount to keep pixels paired. With sx = -3, x = 5 and w = 10, the source clip gives sx = 0, w =
// 7 and x = 8.
void RgbImage::CopyRect(int x, int y, const RgbImage& src, int sx, int sy, int w, int h) {
    // Clip against the source, then the target, moving both corners together.
    int cx = sx, cy = sy;
    if (!ClipRect(cx, cy, w, h, src.width_, src.height_)) return;
    x += cx - sx;
    y += cy - sy;
    sx = cx;
    sy = cy;
    int tx = x, ty = y;
    if (!ClipRect(tx, ty, w, h, width_, height_)) return;
    sx += tx - x;
    sy += ty - y;
    // Rows are visited bottom-up when copying downwards within one image.
    const bool upwards = &src == this && ty > sy;
    for (int k = 0; k < h; ++k) {
        const int i = upwards ? h - 1 - k : k;
        // Within one image a source and target row can overlap when ty equals sy, which memcpy
        // does not allow.
        std::memmove(Row(ty + i) + tx, src.Row(sy + i) + sx, static_cast<size_t>(w) * 4);
    }
}

// Each output row is built in two passes: the source rows it needs are summed by weight into acc,
// then acc is summed along x. Everything that can throw is allocated before the first pixel is
// written, which is what keeps this image unchanged on failure.
bool RgbImage::StretchFrom(const RgbImage& src) {
    if (Empty() || src.Empty()) return false;
    if (&src == this) return true;
    try {
        const AxisTaps tx = BuildTaps(src.width_, width_);
        const AxisTaps ty = BuildTaps(src.height_, height_);
        const size_t sw = static_cast<size_t>(src.width_);
        std::vector<uint32_t> acc(sw * 4);
        for (int y = 0; y < height_; ++y) {
            // Vertical pass into acc (14 fraction bits), then horizontal (28), rounded.
            std::fill(acc.begin(), acc.end(), 0u);
            for (int k = ty.offset[y]; k < ty.offset[y + 1]; ++k) {
                const uint32_t w = static_cast<uint32_t>(ty.weights[k]);
                const auto* s = reinterpret_cast<const uint8_t*>(src.Row(ty.first[y] + k - ty.offset[y]));
                // The weights of a row sum to 16384, so a byte sum stays at or below 255 * 16384
                // and fits 32 bits. The second pass multiplies by up to 16384 again and needs 64.
                for (size_t i = 0; i < sw * 4; ++i) acc[i] += w * s[i];
            }
            auto* out = reinterpret_cast<uint8_t*>(Row(y));
            for (int x = 0; x < width_; ++x) {
                uint64_t sum[4] = {0, 0, 0, 0};
                const uint32_t* a = acc.data() + static_cast<size_t>(tx.first[x]) * 4;
                for (int k = tx.offset[x]; k < tx.offset[x + 1]; ++k, a += 4) {
                    const uint64_t w = static_cast<uint64_t>(tx.weights[k]);
                    for (int c = 0; c < 4; ++c) sum[c] += w * a[c];
                }
                for (int c = 0; c < 4; ++c) {
                    // Adding half of 1 << 28 before the shift rounds to the nearest value.
                    const uint64_t v = (sum[c] + (uint64_t{1} << (2 * kWeightBits - 1))) >> (2 * kWeightBits);
                    out[x * 4 + c] = static_cast<uint8_t>(std::min<uint64_t>(v, 255));
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// The walk visits each pixel once, so drawing the same line again with kInvertPixel removes it.
void RgbImage::Line(int x1, int y1, int x2, int y2, int64_t value) {
    WalkLine<18>(x1, y1, x2, y2, [&](int x, int y) { SetPixel(x, y, value); });
}

void RgbImage::Frame(int x, int y, int w, int h, uint32_t value) {
    WalkFrame(x, y, w, h, [&](int px, int py) {
        if (uint32_t* p = PixelAddress(px, py)) *p = value;
    });
}

void RgbImage::FrameClipped(int x, int y, int w, int h, int64_t value) {
    WalkFrame(x, y, w, h, [&](int px, int py) { SetPixel(px, py, value); });
}

// The phase comes from image coordinates, not from the rect, so neighbouring rects join without a
// seam. Pixel (5, 2) is c2, and (5, 6) is c1 again.
void RgbImage::Checker(int x, int y, int w, int h, uint32_t c1, uint32_t c2) {
    if (!ClipRect(x, y, w, h, width_, height_)) return;
    for (int i = y; i < y + h; ++i) {
        uint32_t* row = Row(i);
        const int rowPhase = (i >> 2) & 1;
        for (int j = x; j < x + w; ++j) row[j] = (((j >> 2) & 1) ^ rowPhase) == 0 ? c1 : c2;
    }
}

void RgbImage::PaintMask(int x, int y, const uint8_t* mask, int w, int h, uint32_t value,
                         int strideBytes) {
    if (mask == nullptr || w <= 0 || h <= 0) return;
    const size_t stride = strideBytes > 0 ? static_cast<size_t>(strideBytes)
                                          : (static_cast<size_t>(w) + 7) / 8;
    // j0..j1 and i0..i1 are the mask columns and rows that land inside the image, so the loops
    // need no further test. With x = -3 the first column used is 3; a mask wholly outside gives
    // empty ranges.
    const int j0 = std::max(0, -x), j1 = static_cast<int>(std::min<int64_t>(w, int64_t{width_} - x));
    const int i0 = std::max(0, -y), i1 = static_cast<int>(std::min<int64_t>(h, int64_t{height_} - y));
    for (int i = i0; i < i1; ++i) {
        const uint8_t* bits = mask + static_cast<size_t>(i) * stride;
        uint32_t* row = Row(y + i);
        // Column 10, for example, is read from byte 1, bit 5.
        for (int j = j0; j < j1; ++j)
            if ((bits[j >> 3] >> (7 - (j & 7))) & 1) row[x + j] = value;
    }
}

void RgbImage::PaintMask(int x, int y, const BitImage& mask, uint32_t value) {
    if (mask.Empty()) return;
    PaintMask(x, y, mask.Data(), mask.Width(), mask.Height(), value, mask.Stride());
}

void RgbImage::PreviewTexture(const GreyImage& bytes, int x, int y, int w, int h) {
    if (bytes.Empty()) {
        Fill(kNeutralGrey);
        return;
    }
    // The corner is remembered before clipping because the pattern starts there. Clipping only
    // raises x and y, so the remainders below are never negative.
    const int ox = x, oy = y;
    if (!ClipRect(x, y, w, h, width_, height_)) return;
    for (int i = y; i < y + h; ++i) {
        uint32_t* row = Row(i);
        const uint8_t* texRow = bytes.Row((i - oy) % bytes.Height());
        int u = (x - ox) % bytes.Width();
        for (int j = x; j < x + w; ++j) {
            row[j] = GreyWord(texRow[u]);
            if (++u == bytes.Width()) u = 0;
        }
    }
}

void RgbImage::PreviewBytesScaled(const GreyImage& bytes) {
    // Must come before the divisions, since side would be 0.
    if (Empty()) return;
    Fill(kNeutralGrey);
    if (bytes.Empty()) return;
    const int side = std::min(width_, height_);
    // Steps have 16 fraction bits and are rounded down, so the index stays below the source size.
    // With 100 columns on side 64 the step is 102400, and x = 63 reads column 98.
    const int64_t stepX = (int64_t{bytes.Width()} << 16) / side;
    const int64_t stepY = (int64_t{bytes.Height()} << 16) / side;
    for (int y = 0; y < side; ++y) {
        const uint8_t* src = bytes.Row(static_cast<int>((y * stepY) >> 16));
        uint32_t* row = Row(y);
        for (int x = 0; x < side; ++x) row[x] = GreyWord(src[(x * stepX) >> 16]);
    }
}

// The fourth byte is ignored when comparing but replaced by that of to when storing.
void RgbImage::ReplaceColour(int x, int y, int w, int h, uint32_t from, uint32_t to) {
    if (!ClipRect(x, y, w, h, width_, height_)) return;
    from &= 0xFFFFFFu;
    for (int i = y; i < y + h; ++i) {
        uint32_t* row = Row(i);
        for (int j = x; j < x + w; ++j)
            if ((row[j] & 0xFFFFFFu) == from) row[j] = to;
    }
}

bool RgbImage::ToGreyImage(GreyImage& bytes, bool useAlpha) const {
    if (Empty()) {
        bytes.Free();
        return false;
    }
    if (!bytes.Create(width_, height_)) return false;
    // One run over all pixels works because rows have no padding. Without useAlpha only blue is
    // read, so a grey image gives back the values it was drawn from.
    const size_t n = static_cast<size_t>(width_) * height_;
    uint8_t* out = bytes.Data();
    const uint32_t* in = pixels_.data();
    if (useAlpha)
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] >> 24);
    else
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(255 - (in[i] & 0xFF));
    return true;
}

}  // namespace nibora
