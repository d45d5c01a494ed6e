#pragma once
// A brush tip's uniform squares. For every texel, the side of the largest square of equal
// texels whose top-left corner it is, over the tip framed by one texel of 0 on each side
// (texels just outside the tip count as 0). A group of samples whose texels all lie in the
// square at the top-left of their bounding box reads one value for every sample, so its
// sum is that value times the number of samples, without reading them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nibora {

class GreyImage;

struct TipBlocks {
    int side = 0;    // the tip's side h
    int stride = 0;  // h + 2: framed texel (x, y), -1 <= x, y <= h, is at (y + 1) * stride + x + 1
    std::vector<uint8_t> value;   // the framed tip
    std::vector<uint8_t> square;  // side of the uniform square there, at most 255

    size_t Bytes() const { return value.capacity() + square.capacity(); }
};

// The framed map takes 2 (h + 2)^2 bytes; tips up to this side get one.
constexpr int kTipBlocksMaxSide = 1022;

// Fills blocks for a square tip of side 1 .. kTipBlocksMaxSide.
void BuildTipBlocks(const GreyImage& tip, TipBlocks& blocks);

}  // namespace nibora
