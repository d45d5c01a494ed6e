// Lanczos resampler: exact bytes against a plain per-pixel double-precision reference, the
// tap tables, the identity at equal sizes, the kept fourth byte and refused sizes; every
// kernel set the processor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "format/resample.h"
#include "image/grey_image.h"
#include "image/rgb_image.h"
#include "util/progress.h"

namespace nibora {
namespace {

// --- reference: every weight computed where it is used, straight from the formulas ---

double RefKernel(double x, int r) {
    if (std::fabs(x) < std::ldexp(1.0, -52)) return 1.0;
    if (std::fabs(x) >= r) return 0.0;
    const double pi = 3.14159265358979323846;
    return std::sin(pi * x) * std::sin(pi * x / r) / ((pi * x) * (pi * x) / r);
}

// Value of output index j along an axis of length s -> n; at(i) reads source index i.
template <class At>
uint8_t RefAxis(int s, int n, int j, int r, At at) {
    std::vector<double> w;
    std::vector<int> idx;
    w.reserve(2 * r * s / n + 8);
    idx.reserve(2 * r * s / n + 8);
    if (n < s) {
        const int t = (n + 2 * r * s - 1) / n;
        const long s0 = static_cast<long>(std::floor(double(s) * (j + 0.5 - r) / n + 0.5));
        for (int k = 0; k < t; ++k) {
            const long f = s0 + k;
            w.push_back(RefKernel(double(n) * (f + 0.5) / s - (j + 0.5), r));
            idx.push_back(static_cast<int>(std::min<long>(std::max<long>(f, 0), s - 1)));
        }
    } else {
        const double c = double(s) * (j + 0.5) / n;
        const long s0 = static_cast<long>(std::floor(c - 2.5));
        for (int k = 0; k < 6; ++k) {
            w.push_back(RefKernel(s0 + 0.5 - c + k, r));
            idx.push_back(static_cast<int>(std::min<long>(std::max<long>(s0 + k, 0), s - 1)));
        }
    }
    double total = 0;
    for (double v : w) total += v;
    double sum = 0;
    for (size_t k = 0; k < w.size(); ++k) sum += w[k] / total * at(idx[k]);
    const double v = std::floor(sum + 0.5);
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// channels bytes per pixel, of which the first `used` are resampled.
std::vector<uint8_t> RefResample(const std::vector<uint8_t>& src, int sw, int sh, int ow, int oh,
                                 int r, int channels, int used, std::vector<uint8_t> dst) {
    std::vector<uint8_t> mid(static_cast<size_t>(ow) * sh * channels);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < ow; ++x)
            for (int c = 0; c < used; ++c)
                mid[(size_t(y) * ow + x) * channels + c] = RefAxis(sw, ow, x, r, [&](int i) {
                    return src[(size_t(y) * sw + i) * channels + c];
                });
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x)
            for (int c = 0; c < used; ++c)
                dst[(size_t(y) * ow + x) * channels + c] = RefAxis(sh, oh, y, r, [&](int i) {
                    return mid[(size_t(i) * ow + x) * channels + c];
                });
    return dst;
}

// Noise with flat black and white runs: the runs make the kernel's lobes overshoot, so
// the clamping at both ends is exercised.
std::vector<uint8_t> TestPicture(size_t bytes, std::mt19937& rng) {
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        const uint32_t u = rng();
        v[i] = (u & 0x300) == 0 ? 0 : (u & 0x300) == 0x100 ? 255 : static_cast<uint8_t>(u);
    }
    return v;
}

// Every kernel set this build and processor run; each must give the reference's bytes.
std::vector<resample_detail::ResampleKernels> KernelSets() {
    using resample_detail::ResampleKernels;
    std::vector<ResampleKernels> sets;
    for (auto set : {ResampleKernels::Portable, ResampleKernels::Avx2}) {
        if (resample_detail::HasKernels(set)) sets.push_back(set);
    }
    return sets;
}

// Resamples with every kernel set and compares each with the reference.
void ExpectReference(const std::vector<uint8_t>& src, int sw, int sh, int ow, int oh, int radius, bool rgb,
                     const std::vector<uint8_t>& before) {
    const int channels = rgb ? 4 : 1;
    const auto want = RefResample(src, sw, sh, ow, oh, radius, channels, rgb ? 3 : 1, before);
    for (auto set : KernelSets()) {
        auto dst = before;
        ASSERT_TRUE(resample_detail::ResampleWith(set, dst.data(), src.data(), sw, sh, ow, oh,
                                                  radius == 3 ? LanczosKernel::Lanczos3 : LanczosKernel::Lanczos2,
                                                  rgb ? PixelLayout::Bgrx32 : PixelLayout::Plane8));
        ASSERT_EQ(dst, want) << "kernel set " << static_cast<int>(set) << ", " << sw << "x" << sh << " -> " << ow
                             << "x" << oh << " radius " << radius << (rgb ? " 32-bit" : " 8-bit");
    }
}

TEST(Resample, MatchesThePerPixelReferenceExactly) {
    std::mt19937 rng(13);
    std::uniform_int_distribution<int> side(1, 40);
    for (int round = 0; round < 64; ++round) {
        const int sw = side(rng), sh = side(rng);
        // Reductions, enlargements and equal sizes on either axis, including 1 pixel.
        const int ow = round % 5 == 0 ? sw : side(rng);
        const int oh = round % 7 == 0 ? sh : side(rng);
        const int radius = round % 2 ? 3 : 2;
        const bool rgb = (round / 2) % 2;
        const int channels = rgb ? 4 : 1;
        const auto src = TestPicture(size_t(sw) * sh * channels, rng);
        // The destination's fourth bytes must come through untouched.
        const auto before = TestPicture(size_t(ow) * oh * channels, rng);
        ExpectReference(src, sw, sh, ow, oh, radius, rgb, before);
    }
}

TEST(Resample, TallAndWideImagesMatchReference) {
    // Taller than the band of intermediate rows kept at once, wider than the kernels' blocks
    // of columns, with ragged ends; 300 -> 7 spreads each output over 258 source pixels, and
    // 2200 -> 1 has 13200 taps per output, too many for single-precision sums.
    struct Case {
        int sw, sh, ow, oh, radius;
    };
    std::mt19937 rng(21);
    for (const Case& c : {Case{75, 203, 33, 150, 3}, Case{70, 90, 141, 181, 2}, Case{300, 9, 7, 4, 3},
                          Case{2200, 3, 1, 2, 3}, Case{37, 260, 50, 64, 2}}) {
        for (bool rgb : {false, true}) {
            const int channels = rgb ? 4 : 1;
            const auto src = TestPicture(size_t(c.sw) * c.sh * channels, rng);
            ExpectReference(src, c.sw, c.sh, c.ow, c.oh, c.radius, rgb,
                            TestPicture(size_t(c.ow) * c.oh * channels, rng));
        }
    }
}

TEST(Resample, SumsOnARoundingStepMatchReference) {
    // Halving an image whose columns (or rows, or both) alternate between a and b pairs every
    // source pixel with one of the other value under the same weight: each sum is
    // (a + b) / 2, a rounding step when a + b is odd, where only the order of additions
    // decides the byte.
    std::mt19937 rng(3);
    for (int radius : {2, 3}) {
        for (int pattern = 0; pattern < 3; ++pattern) {
            for (bool rgb : {false, true}) {
                const int sw = 70, sh = 66, channels = rgb ? 4 : 1;
                std::vector<uint8_t> src(size_t(sw) * sh * channels);
                for (int y = 0; y < sh; ++y)
                    for (int x = 0; x < sw; ++x)
                        for (int ch = 0; ch < channels; ++ch) {
                            const bool odd = pattern == 0 ? x % 2 : pattern == 1 ? y % 2 : (x + y) % 2;
                            src[(size_t(y) * sw + x) * channels + ch] =
                                static_cast<uint8_t>(odd ? 100 + 37 * ch : 3 + 40 * ch);
                        }
                ExpectReference(src, sw, sh, sw / 2, sh / 2, radius, rgb,
                                TestPicture(size_t(sw / 2) * (sh / 2) * channels, rng));
            }
        }
    }
}

// Hands each source row out in one reused buffer, overwritten before every call, as a
// tiled image would.
class OneRowAtATime final : public ResampleRows {
public:
    OneRowAtATime(const std::vector<uint8_t>& src, size_t srcRow, std::vector<uint8_t>& dst, size_t dstRow)
        : src_(src), dst_(dst), srcRow_(srcRow), dstRow_(dstRow), row_(srcRow) {}
    const uint8_t* SourceRow(int y) override {
        std::copy_n(src_.begin() + static_cast<ptrdiff_t>(y * srcRow_), srcRow_, row_.begin());
        return row_.data();
    }
    uint8_t* DestRow(int y) override { return dst_.data() + y * dstRow_; }
    void DestRowDone(int y) override { done.push_back(y); }
    std::vector<int> done;

private:
    const std::vector<uint8_t>& src_;
    std::vector<uint8_t>& dst_;
    size_t srcRow_, dstRow_;
    std::vector<uint8_t> row_;
};

TEST(Resample, RowsHandedOutOneAtATime) {
    std::mt19937 rng(8);
    for (bool rgb : {false, true}) {
        const int channels = rgb ? 4 : 1, sw = 45, sh = 120, ow = 31, oh = 50;
        const auto src = TestPicture(size_t(sw) * sh * channels, rng);
        const auto before = TestPicture(size_t(ow) * oh * channels, rng);
        auto dst = before;
        OneRowAtATime rows(src, size_t(sw) * channels, dst, size_t(ow) * channels);
        RecordingProgress progress;
        ASSERT_TRUE(Resample(rows, sw, sh, ow, oh, LanczosKernel::Lanczos3,
                             rgb ? PixelLayout::Bgrx32 : PixelLayout::Plane8, &progress));
        EXPECT_EQ(dst, RefResample(src, sw, sh, ow, oh, 3, channels, rgb ? 3 : 1, before));
        std::vector<int> order(oh);
        for (int y = 0; y < oh; ++y) order[y] = y;
        EXPECT_EQ(rows.done, order);
        EXPECT_EQ(progress.range, sh + oh);
        EXPECT_EQ(progress.position, sh + oh);
    }
}

TEST(Resample, EqualSizesReproduceTheSource) {
    std::mt19937 rng(2);
    for (auto kernel : {LanczosKernel::Lanczos2, LanczosKernel::Lanczos3}) {
        GreyImage src, dst;
        ASSERT_TRUE(src.Create(37, 21));
        ASSERT_TRUE(dst.Create(37, 21));
        const auto bytes = TestPicture(37 * 21, rng);
        std::copy(bytes.begin(), bytes.end(), src.Data());
        ASSERT_TRUE(Resample(dst, src, kernel));
        EXPECT_TRUE(std::equal(src.Data(), src.Data() + 37 * 21, dst.Data()));

        RgbImage a, b;
        ASSERT_TRUE(a.Create(19, 23));
        ASSERT_TRUE(b.Create(19, 23));
        for (int i = 0; i < 19 * 23; ++i) a.Bits()[i] = rng() | 0xFF000000u;
        b.Fill(0x7F000000u);
        ASSERT_TRUE(Resample(b, a, kernel));
        for (int i = 0; i < 19 * 23; ++i)
            ASSERT_EQ(b.Bits()[i], (a.Bits()[i] & 0xFFFFFFu) | 0x7F000000u) << i;
    }
}

TEST(Resample, TapTables) {
    ResampleTaps taps;
    // 1000 -> 10 with Lanczos3: (10 + 6000 - 1) / 10 = 600 taps.
    ASSERT_TRUE(taps.Build(1000, 10, LanczosKernel::Lanczos3));
    EXPECT_EQ(taps.taps, 600);
    // Enlargement and equal size: always 6 taps, whatever the kernel.
    ASSERT_TRUE(taps.Build(10, 10, LanczosKernel::Lanczos2));
    EXPECT_EQ(taps.taps, 6);
    ASSERT_TRUE(taps.Build(3, 50, LanczosKernel::Lanczos3));
    EXPECT_EQ(taps.taps, 6);
    // Edge outputs repeat the edge pixel; every row of weights sums to 1.
    EXPECT_EQ(taps.index[0], 0);
    EXPECT_EQ(taps.index[49 * 6 + 5], 2);
    for (int j = 0; j < 50; ++j) {
        double sum = 0;
        for (int k = 0; k < 6; ++k) sum += taps.weight[j * 6 + k];
        EXPECT_NEAR(sum, 1.0, 1e-12) << j;
    }
    EXPECT_DOUBLE_EQ(LanczosWeight(0, 3), 1.0);
    EXPECT_NEAR(LanczosWeight(1, 3), 0.0, 1e-15);
    EXPECT_EQ(LanczosWeight(2, 2), 0.0);
    EXPECT_EQ(LanczosWeight(-3.5, 3), 0.0);
}

TEST(Resample, RefusesSizesOutOfRange) {
    std::vector<uint8_t> src(16, 9), dst(16, 1);
    for (auto [sw, sh, ow, oh] : {std::array{0, 4, 4, 4}, {4, 4, 0, 4}, {4, 4, 4, -1},
                                  {4, -2, 4, 4}}) {
        EXPECT_FALSE(Resample(dst.data(), src.data(), sw, sh, ow, oh, LanczosKernel::Lanczos2,
                              PixelLayout::Plane8));
    }
    EXPECT_EQ(dst, std::vector<uint8_t>(16, 1));
    // Source indices are 16-bit: a longer source is refused before anything is allocated.
    ResampleTaps taps;
    EXPECT_FALSE(taps.Build(70000, 10, LanczosKernel::Lanczos2));
    EXPECT_TRUE(taps.index.empty());
    GreyImage empty, out;
    ASSERT_TRUE(out.Create(2, 2));
    EXPECT_FALSE(Resample(out, empty, LanczosKernel::Lanczos3));
}

}  // namespace
}  // namespace nibora
