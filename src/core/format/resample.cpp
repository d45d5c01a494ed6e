#include "format/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "image/grey_image.h"
#include "image/image_size.h"
#include "image/rgb_image.h"
#include "util/progress.h"
#include "util/try_alloc.h"

namespace nibora {

namespace {

// Source indices are 16-bit.
constexpr int kMaxSourceLength = 65536;

// The row pass filters this many doubles per source column at once: 8 rows of a plane,
// or 2 rows of blue, green, red and a spare lane. Each lane keeps its own sum in tap
// order, so the result is the plain per-pixel sum, while the lanes run side by side.
constexpr int kLanes = 8;

uint8_t ToByte(double sum) {
    const double v = sum + 0.5;
    if (!(v >= 1.0)) return 0;  // floor of anything below 1 clamps to 0
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(static_cast<int>(v));
}

// Sums taps of one output index over kLanes interleaved columns.
inline void SumTaps(const double* columns, const uint16_t* index, const double* weight,
                    int taps, double* acc) {
    double a[kLanes] = {};
    for (int k = 0; k < taps; ++k) {
        const double w = weight[k];
        const double* p = columns + static_cast<size_t>(index[k]) * kLanes;
        for (int l = 0; l < kLanes; ++l) a[l] += w * p[l];
    }
    for (int l = 0; l < kLanes; ++l) acc[l] = a[l];
}

// Row pass: source rows y0 .. y0 + count - 1 into the same rows of the intermediate image.
void FilterRows(ResampleRows& rows, int y0, int count, int srcW, int outW, PixelLayout layout,
                const ResampleTaps& taps, std::vector<double>& columns,
                std::vector<uint8_t>& inter) {
    const int bpp = LayoutBytes(layout);
    const size_t interRow = static_cast<size_t>(outW) * bpp;
    std::fill(columns.begin(), columns.end(), 0.0);
    for (int r = 0; r < count; ++r) {
        const uint8_t* src = rows.SourceRow(y0 + r);
        if (layout == PixelLayout::Plane8) {
            for (int x = 0; x < srcW; ++x) columns[static_cast<size_t>(x) * kLanes + r] = src[x];
        } else {
            for (int x = 0; x < srcW; ++x) {
                double* c = &columns[static_cast<size_t>(x) * kLanes + r * 4];
                c[0] = src[4 * x];
                c[1] = src[4 * x + 1];
                c[2] = src[4 * x + 2];
            }
        }
    }
    double acc[kLanes];
    for (int j = 0; j < outW; ++j) {
        const size_t t = static_cast<size_t>(j) * taps.taps;
        SumTaps(columns.data(), &taps.index[t], &taps.weight[t], taps.taps, acc);
        for (int r = 0; r < count; ++r) {
            uint8_t* out = &inter[static_cast<size_t>(y0 + r) * interRow + static_cast<size_t>(j) * bpp];
            if (layout == PixelLayout::Plane8) {
                out[0] = ToByte(acc[r]);
            } else {
                out[0] = ToByte(acc[r * 4]);
                out[1] = ToByte(acc[r * 4 + 1]);
                out[2] = ToByte(acc[r * 4 + 2]);
            }
        }
    }
}

// Column pass for output row j: the weighted rows of the intermediate image summed in tap
// order, a whole row at a time.
void FilterColumns(const uint8_t* inter, size_t rowBytes, const uint16_t* index,
                   const double* weight, int taps, double* acc, uint8_t* out, PixelLayout layout) {
    std::fill(acc, acc + rowBytes, 0.0);
    for (int k = 0; k < taps; ++k) {
        const double w = weight[k];
        const uint8_t* row = inter + static_cast<size_t>(index[k]) * rowBytes;
        for (size_t i = 0; i < rowBytes; ++i) acc[i] += w * row[i];
    }
    if (layout == PixelLayout::Plane8) {
        for (size_t i = 0; i < rowBytes; ++i) out[i] = ToByte(acc[i]);
    } else {
        for (size_t i = 0; i < rowBytes; i += 4) {
            out[i] = ToByte(acc[i]);
            out[i + 1] = ToByte(acc[i + 1]);
            out[i + 2] = ToByte(acc[i + 2]);
        }
    }
}

class BufferRows final : public ResampleRows {
public:
    BufferRows(uint8_t* dst, const uint8_t* src, size_t srcRow, size_t dstRow)
        : dst_(dst), src_(src), srcRow_(srcRow), dstRow_(dstRow) {}
    const uint8_t* SourceRow(int y) override { return src_ + static_cast<size_t>(y) * srcRow_; }
    uint8_t* DestRow(int y) override { return dst_ + static_cast<size_t>(y) * dstRow_; }

private:
    uint8_t* dst_;
    const uint8_t* src_;
    size_t srcRow_;
    size_t dstRow_;
};

}  // namespace

double LanczosWeight(double x, int radius) {
    const double a = std::fabs(x);
    if (a < 0x1.0p-52) return 1.0;
    if (a >= radius) return 0.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) * std::sin(px / radius) / (px * px / radius);
}

bool ResampleTaps::Build(int srcLength, int outLength, LanczosKernel kernel) {
    taps = 0;
    index.clear();
    weight.clear();
    if (srcLength <= 0 || outLength <= 0 || srcLength > kMaxSourceLength) return false;
    const int radius = LanczosRadius(kernel);
    const int64_t s = srcLength;
    const int64_t n = outLength;
    const bool reduce = n < s;
    const int t = reduce ? static_cast<int>((n + 2 * radius * s - 1) / n) : 6;
    const size_t total = static_cast<size_t>(n) * static_cast<size_t>(t);
    if (!TryAssign(index, total, uint16_t{0}) || !TryAssign(weight, total, 0.0)) {
        index.clear();
        weight.clear();
        return false;
    }
    taps = t;
    const double sd = static_cast<double>(s);
    const double nd = static_cast<double>(n);
    for (int64_t j = 0; j < n; ++j) {
        uint16_t* idx = &index[static_cast<size_t>(j) * t];
        double* w = &weight[static_cast<size_t>(j) * t];
        const double centre = static_cast<double>(j) + 0.5;
        int64_t s0;
        double c = 0;
        if (reduce) {
            s0 = static_cast<int64_t>(std::floor(sd * (centre - radius) / nd + 0.5));
        } else {
            c = sd * centre / nd;
            s0 = static_cast<int64_t>(std::floor(c - 2.5));
        }
        double sum = 0;
        for (int k = 0; k < t; ++k) {
            const int64_t f = s0 + k;
            idx[k] = static_cast<uint16_t>(std::clamp<int64_t>(f, 0, s - 1));
            w[k] = reduce ? LanczosWeight(nd * (static_cast<double>(f) + 0.5) / sd - centre, radius)
                          : LanczosWeight(static_cast<double>(s0) + 0.5 - c + k, radius);
            sum += w[k];
        }
        // The kernel's sum over a window of whole pixels never vanishes; the guard keeps a
        // pathological table finite instead of filling it with NaN.
        if (sum != 0) {
            for (int k = 0; k < t; ++k) w[k] /= sum;
        }
    }
    return true;
}

bool Resample(ResampleRows& rows, int srcW, int srcH, int outW, int outH, LanczosKernel kernel,
              PixelLayout layout, Progress* progress) {
    const int bpp = LayoutBytes(layout);
    const size_t interBytes = ImageBytes(outW, srcH, static_cast<uint64_t>(outW) * bpp);
    if (srcW <= 0 || srcH <= 0 || outH <= 0 || interBytes == 0) return false;
    if (srcW > kMaxSourceLength || srcH > kMaxSourceLength) return false;
    const size_t rowBytes = static_cast<size_t>(outW) * bpp;

    std::vector<uint8_t> inter;
    std::vector<double> buffer;
    ResampleTaps taps;
    if (!TryAssign(inter, interBytes, uint8_t{0})) return false;
    if (!taps.Build(srcW, outW, kernel)) return false;
    if (!TryAssign(buffer, static_cast<size_t>(srcW) * kLanes, 0.0)) return false;
    if (progress) {
        progress->SetRange(srcH + outH);
        progress->SetStep(1);
    }

    const int rowsPerBlock = layout == PixelLayout::Plane8 ? kLanes : kLanes / 4;
    for (int y = 0; y < srcH; y += rowsPerBlock) {
        const int count = std::min(rowsPerBlock, srcH - y);
        FilterRows(rows, y, count, srcW, outW, layout, taps, buffer, inter);
        if (progress) {
            for (int r = 0; r < count; ++r) progress->Step();
        }
    }

    if (!taps.Build(srcH, outH, kernel)) return false;
    if (!TryAssign(buffer, rowBytes, 0.0)) return false;
    for (int j = 0; j < outH; ++j) {
        const size_t t = static_cast<size_t>(j) * taps.taps;
        FilterColumns(inter.data(), rowBytes, &taps.index[t], &taps.weight[t], taps.taps,
                      buffer.data(), rows.DestRow(j), layout);
        rows.DestRowDone(j);
        if (progress) progress->Step();
    }
    return true;
}

bool Resample(uint8_t* dst, const uint8_t* src, int srcW, int srcH, int outW, int outH,
              LanczosKernel kernel, PixelLayout layout, Progress* progress) {
    if (!dst || !src || srcW <= 0 || outW <= 0) return false;
    const int bpp = LayoutBytes(layout);
    BufferRows rows(dst, src, static_cast<size_t>(srcW) * bpp, static_cast<size_t>(outW) * bpp);
    return Resample(rows, srcW, srcH, outW, outH, kernel, layout, progress);
}

bool Resample(GreyImage& dst, const GreyImage& src, LanczosKernel kernel, Progress* progress) {
    if (dst.Empty() || src.Empty()) return false;
    return Resample(dst.Data(), src.Data(), src.Width(), src.Height(), dst.Width(), dst.Height(),
                    kernel, PixelLayout::Plane8, progress);
}

bool Resample(RgbImage& dst, const RgbImage& src, LanczosKernel kernel, Progress* progress) {
    if (dst.Empty() || src.Empty()) return false;
    return Resample(reinterpret_cast<uint8_t*>(dst.Bits()),
                    reinterpret_cast<const uint8_t*>(src.Bits()), src.Width(), src.Height(),
                    dst.Width(), dst.Height(), kernel, PixelLayout::Bgrx32, progress);
}

}  // namespace nibora
