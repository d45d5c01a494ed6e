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

namespace nibora {

class GreyImage;

constexpr int kTipBlocksFrame = 64;

struct TipBlocks {
    int side = 0;    // the tip's side h
    int stride = 0;  // h + 2 kTipBlocksFrame: texel (x, y) is at (y + frame) * stride + x + frame
    // Per framed texel: its value in the low byte, the side of the uniform square there
    // (at most 255) in the high byte; one load gives both.
    std::vector<uint16_t> map;

    size_t Bytes() const { return map.capacity() * sizeof(uint16_t); }
};

// The framed map takes 2 (h + 2 kTipBlocksFrame)^2 bytes; tips up to this side get one.
constexpr int kTipBlocksMaxSide = 1024 - 2 * kTipBlocksFrame;

// Fills blocks for a square tip of side 1 .. kTipBlocksMaxSide.
void BuildTipBlocks(const GreyImage& tip, TipBlocks& blocks);

}  // namespace nibora
