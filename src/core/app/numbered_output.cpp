/*
 * Turns a document into a run of picture files, one per layer from the bottom up or one per
 * assembled animation frame. WriteNumberedOutput checks the folder, then draws each picture into
 * one shared RgbImage and hands it to a NumberedWriter, which names it, decides whether an
 * existing file stays and counts the successful saves. The options travel to and from the settings
 * packed in one word, with folder and prefix as separate strings.
 */
#include "app/numbered_output.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "anim/frame_sequence.h"
#include "doc/document.h"
#include "format/bmp_codec.h"
#include "format/png_codec.h"
#include "image/grey_image.h"
#include "image/rgb_image.h"
#include "util/progress.h"

namespace nibora {

namespace {

constexpr size_t kPrefixMaxBytes = 64;
constexpr int kPngLevel = 6;

bool SavePicture(const RgbImage& image, const std::filesystem::path& path, NumberedFormat format, int dpi) {
    switch (format) {
        case NumberedFormat::Png32: return savePng(image, path, kPngLevel, true, dpi);
        case NumberedFormat::Png8: return savePng(image, path, kPngLevel, false, dpi);
        case NumberedFormat::Bmp24: return saveBmp(image, path, dpi);
    }
    return false;
}

// A layer on its own: its colour with its coverage as alpha over transparent white, or
// drawn at full opacity over white paper.
void LayerPicture(const Layer& layer, NumberedFormat format, RgbImage& image) {
    const Rect all{0, 0, image.Width(), image.Height()};
    if (format == NumberedFormat::Png32) {
        layer.image.ColourWithAlpha(image, all, layer.colour);
    } else {
        // The image is reused from layer to layer, so without this fill the previous layer would
        // show through the blend.
        image.Fill(0xFFFFFFFFu);
        layer.image.BlendExport(image, all, layer.colour, 128);
    }
}

// A frame: black lines with the coverage as alpha, or grey 255 - coverage.
void FramePicture(const GreyImage& plane, NumberedFormat format, RgbImage& image) {
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t* s = plane.Row(y);
        uint32_t* d = image.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            // Coverage 64 gives 0x40000000 with alpha, else grey 191, which the multiplication
            // copies into all three channels as 0xFFBFBFBF.
            d[x] = format == NumberedFormat::Png32 ? uint32_t{s[x]} << 24
                                                   : 0xFF000000u | (255u - s[x]) * 0x010101u;
        }
    }
}

// Keeps a reference to the options, which must outlive the writer, and the running number between
// calls.
class NumberedWriter {
public:
    NumberedWriter(const NumberedOutputOptions& options, int dpi) : options_(options), dpi_(dpi) {}
    // Writes the next numbered file (or leaves an existing one); the number is used up
    // either way.
    void Put(const RgbImage& image, int ticks) {
        const std::filesystem::path path = options_.folder / NumberedFileName(options_, number_++, ticks);
        std::error_code ec;
        // With the error code, a failed existence test counts as no file and the save is tried
        // instead of throwing.
        if (!options_.overwrite && std::filesystem::exists(path, ec)) return;
        if (SavePicture(image, path, options_.format, dpi_)) ++written_;
    }
    int Written() const { return written_; }

private:
    const NumberedOutputOptions& options_;
    int dpi_;
    // Initialised from options_, so it must stay declared after it.
    int number_ = options_.firstNumber;
    int written_ = 0;
};

}  // namespace

// Unpacks succ1: bits 0..3 digits, 4..7 format, 8 to 10 the switches, 16 and up the first number.
// Values that are too large are lowered to the limit, so the format cast yields a named value.
// 0x00010123 means three digits, Png32, overwrite on and first number 1.
NumberedOutputOptions NumberedOutputOptions::FromSettings(const ExOutSettings& s) {
    NumberedOutputOptions o;
    o.folder = std::filesystem::path(s.succDir);
    o.prefix = s.succTopName;
    o.digits = std::min(static_cast<int>(s.succ1 & 0xF), 4);
    o.format = static_cast<NumberedFormat>(std::min(static_cast<int>((s.succ1 >> 4) & 0xF), 2));
    o.overwrite = (s.succ1 & (1u << 8)) != 0;
    o.animationFrames = (s.succ1 & (1u << 9)) != 0;
    o.appendFrameCount = (s.succ1 & (1u << 10)) != 0;
    o.firstNumber = std::min(static_cast<int>(s.succ1 >> 16), 9999);
    return o;
}

void NumberedOutputOptions::Store(ExOutSettings& s) const {
    s.succDir = folder.string();
    s.succTopName = prefix;
    // The word is built anew, so bits 11..15 become 0. Digits and number are clamped because a
    // negative or large one would spill into neighbouring fields.
    s.succ1 = static_cast<uint32_t>(std::clamp(digits, 0, 4)) | (static_cast<uint32_t>(format) << 4) |
              (overwrite ? 1u << 8 : 0u) | (animationFrames ? 1u << 9 : 0u) | (appendFrameCount ? 1u << 10 : 0u) |
              (static_cast<uint32_t>(std::clamp(firstNumber, 0, 9999)) << 16);
}

std::string CleanPrefix(const std::string& prefix) {
    if (prefix.find_first_of("\\/:,;*?\"<>|") != std::string::npos) return std::string();
    if (prefix.size() <= kPrefixMaxBytes) return prefix;
    // prefix[cut] is the first byte dropped; if it continues a character, that character straddles
    // the limit. A three-byte character at bytes 63..65 moves cut to 63.
    size_t cut = kPrefixMaxBytes;
    // Back to the start of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(prefix[cut]) & 0xC0) == 0x80) --cut;
    return prefix.substr(0, cut);
}

std::string NumberedFileName(const NumberedOutputOptions& o, int number, int ticks) {
    char buf[32];
    if (o.digits > 0) {
        // The width is a minimum: with 3 digits 7 becomes 007, while 1234 stays whole.
        std::snprintf(buf, sizeof buf, "%0*d", std::min(o.digits, 4), number);
    } else {
        std::snprintf(buf, sizeof buf, "%d", number);
    }
    std::string name = o.prefix + buf;
    if (o.appendFrameCount) {
        std::snprintf(buf, sizeof buf, "(%d)", ticks);
        name += buf;
    }
    return name + (o.format == NumberedFormat::Bmp24 ? ".bmp" : ".png");
}

NumberedResult CheckNumberedOutput(const NumberedOutputOptions& o) {
    std::error_code ec;
    if (o.folder.empty() || !std::filesystem::is_directory(o.folder, ec)) return NumberedResult::NoFolder;
    // Creating a file in a directory takes both write and search permission.
    if (::access(o.folder.c_str(), W_OK | X_OK) != 0) return NumberedResult::FolderNotWritable;
    return NumberedResult::Ok;
}

std::string NumberedResultText(NumberedResult result) {
    switch (result) {
        case NumberedResult::Ok: return std::string();
        case NumberedResult::NoFolder: return "The folder does not exist.";
        case NumberedResult::FolderNotWritable: return "Files cannot be written in that folder.";
        case NumberedResult::NoMemory: return "There is not enough memory.";
    }
    return std::string();
}

// A return from the folder check or from the failed image leaves written untouched. Failed saves
// do not alter the result, so Ok can come with fewer files than pictures.
NumberedResult WriteNumberedOutput(const Document& doc, const NumberedOutputOptions& o, Progress& progress,
                                   int* written) {
    if (const NumberedResult check = CheckNumberedOutput(o); check != NumberedResult::Ok) return check;
    RgbImage image;
    if (!image.Create(doc.width, doc.height)) return NumberedResult::NoMemory;
    NumberedWriter writer(o, doc.dpi);
    progress.SetRange(doc.layers.Count());
    NumberedResult result = NumberedResult::Ok;
    if (o.animationFrames) {
        GreyImage common, plane;
        if (!common.Create(doc.width, doc.height) || !plane.Create(doc.width, doc.height)) {
            result = NumberedResult::NoMemory;
        } else {
            AssembleFrames(doc.layers, common, plane, progress, [&](const GreyImage& frame, const AnimFrame& f) {
                FramePicture(frame, o.format, image);
                // Put reports nothing back, so the callback returns true even after a failed save.
                writer.Put(image, f.Ticks());
                return true;
            });
        }
    } else {
        for (const Layer* l = doc.layers.Bottom(); l; l = l->above) {
            LayerPicture(*l, o.format, image);
            writer.Put(image, l->frameTicks);
            progress.Step();
        }
    }
    if (written) *written = writer.Written();
    return result;
}

}  // namespace nibora
