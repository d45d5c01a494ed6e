/*
 * Encodes the JPEG thumbnail for a PSD file with fixed settings, and finds one in a PSD held in
 * memory. The search result points into the caller's buffer, so that buffer must outlive it.
 */
#include "format/psd_thumbnail.h"

#include <algorithm>

#include "format/jpeg_writer.h"
#include "format/psd_layout.h"
#include "format/psd_reader.h"
#include "format/psd_resources.h"
#include "image/rgb_image.h"
#include "util/byte_io.h"

namespace nibora {

namespace {
constexpr size_t kThumbnailHeader = 28;
constexpr int kThumbnailQuality = 85;
constexpr int kThumbnailDensity = 96;
}  // namespace

bool EncodePsdThumbnail(const RgbImage& thumbnail, std::vector<uint8_t>& jpeg) {
    jpeg.clear();
    return EncodeJpeg(thumbnail, kThumbnailQuality, kThumbnailDensity, jpeg);
}

bool FindPsdThumbnail(const uint8_t* data, size_t size, PsdThumbnailData& out) {
    out = PsdThumbnailData{};
    if (!HasPsdSignature(data, size)) return false;
    ByteReader in(data, size);
    in.Skip(26);
    in.Skip(in.U32BE());  // colour mode data
    const uint32_t sectionSize = in.U32BE();
    const uint8_t* section = in.Take(sectionSize);
    if (!in.Ok()) return false;
    bool found = false;
    ForEachPsdResource(section, sectionSize, [&](uint16_t id, const uint8_t* p, size_t n) {
        // The first resource that passes all tests wins; a rejected one leaves the search open for
        // a later one.
        if (found || id != kPsdThumbnailResource || n < kThumbnailHeader) return;
        const uint32_t format = LoadU32BE(p);
        const uint32_t jpegSize = LoadU32BE(p + 20);
        const uint16_t bits = LoadU16BE(p + 24);
        // n is at least the header size by now, so the subtraction cannot wrap.
        if (format != 1 || bits != 24 || jpegSize > n - kThumbnailHeader) return;
        // Stated sides above INT32_MAX are capped, so they cannot turn negative as int.
        out.width = static_cast<int>(std::min<uint32_t>(LoadU32BE(p + 4), INT32_MAX));
        out.height = static_cast<int>(std::min<uint32_t>(LoadU32BE(p + 8), INT32_MAX));
        out.jpeg = p + kThumbnailHeader;
        out.size = jpegSize;
        found = true;
    });
    return found;
}

}  // namespace nibora
