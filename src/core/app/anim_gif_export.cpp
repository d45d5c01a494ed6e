/*
 * Turns the layer stack into an animated GIF, with settings that are packed into and out of three
 * stored words. Everything that can be rejected is checked before a file is opened. After that,
 * frame assembly hands over one grey frame at a time, which is resampled if the size differs,
 * reduced to palette indices, encoded into a byte buffer and written. The file is committed only
 * after the last write, so each earlier return leaves the target uncommitted.
 */
#include "app/anim_gif_export.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "anim/frame_sequence.h"
#include "doc/document.h"
#include "format/gif_writer.h"
#include "format/resample.h"
#include "image/grey_image.h"
#include "util/atomic_file.h"
#include "util/progress.h"

namespace nibora {

AnimGifOptions AnimGifOptions::FromSettings(const ExOutSettings& s, int canvasW, int canvasH) {
    AnimGifOptions o;
    // The low byte holds the rate and the three bits above it the colour bits: 0x70A gives 10 fps
    // and 7. A stored 0 becomes 1 fps, so a later division by the rate is sound.
    o.fps = std::clamp(static_cast<int>(s.animGif1 & 0xFF), 1, 30);
    o.colourBits = static_cast<int>((s.animGif1 >> 8) & 7);
    o.line = s.animGif2 & 0xFFFFFF;
    o.background = s.animGif3 & 0xFFFFFF;
    o.width = canvasW;
    o.height = canvasH;
    return o;
}

void AnimGifOptions::Store(ExOutSettings& s) const {
    // Only the low 11 bits are replaced; the higher bits of the word keep what they held.
    s.animGif1 = (s.animGif1 & ~0x7FFu) | static_cast<uint32_t>(std::clamp(fps, 1, 30)) |
                 (static_cast<uint32_t>(std::clamp(colourBits, 0, 7)) << 8);
    s.animGif2 = line & 0xFFFFFF;
    s.animGif3 = background & 0xFFFFFF;
}

// Whole hundredths, rounded down: 1 tick at 30 fps gives 3, not 3.33. The lower limit of 1
// prevents a division by zero.
int GifFrameDelay(int ticks, int fps) { return ticks * 100 / std::max(fps, 1); }

AnimGifResult CheckAnimGif(const Document& doc, const AnimGifOptions& o) {
    // Comes first, so the delays below are computed with a rate known to be in range.
    if (o.fps < 1 || o.fps > 30 || o.colourBits < 0 || o.colourBits > 7) return AnimGifResult::BadOptions;
    if (o.width < 1 || o.height < 1 || o.width > doc.width || o.height > doc.height) return AnimGifResult::BadSize;
    for (const Layer* l = doc.layers.Bottom(); l; l = l->above) {
        // Only layers of kind kFrameNormal have their ticks tested here.
        if (l->frameKind == kFrameNormal && GifFrameDelay(l->frameTicks, o.fps) > kGifMaxDelay) {
            return AnimGifResult::DelayTooLong;
        }
    }
    return AnimGifResult::Ok;
}

std::string AnimGifResultText(AnimGifResult result) {
    switch (result) {
        case AnimGifResult::Ok: return std::string();
        case AnimGifResult::BadOptions:
            return "The frame rate must be 1 to 30 and the colour count 2 to 256.";
        case AnimGifResult::BadSize:
            return "The output size must be at least 1 x 1 and no larger than the canvas.";
        case AnimGifResult::DelayTooLong:
            return "A frame stays on screen longer than a GIF can say (655.35 seconds): lower its frame count or "
                   "raise the frame rate.";
        case AnimGifResult::CannotCreate: return "The file cannot be created in that folder.";
        case AnimGifResult::NoMemory: return "There is not enough memory.";
        case AnimGifResult::WriteFailed: return "The file could not be written.";
    }
    return std::string();
}

AnimGifResult WriteAnimatedGif(const Document& doc, const std::filesystem::path& path, const AnimGifOptions& o,
                               Progress& progress) {
    if (const AnimGifResult check = CheckAnimGif(doc, o); check != AnimGifResult::Ok) return check;
    AtomicFile file(path);
    if (!file.Open()) return AnimGifResult::CannotCreate;
    const bool resize = o.width != doc.width || o.height != doc.height;
    GreyImage common, plane, output;
    // The resampling target is allocated only when the size changes; otherwise frames are read
    // straight from the assembly's plane.
    if (!common.Create(doc.width, doc.height) || !plane.Create(doc.width, doc.height) ||
        (resize && !output.Create(o.width, o.height))) {
        return AnimGifResult::NoMemory;
    }
    GifScreen screen;
    screen.width = o.width;
    screen.height = o.height;
    screen.colourBits = o.colourBits;
    screen.palette = GifRamp(o.colourBits, o.line, o.background);
    // Keeps the top colourBits + 1 bits of an 8-bit value. With 7 the shift is 0 and all 256
    // levels stay; with 0 it is 7, so 127 gives index 0 and 128 gives 1.
    const int shift = 7 - o.colourBits;

    std::vector<uint8_t> bytes;
    // The header waits in the buffer and goes out with the first frame, or with the end mark if no
    // frame comes.
    AppendGifHeader(screen, bytes);
    progress.SetRange(doc.layers.Count());
    std::vector<uint8_t> indices(static_cast<size_t>(o.width) * static_cast<size_t>(o.height));
    AnimGifResult result = AnimGifResult::Ok;
    // The callback records its failure in result before returning false, since the return value of
    // the assembly is not looked at.
    AssembleFrames(doc.layers, common, plane, progress, [&](const GreyImage& frame, const AnimFrame& f) {
        const GreyImage* picture = &frame;
        if (resize) {
            if (!Resample(output, frame, LanczosKernel::Lanczos2)) {
                result = AnimGifResult::NoMemory;
                return false;
            }
            picture = &output;
        }
        // Indices go to a buffer of their own: the frame plane is the assembly's.
        const uint8_t* values = picture->Data();
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(values[i] >> shift);
        AppendGifFrame(screen, indices.data(), GifFrameDelay(f.Ticks(), o.fps), bytes);
        if (!file.Write(bytes)) {
            result = AnimGifResult::WriteFailed;
            return false;
        }
        // Without this the next write would repeat the bytes already in the file.
        bytes.clear();
        return true;
    });
    if (result != AnimGifResult::Ok) return result;
    AppendGifEnd(bytes);
    // The commit is reached only if the final write succeeded.
    if (!file.Write(bytes) || !file.Commit()) return AnimGifResult::WriteFailed;
    return AnimGifResult::Ok;
}

}  // namespace nibora
