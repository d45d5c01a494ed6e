#pragma once
// The three ways a layer's coverage is blended into an RgbImage, as row kernels.
// src: n coverage bytes; dst: n pixels. opacity 0..128 (larger values count as 128);
// colour 0x00RRGGBB. Pixels whose t = (coverage * opacity) >> 7 is 0 are left alone.
#include <cstddef>
#include <cstdint>

namespace nibora {

// Display blend: t = (a * op) >> 7; every byte (all four) d += floor((c - d) * t / 256).
void BlendDisplayRow(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity);
// Export blend: blue, green, red d += trunc((c - d) * t / 255); fourth byte untouched.
void BlendExportRow(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity);
// Alpha blend onto a target whose fourth byte is its alpha: double precision with F the
// single-precision 1/255, and r rounded to single precision for its reciprocal.
void BlendAlphaRow(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity);

// Single-pixel forms, t = 0..255.
uint32_t BlendDisplayPixel(uint32_t d, uint32_t colour, int t);
uint32_t BlendExportPixel(uint32_t d, uint32_t colour, int t);
uint32_t BlendAlphaPixel(uint32_t d, uint32_t colour, int t);

// Row kernel of any of the three blends.
using BlendRowKernel = void (*)(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity);

// Runs kernel over h rows of w pixels (strides in elements), fetching the target memory of
// covered pixels a few rows ahead; the per-tile blend loops go through it.
void BlendRows(BlendRowKernel kernel, uint32_t* dst, ptrdiff_t dstStride, const uint8_t* src,
               ptrdiff_t srcStride, int w, int h, uint32_t colour, int opacity);

namespace detail {
// The plain-C++ kernels used where no vector unit is available; they must give the same
// bytes as the vector ones, which the tests check.
void BlendDisplayRowPortable(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity);
void BlendExportRowPortable(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity);
}  // namespace detail

}  // namespace nibora
