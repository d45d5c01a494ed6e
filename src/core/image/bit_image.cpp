/*
 * Keeps a packed 1-bit mask and draws lines and frame outlines into it. Both shapes are set pixel
 * by pixel through SetBit, whose bounds check does the clipping, so an empty image takes no
 * writes.
 */
#include "image/bit_image.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "image/image_size.h"
#include "image/line_walk.h"

namespace nibora {

bool BitImage::Create(int w, int h) {
    // Freed first, so every failing return below leaves the image empty; the sizes are set only
    // once the buffer exists.
    Free();
    if (w <= 0 || h <= 0) return false;
    const int stride = StrideFor(w);
    size_t bytes = ImageBytes(w, h, static_cast<uint64_t>(stride));
    if (bytes == 0) return false;
    try {
        data_.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    width_ = w;
    height_ = h;
    stride_ = stride;
    return true;
}

void BitImage::Free() {
    // The swap releases the memory, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(data_);
    width_ = height_ = stride_ = 0;
}

void BitImage::Clear() {
    std::fill(data_.begin(), data_.end(), uint8_t{0});
}

bool BitImage::GetBit(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return (data_[static_cast<size_t>(y) * stride_ + (x >> 3)] >> (7 - (x & 7))) & 1;
}

void BitImage::SetBit(int x, int y, bool on) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t& b = data_[static_cast<size_t>(y) * stride_ + (x >> 3)];
    // For x = 10 the byte is 1 and the mask 0x80 >> 2 = 0x20.
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    b = on ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
}

void BitImage::BitLine(int x1, int y1, int x2, int y2) {
    WalkLine<16>(x1, y1, x2, y2, [this](int x, int y) { SetBit(x, y, true); });
}

void BitImage::BitFrame(int x, int y, int w, int h) {
    WalkFrame(x, y, w, h, [this](int px, int py) { SetBit(px, py, true); });
}

}  // namespace nibora
