/*
 * Decodes a JPEG held in memory into 32-bit opaque pixels with libjpeg, one scanline at a time
 * straight into the image's rows. The library reports fatal errors through a callback, which jumps
 * back into Decode so that cleanup happens in one place. DecodeJpeg clears the outputs, runs
 * Decode and asks JpegDpi for the density only after success. Without the library's header at
 * build time, decoding always returns Failed.
 */
#include "format/jpeg_reader.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>

#include "util/byte_io.h"

#if __has_include(<jpeglib.h>)
#include <jpeglib.h>
#define NIBORA_HAVE_LIBJPEG 1
#endif

namespace nibora {

int JpegDpi(const uint8_t* data, size_t size) {
    // FF D8 FF E0, then the segment length, "JFIF\0" and the version: 9 bytes.
    if (size < 16 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF || data[3] != 0xE0) return 96;
    const int units = data[13];
    const int density = LoadU16BE(data + 14);
    if (units == 1) return density;
    // Dots per centimetre are rounded to the nearest dpi: 118 * 2.54 = 299.72 gives 300.
    if (units == 2) return static_cast<int>(std::floor(density * 2.54 + 0.5));
    return 96;
}

#ifdef NIBORA_HAVE_LIBJPEG
namespace {

struct ErrorManager {
    // Must stay the first member: ErrorExit casts the library's pointer to pub back to the whole
    // ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// The library requires that error_exit does not return, and its default ends the process.
void ErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }
void NoMessage(j_common_ptr, int) {}

// Only plain C objects live between setjmp and a possible longjmp.
JpegStatus Decode(const uint8_t* data, size_t size, RgbImage& image, int maxSide) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = NoMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        image.Free();
        return JpegStatus::Failed;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return JpegStatus::Failed;
    }
    if (maxSide > 0 && (cinfo.image_width > static_cast<JDIMENSION>(maxSide) ||
                        cinfo.image_height > static_cast<JDIMENSION>(maxSide))) {
        jpeg_destroy_decompress(&cinfo);
        return JpegStatus::TooLarge;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // The library does not convert CMYK or YCCK to RGB, so those come out as CMYK and are mixed
    // below. Both output formats take four bytes per pixel, which is why a scanline fits an image
    // row exactly.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    if (!image.Create(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height))) {
        jpeg_destroy_decompress(&cinfo);
        return JpegStatus::Failed;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        uint32_t* row = image.Row(static_cast<int>(cinfo.output_scanline));
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (cmyk) {
            // Adobe's files store the inks inverted: the values are 255 - ink.
            const uint8_t* p = reinterpret_cast<const uint8_t*>(row);
            for (int x = 0; x < image.Width(); ++x) {
                const uint32_t c = p[4 * x], m = p[4 * x + 1], y = p[4 * x + 2], k = p[4 * x + 3];
                // The four inks were read before this write, so converting in place is fine. With
                // c = 255 and k = 128, red is 255 * 128 / 255 = 128.
                row[x] = ((c * k / 255) << 16) | ((m * k / 255) << 8) | (y * k / 255);
            }
        }
        // Neither path above supplies a usable alpha byte, so it is set to opaque here.
        for (int x = 0; x < image.Width(); ++x) row[x] |= 0xFF000000u;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return JpegStatus::Ok;
}

}  // namespace
#endif

JpegStatus DecodeJpeg(const uint8_t* data, size_t size, RgbImage& image, int& dpi, int maxSide) {
    image.Free();
    dpi = 96;
#ifdef NIBORA_HAVE_LIBJPEG
    const JpegStatus st = Decode(data, size, image, maxSide);
    if (st == JpegStatus::Ok) dpi = JpegDpi(data, size);
    return st;
#else
    (void)data, (void)size, (void)maxSide;
    return JpegStatus::Failed;
#endif
}

}  // namespace nibora
