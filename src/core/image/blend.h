#pragma once
// The three ways a layer's coverage is blended into an RgbImage, as row kernels.
// src: n coverage bytes; dst: n pixels. opacity 0..128; colour 0x00RRGGBB.
#include <cstdint>

namespace nibora {

// Display blend: t = (a * op) >> 7; every byte d += floor((c - d) * t / 256).
void BlendDisplayRow(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity);
// Export blend: blue, green, red d += trunc((c - d) * t / 255); fourth byte untouched.
void BlendExportRow(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity);
// Alpha blend in single precision (see the implementation for the exact sums).
void BlendAlphaRow(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity);

// Single-pixel reference forms (the formulas the row kernels must match bit for bit).
uint32_t BlendDisplayPixel(uint32_t d, uint32_t colour, int t);
uint32_t BlendExportPixel(uint32_t d, uint32_t colour, int t);
uint32_t BlendAlphaPixel(uint32_t d, uint32_t colour, int t);

}  // namespace nibora
