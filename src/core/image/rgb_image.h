#pragma once
// 32-bit image: each pixel a little-endian word 0xXXRRGGBB (bytes blue, green, red, fourth).
// Rows are stored top-down without padding, the layout Qt's QImage::Format_RGB32 /
// Format_ARGB32 uses, so the UI shows it without a copy.
#include <cstdint>
#include <vector>

namespace nibora {

class GreyImage;

class RgbImage {
public:
    RgbImage() = default;

    bool Create(int w, int h);  // all bytes 0; false on failure (the image stays empty)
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
    void FillRect(int x, int y, int w, int h, uint32_t value);  // rect must lie inside
    uint32_t* PixelAddress(int x, int y);                        // null outside
    uint32_t GetPixel(int x, int y) const;                       // 0 outside
    void SetPixel(int x, int y, int64_t value);  // outside ignored; -1 inverts (XOR 0xFFFFFF)
    void SetGrey(int x, int y, int v);           // blue, green, red = 255 - v
    void CopyRect(int x, int y, const RgbImage& src, int sx, int sy, int w, int h);
    void StretchFrom(const RgbImage& src);  // area-averaging resample of all of src
    void Line(int x1, int y1, int x2, int y2, int64_t value);
    void Frame(int x, int y, int w, int h, uint32_t value);
    void FrameClipped(int x, int y, int w, int h, int64_t value);
    void Checker(int x, int y, int w, int h, uint32_t c1, uint32_t c2);
    void PaintMask(int x, int y, const uint8_t* mask, int w, int h, uint32_t value);
    void PreviewTexture(const GreyImage& bytes, int x, int y, int w, int h);
    void PreviewBytesScaled(const GreyImage& bytes);
    void ReplaceColour(int x, int y, int w, int h, uint32_t from, uint32_t to);
    void ToGreyImage(GreyImage& bytes, bool useAlpha) const;

private:
    std::vector<uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace nibora
