#pragma once
// The animated GIF export: the frames of the layer stack, each a two-colour ramp from the
// background to the line colour driven by coverage, at a chosen frame rate, colour count
// and output size.
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/job.h"
#include "session/settings.h"

namespace nibora {

struct Document;
class Progress;

struct AnimGifOptions {
    int fps = 10;         // 1..30
    int colourBits = 7;   // k: 2^(k+1) colours, 0..7
    uint32_t line = 0;    // 0x00RRGGBB
    uint32_t background = 0xFFFFFF;
    int width = 0;        // output size, 1..the canvas size
    int height = 0;

    // fps, colour count and colours from AnimGif1..3; the size is the canvas size.
    static AnimGifOptions FromSettings(const ExOutSettings& settings, int canvasW, int canvasH);
    // Stores fps, colour count and colours (the size is not kept).
    void Store(ExOutSettings& settings) const;
};

enum class AnimGifResult {
    Ok,
    BadOptions,    // fps or colour count out of range
    BadSize,       // an output side below 1 or beyond the canvas
    DelayTooLong,  // a frame would stay longer than a GIF delay can say
    CannotCreate,  // the folder cannot be written
    NoMemory,
    WriteFailed,
};

// The checks made before any work: options, size and frame delays.
AnimGifResult CheckAnimGif(const Document& doc, const AnimGifOptions& options);
// A sentence for the user about a result other than Ok.
std::string AnimGifResultText(AnimGifResult result);

// The delay of a frame shown for `ticks` animation ticks, in hundredths of a second.
int GifFrameDelay(int ticks, int fps);

// Writes the animated GIF to path through an atomic file: a failure leaves no partial
// file and whatever was at path untouched. One progress step per layer.
AnimGifResult WriteAnimatedGif(const Document& doc, const std::filesystem::path& path,
                               const AnimGifOptions& options, Progress& progress);

}  // namespace nibora
