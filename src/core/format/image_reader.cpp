/*
 * Chooses a decoder from a picture's leading bytes and turns the decoders' separate status types
 * into one ReadResult. loadImage reads just an 8-byte head first, so a file of unknown kind is
 * refused without being read whole. A native preview is then read through its path, while the
 * other known kinds are loaded into memory and passed to LoadImageBytes, which recognises them
 * again and decodes. Both entry points reset the output before anything can fail, and the From
 * helpers settle the final DPI.
 */
#include "format/image_reader.h"

#include <cstring>
#include <vector>

#include "format/bmp_codec.h"
#include "format/cvd_format.h"
#include "format/gif_reader.h"
#include "format/jpeg_reader.h"
#include "format/nbd_format.h"
#include "format/png_codec.h"
#include "format/psd_reader.h"
#include "format/psd_thumbnail.h"
#include "util/whole_file.h"

namespace nibora {

namespace {

enum class Kind { Bmp, Png, Jpeg, Gif, NativePreview, SiblingPreview, PsdPreview, Unknown };

// Each comparison here is guarded by size, so a short or empty buffer falls through to a later
// test. The same function serves the 8-byte head and the whole file.
Kind Recognise(const uint8_t* head, size_t size) {
    if (size >= 2 && head[0] == 'B' && head[1] == 'M') return Kind::Bmp;
    if (size >= 8 && std::memcmp(head, kPngSignature, 8) == 0) return Kind::Png;
    if (size >= 2 && head[0] == 0xFF && head[1] == 0xD8) return Kind::Jpeg;
    if (size >= 3 && std::memcmp(head, "GIF", 3) == 0) return Kind::Gif;
    if (size >= sizeof kNbdMagic && std::memcmp(head, kNbdMagic, sizeof kNbdMagic) == 0) return Kind::NativePreview;
    if (size >= sizeof kCvdMagic && std::memcmp(head, kCvdMagic, sizeof kCvdMagic) == 0) return Kind::SiblingPreview;
    if (HasPsdSignature(head, size)) return Kind::PsdPreview;
    // A PNG signature cut after its first four bytes, like anything else, is not an image.
    return Kind::Unknown;
}

// None is not an error here: it yields the placeholder with Ok, before the size limit is looked
// at. A real thumbnail is measured after decoding, because the thumbnail readers are not given
// maxSide, and is freed again when it is too large.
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

// The BMP, JPEG and GIF readers share one shape of result.
template <class Status>
ReadResult FromDecoder(Status st, int dpi, LoadedImage& out) {
    if (st == Status::TooLarge) return ReadResult::TooLarge;
    if (st != Status::Ok) return ReadResult::LoadFailed;
    out.dpi = dpi;
    return ReadResult::Ok;
}

// PNG needs its own version because its caller starts dpi at -1: a value still negative means that
// no density was found and becomes 96, while a stated 0 passes through unchanged.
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
    // Each i sets one pixel on each edge and one on each diagonal. For i = 10 these are row 0 and
    // row 63 at column 10, row 10 at columns 0 and 63, then row 10 at columns 10 and 53.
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
        case Kind::Bmp: {
            int dpi = 96;
            const BmpStatus st = DecodeBmp(data, size, out.image, dpi, maxSide);
            return FromDecoder(st, dpi, out);
        }
        case Kind::Jpeg: {
            int dpi = 96;
            const JpegStatus st = DecodeJpeg(data, size, out.image, dpi, maxSide);
            return FromDecoder(st, dpi, out);
        }
        case Kind::Gif:
            return FromDecoder(DecodeGif(data, size, out.image, maxSide), 96, out);
        case Kind::NativePreview:
            return FromThumbnail(ReadThumbnailBytes(data, size, out.image), out, maxSide);
        case Kind::SiblingPreview: {
            // A sibling document without a thumbnail has no picture at all.
            const ThumbnailResult r = ReadSiblingThumbnailBytes(data, size, out.image);
            // None must become Failed before the call, since FromThumbnail would otherwise answer
            // with the placeholder and Ok, as it does for a native preview.
            return FromThumbnail(r == ThumbnailResult::None ? ThumbnailResult::Failed : r, out, maxSide);
        }
        case Kind::PsdPreview: {
            // The JPEG of resource 1036; a file without one shows the placeholder.
            PsdThumbnailData thumbnail;
            if (!FindPsdThumbnail(data, size, thumbnail)) return FromThumbnail(ThumbnailResult::None, out, maxSide);
            int dpi = 96;
            const JpegStatus st = DecodeJpeg(thumbnail.jpeg, thumbnail.size, out.image, dpi, maxSide);
            // The density found in the embedded JPEG is dropped; the result reports 96.
            return FromDecoder(st, 96, out);
        }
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
    // A file shorter than 8 bytes leaves part of head unset, so got, not the array size, goes to
    // Recognise.
    if (!ReadFileHead(path, head, sizeof head, got)) return ReadResult::CannotOpen;
    switch (Recognise(head, got)) {
        case Kind::Bmp:
        case Kind::Png:
        case Kind::Jpeg:
        case Kind::Gif:
        case Kind::SiblingPreview:
        case Kind::PsdPreview: {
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
