#pragma once
// Plain 8-bit image: brush shapes and textures. Pixel (x, y) is Data()[y * width + x];
// rows are not padded. The buffer holds Size() bytes, (width * height + 3) & ~3, so that
// word-wise loops over it stay inside.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nibora {

class GreyImage {
public:
    GreyImage() = default;

    // w x h bytes, all 0; false (and empty) for a non-positive or unreasonable size or when
    // memory runs out.
    bool Create(int w, int h);
    void Free();
    void Clear();  // every byte 0
    // Makes this image w x h and copies w * h bytes from buffer (rows unpadded).
    bool CopyFromBuffer(const uint8_t* buffer, int w, int h);

    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    size_t Size() const { return data_.size(); }
    uint8_t* Data() { return data_.data(); }
    const uint8_t* Data() const { return data_.data(); }
    uint8_t* Row(int y) { return data_.data() + static_cast<size_t>(y) * width_; }
    const uint8_t* Row(int y) const { return data_.data() + static_cast<size_t>(y) * width_; }

    // The image repeated in both directions (0 when empty).
    uint8_t SampleWrapped(int x, int y) const;
    // Each 2 x 2 block's average (sum >> 2) into the top-left quarter; the size stays.
    void HalveInPlace();
    void ShiftRight(int n);  // every byte >>= n

    // The default round brush shape: a size x size disc sampled 5 x 5 per pixel.
    // Empty when size is not positive or memory runs out.
    static GreyImage Disc(int size);

private:
    std::vector<uint8_t> data_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace nibora
