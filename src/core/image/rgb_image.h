#pragma once
// 32-bit image: each pixel a little-endian word 0xXXRRGGBB (bytes blue, green, red, fourth).
// Rows are stored top-down without padding, the layout Qt's QImage::Format_RGB32 /
// Format_ARGB32 uses, so the UI shows it without a copy.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace nibora {

// Pixel storage starts on a 64-byte boundary, so a row whose width is a multiple of 16
// pixels (a tile row of 64 pixels, for one) begins on a cache line.
template <class T>
struct CacheAlignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlign{64};
    CacheAlignedAllocator() = default;
    template <class U>
    CacheAlignedAllocator(const CacheAlignedAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlign)); }
    void deallocate(T* p, size_t) { ::operator delete(p, kAlign); }
    template <class U>
    bool operator==(const CacheAlignedAllocator<U>&) const { return true; }
};

class BitImage;
class GreyImage;

// Word of an inverting store: SetPixel, Line and FrameClipped XOR the pixel with 0xFFFFFF.
inline constexpr int64_t kInvertPixel = -1;

class RgbImage {
public:
    RgbImage() = default;

    // Frees, then makes a w x h image with all bytes 0; false on a non-positive or
    // unreasonable size or when memory runs out (the image stays empty).
    bool Create(int w, int h);
    void Free();
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    uint32_t* Bits() { return pixels_.data(); }
    const uint32_t* Bits() const { return pixels_.data(); }
    uint32_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
    int StrideBytes() const { return width_ * 4; }

    void Fill(uint32_t value);
    // The rect operations below clip to the image (CopyRect to both images).
    void FillRect(int x, int y, int w, int h, uint32_t value);
    uint32_t* PixelAddress(int x, int y);                        // null outside
    const uint32_t* PixelAddress(int x, int y) const;
    uint32_t GetPixel(int x, int y) const;                       // 0 outside
    void SetPixel(int x, int y, int64_t value);  // outside ignored; -1 inverts (XOR 0xFFFFFF)
    void SetGrey(int x, int y, int v);  // blue, green, red = 255 - v; fourth byte kept
    void CopyRect(int x, int y, const RgbImage& src, int sx, int sy, int w, int h);
    // Resamples all of src onto all of this image (all four bytes): area averaging along an
    // axis that shrinks, bilinear along one that grows. False when either is empty or
    // memory runs out (this image is then unchanged).
    bool StretchFrom(const RgbImage& src);
    // Through SetPixel (clipped; kInvertPixel inverts): along the longer axis from the first
    // point with an 18-bit fixed-point slope, the last point stored at the end.
    void Line(int x1, int y1, int x2, int y2, int64_t value);
    void Frame(int x, int y, int w, int h, uint32_t value);         // outline, stored
    void FrameClipped(int x, int y, int w, int h, int64_t value);   // outline via SetPixel
    // 4 x 4 squares anchored at the image origin; the one at (0, 0) is c1.
    void Checker(int x, int y, int w, int h, uint32_t c1, uint32_t c2);
    // Stores value where a bit of the w x h 1-bit mask is set (most significant bit
    // leftmost). Rows are strideBytes apart, (w + 7) / 8 when 0.
    void PaintMask(int x, int y, const uint8_t* mask, int w, int h, uint32_t value,
                   int strideBytes = 0);
    void PaintMask(int x, int y, const BitImage& mask, uint32_t value);
    // The rect tiled with bytes from the rect's top-left, as grey 255 - v; with empty bytes
    // the whole image becomes 0x808080.
    void PreviewTexture(const GreyImage& bytes, int x, int y, int w, int h);
    // A square GreyImage scaled (nearest) over the smaller side as grey 255 - v; the rest
    // 0x808080.
    void PreviewBytesScaled(const GreyImage& bytes);
    void ReplaceColour(int x, int y, int w, int h, uint32_t from, uint32_t to);
    // bytes becomes this image's size with the fourth byte of every pixel (useAlpha) or
    // 255 - blue; false when memory runs out.
    bool ToGreyImage(GreyImage& bytes, bool useAlpha) const;

private:
    std::vector<uint32_t, CacheAlignedAllocator<uint32_t>> pixels_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace nibora
