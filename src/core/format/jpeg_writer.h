#pragma once
// Baseline JPEG encoder: sequential Huffman coding with the example quantisation and
// Huffman tables of the JPEG standard, the usual quality scaling, a floating-point
// separable DCT and 4:2:0 chroma subsampling (JFIF, density in dots per inch, no restart
// markers). The alpha byte of the pixels is ignored.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "image/rgb_image.h"

namespace nibora {

class AtomicFile;

// Quality is clamped to 1-100, the density (written as both X and Y density) to 0-65535.
// Every encoder fails, writing nothing, on an empty image or one wider or taller than
// 65535 pixels.

// Appends the JPEG file to out.
bool EncodeJpeg(const RgbImage& image, int quality, int dpi, std::vector<uint8_t>& out);
// Writes the JPEG file into an open file from its current position and leaves the file
// open just after the end marker; false when a write fails.
bool WriteJpeg(const RgbImage& image, int quality, int dpi, std::FILE* file);
bool WriteJpeg(const RgbImage& image, int quality, int dpi, AtomicFile& file);
// A new file at path, written without ever leaving a partial file (the old file stays on
// failure).
bool saveJpeg(const RgbImage& image, const std::filesystem::path& path, int quality, int dpi);

// The quantisation values for a quality (clamped to 1-100), in zigzag order as the file
// stores them.
struct JpegQuantTables {
    uint8_t luma[64];
    uint8_t chroma[64];
};
JpegQuantTables MakeJpegQuantTables(int quality);

namespace jpeg_detail {
// The encoder's kernel sets (colour conversion and DCT): the same arithmetic in the same
// order, so every set gives the bytes EncodeJpeg gives. EncodeJpeg takes the fastest the
// processor runs.
enum class JpegKernels { Portable, Sse2, Avx2 };
// False, writing nothing, when this build or processor lacks the set.
bool EncodeJpegWith(JpegKernels set, const RgbImage& image, int quality, int dpi, std::vector<uint8_t>& out);
}  // namespace jpeg_detail

}  // namespace nibora
