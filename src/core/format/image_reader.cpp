#include "format/image_reader.h"

#include <cstring>
#include <vector>

#include "format/nbd_format.h"
#include "format/png_codec.h"
#include "util/whole_file.h"

namespace nibora {

namespace {

enum class Kind { Png, NativePreview, Unknown };

Kind Recognise(const uint8_t* head, size_t size) {
    if (size >= 8 && std::memcmp(head, kPngSignature, 8) == 0) return Kind::Png;
    if (size >= sizeof kNbdMagic && std::memcmp(head, kNbdMagic, sizeof kNbdMagic) == 0) return Kind::NativePreview;
    // BMP ("BM"), JPEG (FF D8), GIF ("GIF"), the sibling format ("CVNDATA") and PSD
    // ("8BPS") join here as their readers arrive; a PNG signature cut after its first
    // four bytes, like anything else, is not an image.
    return Kind::Unknown;
}

ReadResult FromThumbnail(ThumbnailResult r, LoadedImage& out, int maxSide) {
    out.hasAlpha = false;
    out.dpi = 96;
    if (r == ThumbnailResult::None) {
        MakePlaceholderPicture(out.image);
        return ReadResult::Ok;
    }
    if (r != ThumbnailResult::Ok) return ReadResult::LoadFailed;
    if (out.image.Width() > maxSide || out.image.Height() > maxSide) {
        out.image.Free();
        return ReadResult::TooLarge;
    }
    return ReadResult::Ok;
}

ReadResult FromPng(PngStatus st, int dpi, LoadedImage& out) {
    if (st == PngStatus::TooLarge) return ReadResult::TooLarge;
    if (st != PngStatus::Ok) return ReadResult::LoadFailed;
    out.dpi = dpi < 0 ? 96 : dpi;
    return ReadResult::Ok;
}

}  // namespace

void MakePlaceholderPicture(RgbImage& image) {
    constexpr int kSide = 64;
    if (!image.Create(kSide, kSide)) return;
    image.Fill(0xFFD8D8D8u);
    for (int i = 0; i < kSide; ++i) {
        // A frame and a diagonal cross: "no picture".
        for (int t : {0, kSide - 1}) {
            image.Row(t)[i] = 0xFF909090u;
            image.Row(i)[t] = 0xFF909090u;
        }
        image.Row(i)[i] = 0xFF909090u;
        image.Row(i)[kSide - 1 - i] = 0xFF909090u;
    }
}

ReadResult LoadImageBytes(const uint8_t* data, size_t size, LoadedImage& out, int maxSide) {
    out.image.Free();
    out.hasAlpha = false;
    out.dpi = 96;
    switch (Recognise(data, size)) {
        case Kind::Png: {
            int dpi = -1;
            const PngStatus st = DecodePng(data, size, out.image, out.hasAlpha, dpi, maxSide);
            return FromPng(st, dpi, out);
        }
        case Kind::NativePreview:
            return FromThumbnail(ReadThumbnailBytes(data, size, out.image), out, maxSide);
        case Kind::Unknown:
            break;
    }
    return ReadResult::LoadFailed;
}

ReadResult loadImage(const std::filesystem::path& path, LoadedImage& out, int maxSide) {
    out.image.Free();
    out.hasAlpha = false;
    out.dpi = 96;
    uint8_t head[8];
    size_t got = 0;
    if (!ReadFileHead(path, head, sizeof head, got)) return ReadResult::CannotOpen;
    switch (Recognise(head, got)) {
        case Kind::Png: {
            std::vector<uint8_t> bytes;
            if (ReadWholeFile(path, bytes) != FileReadResult::Ok) return ReadResult::CannotOpen;
            return LoadImageBytes(bytes.data(), bytes.size(), out, maxSide);
        }
        case Kind::NativePreview:
            return FromThumbnail(ReadThumbnail(path, out.image), out, maxSide);
        case Kind::Unknown:
            break;
    }
    return ReadResult::LoadFailed;
}

}  // namespace nibora
