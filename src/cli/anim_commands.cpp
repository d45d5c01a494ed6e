/*
 * Turns a document's animation into an animated GIF, or its frames or layers into numbered picture
 * files. Each of the two subcommands parses its own arguments, opens the input through the shared
 * helper and then hands the document to a writer. Bad arguments end with exit code 2, a failed
 * check, open or write with 1, and success with 0. A separate test on the raw arguments lets the
 * convert command decide beforehand whether the GIF branch takes over.
 */
#include "anim_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "anim/frame_sequence.h"
#include "app/anim_gif_export.h"
#include "app/numbered_output.h"
#include "cli_common.h"
#include "session/canvas_state.h"
#include "util/progress.h"

namespace nibora::cli {

using namespace nibora;

namespace {

// A lone "-" is not an option here, so it counts as a path.
bool IsOption(const std::string& a) { return a.size() > 1 && a[0] == '-'; }

bool EndsWithGif(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // tolower is undefined for negative values other than EOF, so the char goes through unsigned
    // char first.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".gif";
}

// Accepts the text only if strtol consumes it to the end: "12" gives 12, while "12a" and "" give
// no value. Numbers too large for a long come back as its limits, so callers still have to check
// the range.
std::optional<long> Number(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') return std::nullopt;
    return v;
}

int BadArgument(const char* text) {
    std::fprintf(stderr, "nibora2-cli: %s\n", text);
    return 2;
}

}  // namespace

// Looks only at positions, not at whether the options are valid; the GIF branch does its own
// checking afterwards.
bool WantsGif(const std::vector<std::string>& args) {
    int paths = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        // These options take a value, which must be skipped: in "--fps 12 a.nbd b.gif" the 12
        // would otherwise count as the first path and a.nbd as the output.
        if (args[i] == "--png-level" || args[i] == "--fps" || args[i] == "--colours" || args[i] == "--size") {
            ++i;
        } else if (!IsOption(args[i]) && ++paths == 2) {
            return EndsWithGif(args[i]);
        }
    }
    return false;
}

int ConvertToGif(const std::vector<std::string>& args) {
    std::vector<std::string> paths;
    std::optional<long> fps, colours;
    std::optional<std::pair<long, long>> size;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--fps") {
            // A missing value and an unreadable one both become nullopt, so one test below covers
            // them together with the range.
            fps = hasValue ? Number(args[++i]) : std::nullopt;
            if (!fps || *fps < 1 || *fps > 30) return BadArgument("--fps needs a number from 1 to 30");
        } else if (a == "--colours") {
            colours = hasValue ? Number(args[++i]) : std::nullopt;
            // A power of two has a single bit set, so ANDing it with itself minus one gives 0: 64
            // & 63 is 0, but 48 & 47 is 32 and is refused. The lower limit is tested first because
            // 0 would pass the bit test.
            if (!colours || *colours < 2 || *colours > 256 || (*colours & (*colours - 1)) != 0) {
                return BadArgument("--colours needs 2, 4, 8, 16, 32, 64, 128 or 256");
            }
        } else if (a == "--size") {
            const std::string v = hasValue ? args[++i] : std::string();
            const size_t x = v.find('x');
            // Splits at the first 'x'. "640x480" gives 640 and 480; "640x" leaves an empty second
            // part, which Number refuses.
            const auto w = x == std::string::npos ? std::nullopt : Number(v.substr(0, x));
            const auto h = x == std::string::npos ? std::nullopt : Number(v.substr(x + 1));
            if (!w || !h) return BadArgument("--size needs WIDTHxHEIGHT");
            size = {*w, *h};
        } else if (IsOption(a)) {
            return BadArgument("convert to .gif takes --fps, --colours and --size");
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2) return BadArgument("convert needs an input and an output path");
    CanvasState state;
    int status = 0;
    if (!Open(state, paths[0], status)) return status;
    const Document& doc = state.doc;
    // Starts from the default settings at canvas size; only options that were given replace them.
    AnimGifOptions options = AnimGifOptions::FromSettings(ExOutSettings{}, doc.width, doc.height);
    if (fps) options.fps = static_cast<int>(*fps);
    if (colours) {
        // Finds the bit count for which 2 << colourBits equals the colour count, so the stored
        // value is one less than the bits per pixel: 2 colours give 0, 16 give 3 and 256 give 7.
        options.colourBits = 0;
        while ((2L << options.colourBits) < *colours) ++options.colourBits;
    }
    if (size) {
        // Out-of-range sizes reach the check, which names the problem.
        options.width = static_cast<int>(std::clamp(size->first, -1L, 1L << 20));
        options.height = static_cast<int>(std::clamp(size->second, -1L, 1L << 20));
    }
    NullProgress progress;
    const AnimGifResult r = WriteAnimatedGif(doc, paths[1], options, progress);
    if (r != AnimGifResult::Ok) return Fail(paths[1], AnimGifResultText(r), kSaveFailedText);
    return 0;
}

int ExportFrames(const std::vector<std::string>& args) {
    std::vector<std::string> paths;
    NumberedOutputOptions options;
    options.format = NumberedFormat::Png8;
    options.animationFrames = true;
    options.overwrite = true;
    options.digits = 4;
    options.firstNumber = 1;
    std::optional<std::string> prefix;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--png") {
            options.format = NumberedFormat::Png8;
        } else if (a == "--png32") {
            options.format = NumberedFormat::Png32;
        } else if (a == "--bmp") {
            options.format = NumberedFormat::Bmp24;
        } else if (a == "--layers") {
            options.animationFrames = false;
        } else if (a == "--prefix" && i + 1 < args.size()) {
            prefix = args[++i];
            // A given prefix must already be clean and is refused otherwise, while the one derived
            // from the input name is cleaned silently.
            if (CleanPrefix(*prefix) != *prefix) {
                return BadArgument("--prefix takes at most 64 bytes and none of \\ / : , ; * ? \" < > |");
            }
        } else if (IsOption(a)) {
            return BadArgument("export-frames takes --png, --png32, --bmp, --layers and --prefix P");
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2) return BadArgument("export-frames needs an input file and an output folder");
    options.folder = paths[1];
    // The input walk.nbd gives the prefix "walk_" and, with four digits starting at 1, a first
    // file walk_0001.png.
    options.prefix = prefix ? *prefix : CleanPrefix(std::filesystem::path(paths[0]).stem().string() + "_");
    // Checked before the input is opened, so an unusable output setup fails without reading the
    // document.
    if (const NumberedResult check = CheckNumberedOutput(options); check != NumberedResult::Ok) {
        return FailPlain(paths[1], NumberedResultText(check));
    }
    CanvasState state;
    int status = 0;
    if (!Open(state, paths[0], status)) return status;
    NullProgress progress;
    int written = 0;
    const NumberedResult r = WriteNumberedOutput(state.doc, options, progress, &written);
    if (r != NumberedResult::Ok) return FailPlain(paths[1], NumberedResultText(r));
    // The writer can report Ok with fewer files than planned, so its count is compared with the
    // number of frames, or of layers with --layers.
    const size_t expected = options.animationFrames ? FrameSequence(state.doc.layers).size()
                                                    : static_cast<size_t>(state.doc.layers.Count());
    std::printf("%d files written\n", written);
    if (static_cast<size_t>(written) != expected) return FailPlain(paths[1], "some files could not be written");
    return 0;
}

}  // namespace nibora::cli
