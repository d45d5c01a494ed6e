// The blend row kernels against the plain formulas, over every input where that is small.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "image/blend.h"

namespace nibora {
namespace {

using RowKernel = void (*)(uint32_t*, const uint8_t*, int, uint32_t, int);

// Four byte lanes see four different bijections of the same value, so that one row sweep
// puts every (d, c) pair through every byte position of the pixel.
uint32_t Spread(int v) {
    return static_cast<uint32_t>(v) | static_cast<uint32_t>(255 - v) << 8 |
           static_cast<uint32_t>(v ^ 0xA5) << 16 | static_cast<uint32_t>((v * 3) & 0xFF) << 24;
}

int Lane(uint32_t w, int k) {
    return static_cast<int>((w >> (8 * k)) & 0xFF);
}

int DisplayFormula(int d, int c, int t) {
    return d + static_cast<int>(std::floor((c - d) * t / 256.0));
}

int ExportFormula(int d, int c, int t) {
    const int p = (c - d) * t;
    return d + (p >= 0 ? p / 255 : -(-p / 255));  // truncation toward zero
}

// One row per colour value: pixel i has coverage t = i >> 8 and target d = i & 255; at
// opacity 128, t is the coverage itself. Checks all 256^3 (d, c, t) in each lane.
template <class Expect>
void SweepEveryInput(RowKernel kernel, int lanes, Expect expect) {
    std::vector<uint8_t> src(65536);
    std::vector<uint32_t> dst(65536);
    for (int i = 0; i < 65536; ++i) src[i] = static_cast<uint8_t>(i >> 8);
    int failures = 0;
    for (int c = 0; c < 256 && failures < 10; ++c) {
        const uint32_t colour = Spread(c);
        for (int i = 0; i < 65536; ++i) dst[i] = Spread(i & 255);
        kernel(dst.data(), src.data(), 65536, colour, 128);
        for (int i = 0; i < 65536; ++i) {
            const uint32_t before = Spread(i & 255);
            for (int k = 0; k < 4; ++k) {
                const int want = k < lanes ? expect(Lane(before, k), Lane(colour, k), i >> 8)
                                           : Lane(before, k);
                if (Lane(dst[i], k) != want && ++failures <= 10)
                    ADD_FAILURE() << "lane " << k << " d=" << Lane(before, k) << " c=" << Lane(colour, k)
                                  << " t=" << (i >> 8) << ": got " << Lane(dst[i], k) << ", want " << want;
            }
        }
    }
}

TEST(BlendDisplay, MatchesFloorFormulaForEveryInput) {
    SweepEveryInput(&BlendDisplayRow, 4, DisplayFormula);
}

TEST(BlendDisplay, PortableKernelMatchesFloorFormulaForEveryInput) {
    SweepEveryInput(&detail::BlendDisplayRowPortable, 4, DisplayFormula);
}

TEST(BlendExport, MatchesTruncatingFormulaAndKeepsFourthByte) {
    SweepEveryInput(&BlendExportRow, 3, ExportFormula);
}

TEST(BlendExport, PortableKernelMatchesTruncatingFormula) {
    SweepEveryInput(&detail::BlendExportRowPortable, 3, ExportFormula);
}

// Coverage and opacity combine as t = (a * op) >> 7; opacities above 128 count as 128.
TEST(BlendDisplay, OpacityScalesCoverage) {
    const uint32_t colour = 0x00C81E1E;
    for (int op : {0, 1, 37, 64, 127, 128, 200}) {
        std::vector<uint8_t> src(256);
        std::vector<uint32_t> dst(256, 0x40FFFFFF);
        for (int a = 0; a < 256; ++a) src[a] = static_cast<uint8_t>(a);
        BlendDisplayRow(dst.data(), src.data(), 256, colour, op);
        const int effective = std::min(op, 128);
        for (int a = 0; a < 256; ++a)
            ASSERT_EQ(dst[a], BlendDisplayPixel(0x40FFFFFF, colour, (a * effective) >> 7))
                << "op " << op << " a " << a;
    }
}

// Every row length and alignment, with zero runs between the covered pixels: the vector
// kernels, their portable twins and the pixel forms agree, and nothing outside the row
// changes.
TEST(BlendRows, VectorAndPortableKernelsAgreeOnRaggedRows) {
    struct Kernels { RowKernel vector, portable; uint32_t (*pixel)(uint32_t, uint32_t, int); };
    const Kernels kernels[] = {
        {&BlendDisplayRow, &detail::BlendDisplayRowPortable, &BlendDisplayPixel},
        {&BlendExportRow, &detail::BlendExportRowPortable, &BlendExportPixel},
    };
    std::mt19937 rng(7);
    for (const Kernels& k : kernels) {
        for (int n = 0; n <= 80; ++n) {
            for (int offset = 0; offset < 4; ++offset) {
                std::vector<uint8_t> src(n + 8);
                std::vector<uint32_t> base(n + 8);
                for (auto& v : src) v = (rng() % 3 == 0) ? static_cast<uint8_t>(rng()) : 0;
                for (auto& v : base) v = static_cast<uint32_t>(rng());
                const uint32_t colour = static_cast<uint32_t>(rng());
                const int op = offset == 0 ? 128 : 101;
                std::vector<uint32_t> a = base, b = base;
                k.vector(a.data() + offset, src.data() + offset, n, colour, op);
                k.portable(b.data() + offset, src.data() + offset, n, colour, op);
                ASSERT_EQ(a, b) << "n " << n << " offset " << offset;
                for (int i = 0; i < static_cast<int>(base.size()); ++i) {
                    const bool inside = i >= offset && i < offset + n;
                    const uint32_t want = inside ? k.pixel(base[i], colour, (src[i] * op) >> 7) : base[i];
                    ASSERT_EQ(a[i], want) << "n " << n << " i " << i;
                }
            }
        }
    }
}

TEST(BlendDisplay, StatedCases) {
    struct Case { uint32_t paper, colour; int opacity; uint8_t a; uint32_t want; };
    const Case cases[] = {
        {0xFFFFFF, 0x000000, 128, 255, 0x000000},  // black over white reaches black
        {0x000000, 0xFFFFFF, 128, 255, 0xFEFEFE},  // white over black stops at 254
        {0xFFFFFF, 0x000000, 128, 128, 0x7F7F7F},  // 255 + floor(-255 * 128 / 256)
        {0x123456, 0xABCDEF, 128, 0, 0x123456},    // no coverage, no change
        {0xFFFFFF, 0x000000, 0, 255, 0xFFFFFF},    // opacity 0, no change
    };
    for (const Case& c : cases) {
        uint32_t px = c.paper;
        BlendDisplayRow(&px, &c.a, 1, c.colour, c.opacity);
        EXPECT_EQ(px & 0xFFFFFF, c.want) << std::hex << c.paper << " " << c.colour;
    }
}

// The alpha blend as the formula states it: F is 1/255 in single precision, everything
// else is computed in double precision except that r is rounded to single precision
// before its reciprocal is taken.
uint32_t AlphaFormula(uint32_t d, uint32_t c, int t) {
    const double F = 1.0f / 255.0f;
    const double m = t * F;
    const double o = static_cast<double>(d >> 24) * F;
    const double r = m + o - m * o;
    const int A = static_cast<int>(r * 255 + 0.5);
    if (A == 0) return d;
    const double R = 1.0 / static_cast<float>(r);
    const double keep = o * (1 - m);
    uint32_t out = static_cast<uint32_t>(A) << 24;
    for (int k = 0; k < 3; ++k) {
        const int v = static_cast<int>(R * (keep * Lane(d, k) + m * Lane(c, k)) + 0.5);
        out |= static_cast<uint32_t>(v) << (8 * k);
    }
    return out;
}

TEST(BlendAlpha, StatedCases) {
    struct Case { uint8_t a; uint32_t want; };
    for (const Case& c : {Case{255, 0xFFFF0000}, Case{128, 0x80FF0000}}) {
        uint32_t px = 0;  // transparent black
        BlendAlphaRow(&px, &c.a, 1, 0xFF0000, 128);
        EXPECT_EQ(px, c.want) << int{c.a};
    }
}

// Every t against every target alpha, for the extreme colours and a sample of others over
// sampled target colours; t = 0 must give the pixel back (the kernel skips it).
TEST(BlendAlpha, SweepMatchesFormula) {
    std::vector<uint8_t> src(65536);
    std::vector<uint32_t> dst(65536);
    std::mt19937 rng(3);
    std::vector<uint32_t> colours = {0x000000u, 0xFFFFFFu, 0xC81E1Eu, 0x1E3CC8u};
    while (colours.size() < 24) colours.push_back(rng() & 0xFFFFFF);
    int failures = 0;
    for (uint32_t colour : colours) {
        for (int i = 0; i < 65536; ++i) {
            src[i] = static_cast<uint8_t>(i & 255);
            dst[i] = static_cast<uint32_t>(i >> 8) << 24 | (rng() & 0xFFFFFF);
        }
        const std::vector<uint32_t> before = dst;
        BlendAlphaRow(dst.data(), src.data(), 65536, colour, 128);
        for (int i = 0; i < 65536 && failures < 10; ++i) {
            const uint32_t want = AlphaFormula(before[i], colour, i & 255);
            if (dst[i] != want && ++failures <= 10)
                ADD_FAILURE() << std::hex << "d " << before[i] << " c " << colour << std::dec << " t " << (i & 255)
                              << std::hex << ": got " << dst[i] << ", want " << want;
        }
    }
}

}  // namespace
}  // namespace nibora
