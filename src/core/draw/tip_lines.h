#pragma once
// A brush tip cut along parallel lines at one angle. The lines are grouped in bands half a
// texel wide; along each band, cells one texel long. A cell whose strip (widened by a small
// margin on every side) crosses texels of one value only is uniform; runs of cells of one
// value, and runs of cells where values change, are kept per band as stretches. A turned
// dab's sample rows are such lines: the samples of a row that fall in a uniform stretch all
// read its value, so they are counted instead of read, and only samples in the stretches
// where values change are read one by one.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nibora {

struct TipBlocks;

constexpr double kTipLinesBand = 0.5;          // band width across the lines, in texels
constexpr double kTipLinesCell = 1.0;          // cell length along the lines, in texels
constexpr double kTipLinesMargin = 1.0 / 16;  // every cell is widened by this much
constexpr int kTipLinesFrame = 1;

// Turned dabs at one angle in a row before the tip is cut for it: cutting takes as long as
// some thousand dabs, so a brush whose angle turns from dab to dab never has it done.
constexpr int kTipLinesAfterDabs = 256;

struct TipLines {
    int side = 0;
    int angle = -1;  // the dab angle in degrees they were cut at; -1: none
    bool valid = false;
    // The angle of the last turned dabs that had no lines, and how many in a row came at it.
    int waitAngle = -1, waitDabs = 0;
    // A position (x, y) in texels (column, row) lies at s = x dirX + y dirY along the lines
    // and p = y dirX - x dirY across them.
    double dirX = 0, dirY = 0;
    double pMin = 0, sMin = 0;  // band 0 starts at pMin, cell 0 at sMin
    int bands = 0;
    // Band k's stretches are bandStart[k] .. bandStart[k + 1] - 1 in order along the band;
    // stretch q ends before cell stretchEnd[q] (and starts where the one before ends, the
    // first at cell 0) and holds value stretchValue[q], or -1 where values change. Past the
    // last stretch every position lies outside the tip (value 0).
    std::vector<int32_t> bandStart;
    std::vector<int32_t> stretchEnd;
    std::vector<int16_t> stretchValue;
    // The common band (the lines through a convex shape): 0, then cells read one by one,
    // then one value v, then cells read one by one again, any of them possibly empty, and 0
    // after. For such a band k the cells where those four stretches end are
    // bandEnds[4k .. 4k + 3] and bandValue[k] is v (0 without that stretch); for a band with
    // too much to read that way bandValue[k] is -1.
    std::vector<float> bandEnds;
    std::vector<int16_t> bandValue;
    // The same in one word a band, read eight bands at a time: the low half holds the first
    // two ends (16 bits each), the high half the last two (12 bits each) and the value (8
    // bits); all ones for a band not of the common form. Empty when the ends do not fit.
    std::vector<uint64_t> bandRecord;
    // The tip's texels framed by kTipLinesFrame texels of 0 on each side (row length
    // side + 2 kTipLinesFrame), and 3 bytes more so that four can be read at the last:
    // samples of the stretches where values change are read here, a quarter of the bytes of
    // the uniform squares.
    std::vector<uint8_t> texels;

    size_t Bytes() const {
        return bandStart.capacity() * sizeof(int32_t) + stretchEnd.capacity() * sizeof(int32_t) +
               stretchValue.capacity() * sizeof(int16_t) + bandEnds.capacity() * sizeof(float) +
               bandValue.capacity() * sizeof(int16_t) + bandRecord.capacity() * sizeof(uint64_t) + texels.capacity();
    }
};

// Cuts the tip (through its uniform squares) along the direction of the dab angle; false
// (lines left without stretches, valid off) when that takes more than maxStretches.
bool BuildTipLines(const TipBlocks& blocks, int angle, size_t maxStretches, TipLines& lines);

}  // namespace nibora
