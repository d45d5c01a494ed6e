#include "image/grey_image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "image/image_size.h"
#include "util/try_alloc.h"

namespace nibora {

bool GreyImage::Create(int w, int h) {
    Free();
    size_t bytes = ImageBytes(w, h, static_cast<uint64_t>(w));
    if (bytes == 0) return false;
    if (!TryAssign(data_, (bytes + 3) & ~size_t{3}, 0)) return false;
    width_ = w;
    height_ = h;
    return true;
}

void GreyImage::Free() {
    std::vector<uint8_t>().swap(data_);
    width_ = height_ = 0;
}

void GreyImage::Clear() {
    std::fill(data_.begin(), data_.end(), uint8_t{0});
}

bool GreyImage::CopyFromBuffer(const uint8_t* buffer, int w, int h) {
    if (buffer == nullptr || !Create(w, h)) return false;
    std::memcpy(data_.data(), buffer, static_cast<size_t>(w) * h);
    return true;
}

uint8_t GreyImage::SampleWrapped(int x, int y) const {
    if (Empty()) return 0;
    int u = x % width_;
    int v = y % height_;
    if (u < 0) u += width_;
    if (v < 0) v += height_;
    return data_[static_cast<size_t>(v) * width_ + u];
}

void GreyImage::HalveInPlace() {
    // Raster order is safe in place: block (i, j) is written at i * w + j, which lies
    // before every source byte of the blocks still to come.
    const size_t w = static_cast<size_t>(width_);
    uint8_t* d = data_.data();
    for (int i = 0; i < height_ / 2; ++i) {
        const uint8_t* r0 = d + 2 * i * w;
        const uint8_t* r1 = r0 + w;
        uint8_t* out = d + i * w;
        for (int j = 0; j < width_ / 2; ++j)
            out[j] = static_cast<uint8_t>((r0[2 * j] + r0[2 * j + 1] + r1[2 * j] + r1[2 * j + 1]) >> 2);
    }
}

void GreyImage::ShiftRight(int n) {
    if (n <= 0) return;
    if (n >= 8) {
        Clear();
        return;
    }
    for (uint8_t& b : data_) b = static_cast<uint8_t>(b >> n);
}

GreyImage GreyImage::Disc(int size) {
    GreyImage img;
    if (!img.Create(size, size)) return img;
    // Samples sit on a grid five times finer than the pixels, centred on the middle of the
    // image; a sample counts when strictly inside radius a - 2.
    const int64_t a = static_cast<int64_t>(size) * 5 / 2;
    const int64_t r2 = (a - 2) * (a - 2);
    for (int i = 0; i < size; ++i) {
        uint8_t* row = img.Row(i);
        for (int j = 0; j < size; ++j) {
            int count = 0;
            for (int p = 0; p < 5; ++p) {
                const int64_t sy = 5 * static_cast<int64_t>(i) - a + p;
                for (int q = 0; q < 5; ++q) {
                    const int64_t sx = 5 * static_cast<int64_t>(j) - a + q;
                    if (sx * sx + sy * sy < r2) ++count;
                }
            }
            row[j] = static_cast<uint8_t>(count * 255 / 25);
        }
    }
    return img;
}

}  // namespace nibora
