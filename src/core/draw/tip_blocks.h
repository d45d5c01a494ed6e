#pragma once
// A brush tip's uniform squares. For every texel, the side of the largest square of equal
// texels whose top-left corner it is, over the tip framed by kTipBlocksFrame texels of 0 on
// each side (texels outside the tip count as 0, and samples that fall in the frame can be
// read without checking their bounds). A group of samples whose texels all lie in the
// square at the top-left of their bounding box reads one value for every sample, so its
// sum is that value times the number of samples, without reading them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw/tip_lines.h"

namespace nibora {

class GreyImage;

constexpr int kTipBlocksFrame = 64;

struct TipBlocks {
    int side = 0;    // the tip's side h
    int stride = 0;  // h + 2 kTipBlocksFrame: texel (x, y) is at (y + frame) * stride + x + frame
    // Per framed texel: its value in the low byte, the side of the uniform square there
    // (at most 255) in the high byte; one load gives both.
    std::vector<uint16_t> map;
    // The tip cut along the lines of the dab angle in use (draw/tip_lines.h), made from the
    // squares by the first turned dab at that angle and remade when the angle changes: a
    // dab finds only the squares, so what it makes of them for its angle is kept beside them.
    mutable TipLines lines;

    size_t Bytes() const { return map.capacity() * sizeof(uint16_t) + lines.Bytes(); }
};

// The framed map takes 2 (h + 2 kTipBlocksFrame)^2 bytes; tips up to this side get one.
constexpr int kTipBlocksMaxSide = 1024 - 2 * kTipBlocksFrame;

// Fills blocks for a square tip of side 1 .. kTipBlocksMaxSide.
void BuildTipBlocks(const GreyImage& tip, TipBlocks& blocks);

// The value every texel of the box [cMin, cMax] x [rMin, rMax] holds (0 when all of it lies
// outside the tip), or -1 when they may differ; origin points at texel (0, 0) of the framed
// map. kInside: the box is known to lie in the tip or its frame.
template <bool kInside = false>
int UniformBoxValue(const uint16_t* origin, int stride, int h, int cMin, int cMax, int rMin, int rMax) {
    if constexpr (!kInside) {
        cMin = cMin > -1 ? cMin : -1;
        rMin = rMin > -1 ? rMin : -1;
        cMax = cMax < h ? cMax : h;
        rMax = rMax < h ? rMax : h;
        if (cMin > cMax || rMin > rMax) return 0;
    }
    const int span = cMax - cMin > rMax - rMin ? cMax - cMin : rMax - rMin;
    const int e = origin[rMin * stride + cMin];
    return (e >> 8) > span ? (e & 0xFF) : -1;
}

}  // namespace nibora
