#pragma once
// The JPEG thumbnail a PSD file carries in image resource 1036.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nibora {

class RgbImage;

// Encodes the thumbnail as the PSD writer stores it (JPEG, quality 85, 4:2:0, density
// 96). False when it cannot be encoded: the writer then leaves the resource out.
bool EncodePsdThumbnail(const RgbImage& thumbnail, std::vector<uint8_t>& jpeg);

// Where the thumbnail's JPEG data lie in a PSD file, with the size the resource states.
struct PsdThumbnailData {
    int width = 0, height = 0;
    const uint8_t* jpeg = nullptr;
    size_t size = 0;
};
// False when data is not a PSD file or holds no JPEG thumbnail (format 1, 24 bits per
// pixel) that lies wholly inside it.
bool FindPsdThumbnail(const uint8_t* data, size_t size, PsdThumbnailData& out);

}  // namespace nibora
