#pragma once
// Animated GIF output: the header with a global colour table, one image per frame with its
// delay, and the looping extension at the end. Every function appends to a byte vector so
// that the caller decides where the bytes go (an atomic file, memory).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nibora {

inline constexpr int kGifMaxSide = 65535;
inline constexpr int kGifMaxDelay = 65535;  // hundredths of a second

// The logical screen and its global colour table: 2^(k+1) colours for k = 0..7.
struct GifScreen {
    int width = 0;
    int height = 0;
    int colourBits = 7;  // k
    std::vector<uint32_t> palette;  // 0x00RRGGBB, 2^(k+1) entries
};

// The two-colour ramp of 2^(k+1) entries: index 0 is the background, the last index the
// line colour, each channel bg + (line - bg) x i / (n - 1) truncated toward zero.
std::vector<uint32_t> GifRamp(int colourBits, uint32_t line, uint32_t background);

// LZW image data for pixels below 2^minCodeSize: the code size byte, the codes packed least
// significant bit first into sub-blocks of at most 255 bytes, and the zero terminator.
// minCodeSize below 2 counts as 2; count 0 encodes an empty image.
void EncodeGifLzw(const uint8_t* pixels, size_t count, int minCodeSize, std::vector<uint8_t>& out);

// "GIF89a", the logical screen descriptor and the global colour table.
void AppendGifHeader(const GifScreen& screen, std::vector<uint8_t>& out);
// One frame covering the screen: the graphic control extension (disposal 1, no
// transparency, delay in hundredths of a second), the image descriptor and the LZW data.
// indices hold width x height palette indices, rows top down.
void AppendGifFrame(const GifScreen& screen, const uint8_t* indices, int delay, std::vector<uint8_t>& out);
// The looping extension (loop forever) and the trailer.
void AppendGifEnd(std::vector<uint8_t>& out);

}  // namespace nibora
