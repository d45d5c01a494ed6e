#pragma once
// 1-bit image (rubber-band masks). Pixel (x, y) is bit 7 - (x & 7) of byte
// y * Stride() + x / 8: the most significant bit is the leftmost pixel. Rows are padded to
// a multiple of 4 bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nibora {

class BitImage {
public:
    BitImage() = default;

    // ((w + 7) / 8 + 3) rounded down to a multiple of 4 bytes per row.
    static int StrideFor(int w) { return ((w + 7) / 8 + 3) & ~3; }

    bool Create(int w, int h);  // all bits 0; false (and empty) on a refused size or no memory
    void Free();
    void Clear();  // all bits 0

    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    uint8_t* Data() { return data_.data(); }
    const uint8_t* Data() const { return data_.data(); }

    bool GetBit(int x, int y) const;      // false outside
    void SetBit(int x, int y, bool on);  // outside ignored
    // Sets the bits of a line: steps along the longer axis with a 16-bit fixed-point slope,
    // the end point last.
    void BitLine(int x1, int y1, int x2, int y2);
    void BitFrame(int x, int y, int w, int h);  // sets the outline of the rect (clipped)

private:
    std::vector<uint8_t> data_;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
};

}  // namespace nibora
