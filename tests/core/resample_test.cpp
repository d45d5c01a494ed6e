// Lanczos resampler: exact bytes against a plain per-pixel double-precision reference, the
// tap tables, the identity at equal sizes, the kept fourth byte and refused sizes.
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

TEST(Resample, MatchesThePerPixelReferenceExactly) {
    std::mt19937 rng(13);
    std::uniform_int_distribution<int> side(1, 28);
    for (int round = 0; round < 48; ++round) {
        const int sw = side(rng), sh = side(rng);
        // Reductions, enlargements and equal sizes on either axis, including 1 pixel.
        const int ow = round % 5 == 0 ? sw : side(rng);
        const int oh = round % 7 == 0 ? sh : side(rng);
        const auto kernel = round % 2 ? LanczosKernel::Lanczos3 : LanczosKernel::Lanczos2;
        const int radius = round % 2 ? 3 : 2;
        const bool rgb = (round / 2) % 2;
        const int channels = rgb ? 4 : 1;
        const auto src = TestPicture(size_t(sw) * sh * channels, rng);
        // The destination's fourth bytes must come through untouched.
        const auto before = TestPicture(size_t(ow) * oh * channels, rng);
        auto dst = before;
        ASSERT_TRUE(Resample(dst.data(), src.data(), sw, sh, ow, oh, kernel,
                             rgb ? PixelLayout::Bgrx32 : PixelLayout::Plane8));
        const auto want = RefResample(src, sw, sh, ow, oh, radius, channels, rgb ? 3 : 1, before);
        ASSERT_EQ(dst, want) << sw << "x" << sh << " -> " << ow << "x" << oh << " radius "
                             << radius << (rgb ? " 32-bit" : " 8-bit");
    }
}

TEST(Resample, LargeReductionMatchesReference) {
    // Wide kernels: 300 -> 7 with Lanczos3 spreads each output over 258 source pixels.
    std::mt19937 rng(5);
    const auto src = TestPicture(300 * 9, rng);
    std::vector<uint8_t> dst(7 * 4, 0);
    ASSERT_TRUE(Resample(dst.data(), src.data(), 300, 9, 7, 4, LanczosKernel::Lanczos3,
                         PixelLayout::Plane8));
    EXPECT_EQ(dst, RefResample(src, 300, 9, 7, 4, 3, 1, 1, std::vector<uint8_t>(28, 0)));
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
