// nibora2-cli: headless inspection and conversion of documents and images. It opens files
// exactly as the program's open command does and writes them as its save command does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "anim_commands.h"
#include "resize.h"
#include "selection.h"
#include "text_command.h"
#include "thumbnail.h"

#include "app/builtin_texts.h"
#include "cli_common.h"
#include "filter_command.h"
#include "session/canvas_state.h"
#include "app/file_jobs.h"
#include "app/job.h"
#include "format/nbd_format.h"
#include "format/read_result.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "util/progress.h"
#include "util/utf.h"

namespace {

using namespace nibora;
using nibora::cli::Fail;
using nibora::cli::kSaveFailedText;
using nibora::cli::Open;

// The stream is chosen by the caller: stdout when help was asked for, stderr after a mistake, so
// that piped output is not mixed with usage text.
void Usage(std::FILE* out) {
    std::fputs(
        "usage: nibora2-cli COMMAND ...\n"
        "\n"
        "  info FILE [--json]                 canvas size, DPI, current layer and every layer\n"
        "                                     (name, colour, opacity, flags, frame kind and\n"
        "                                     count, tile box, tile count) of a document or image\n"
        "  convert IN OUT [--png-level N] [--jpeg-quality Q]\n"
        "                                     open IN (a document, or a BMP, PNG, JPEG or GIF\n"
        "                                     image) as the program opens files and write OUT by\n"
        "                                     its extension: .nbd, .cvd or .psd (document), or .bmp, .png or .jpg\n"
        "                                     (the picture over the paper colour); N is the PNG\n"
        "                                     level 0-9 (6), Q the JPEG quality 1-100 (85)\n"
        "  resize IN OUT --size WxH [--lanczos 2|3]\n"
        "                                     the canvas scaled (Lanczos3 by default), written\n"
        "                                     by OUT's extension\n"
        "  (info and convert also take selection files: .nbrsel to .png and back, or .nbrsel)\n"
        "  convert IN OUT.psd --merged 1|8    write the picture as a PSD without layers for print:\n"
        "                                     1-bit black and white or 8-bit grey\n"
        "  thumbnail IN OUT SIZE              the picture a file manager shows: the stored\n"
        "                                     thumbnail or the composed document, reduced to\n"
        "                                     SIZE pixels on its longer side, written as PNG\n"
        "  convert IN OUT.gif [--fps N] [--colours N] [--size WxH]\n"
        "                                     the animation of IN's frames as an animated GIF:\n"
        "                                     N frames per second 1-30 (10), 2-256 colours (256,\n"
        "                                     a power of two), at most the canvas size (canvas)\n"
        "  export-frames IN OUTDIR [--png|--png32|--bmp] [--layers] [--prefix P]\n"
        "                                     numbered pictures of IN's animation frames (or of\n"
        "                                     each layer) in OUTDIR: P0001.png, P0002.png, ...\n"
        "                                     (P: IN's name and \"_\")\n"
        "  --help                             this text\n"
        "  --version                          the program version\n",
        out);
    // The filter and text commands keep their usage text beside their own code; it is appended
    // here.
    std::fputs(kFilterUsage, out);
    std::fputs(nibora::cli::kTextUsage, out);
}

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // escaped as control characters.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            // Holds the six characters of an escape and the final null.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Any value other than the three named kinds is reported as "hidden".
const char* FrameKindName(int kind) {
    switch (kind) {
        case kFrameNormal: return "normal";
        case kFrameSub: return "sub";
        case kFrameCommon: return "common";
        default: return "hidden";
    }
}

// Bit b of flags selects kNames[b], so the order of the table is the bit layout. For example 0x09
// has bits 0 and 3 set and gives "visible maskByLower", or the same names quoted and separated by
// a comma for JSON. No bits set gives an empty string, which leaves an empty JSON array.
std::string FlagNames(uint8_t flags, bool json) {
    static const char* const kNames[8] = {"visible", "fillReference", "maskLayer", "maskByLower",
                                          "linked",  "groupWithLower", "highlight", "checked"};
    std::string out;
    for (int b = 0; b < 8; ++b) {
        if (!(flags & (1 << b))) continue;
        if (!out.empty()) out += json ? "," : " ";
        out += json ? JsonString(kNames[b]) : kNames[b];
    }
    return out;
}

// Prints the same data either as one line of JSON or as indented text. The JSON is built by hand
// in pieces, so the brackets opened in the header are closed after the layer loop.
void PrintInfo(const DocumentInfo& d, const std::string& path, bool json) {
    const int count = static_cast<int>(d.layers.size());
    if (json) {
        std::printf("{\"file\":%s,\"width\":%d,\"height\":%d,\"dpi\":%d,\"currentLayer\":%d,\"layers\":[",
                    JsonString(path).c_str(), d.width, d.height, d.dpi, d.currentIndex);
    } else {
        std::printf("file: %s\ncanvas: %d x %d\ndpi: %d\ncurrent layer: %d\nlayers: %d (index 0 is the top)\n",
                    path.c_str(), d.width, d.height, d.dpi, d.currentIndex, count);
    }
    for (int index = 0; index < count; ++index) {
        // The list is stored from the bottom layer up while the printed index counts from the top,
        // so it is read backwards: with three layers, index 0 reads layers[2] and index 2 reads
        // layers[0].
        const DocumentLayerInfo& l = d.layers[static_cast<size_t>(count - 1 - index)];
        const PixelBounds& box = l.tilesBox;
        if (json) {
            // The leading "%s" puts a comma before every entry but the first. The mask keeps the
            // low 24 bits of the colour, so it prints as six hex digits.
            std::printf("%s{\"index\":%d,\"name\":%s,\"colour\":\"#%06X\",\"opacity\":%d,\"flags\":%d,"
                        "\"flagNames\":[%s],\"frameKind\":%d,\"frameKindName\":\"%s\",\"frameTicks\":%d,"
                        "\"tileBox\":[%d,%d,%d,%d],\"tiles\":%d}",
                        index ? "," : "", index, JsonString(Utf16ToUtf8(l.name)).c_str(), l.colour & 0xFFFFFF,
                        l.opacity, l.flags, FlagNames(l.flags, true).c_str(), l.frameKind, FrameKindName(l.frameKind),
                        l.frameTicks, box.left, box.top, box.right, box.bottom, l.tiles);
        } else {
            // The name is quoted and escaped here too, so a line break inside a layer name cannot
            // split the listing.
            std::printf("  [%d] %s\n      colour #%06X  opacity %d  flags 0x%02X (%s)\n"
                        "      frame %s x%d  tile box (%d, %d)-(%d, %d)  tiles %d\n",
                        index, JsonString(Utf16ToUtf8(l.name)).c_str(), l.colour & 0xFFFFFF, l.opacity, l.flags,
                        FlagNames(l.flags, false).c_str(), FrameKindName(l.frameKind), l.frameTicks, box.left,
                        box.top, box.right, box.bottom, l.tiles);
        }
    }
    if (json) std::printf("]}\n");
}

// An image is opened as the program opens it (a document of one layer); of a document
// only the header and the layer records are read, as nothing else is printed.
ReadResult ReadInfo(const std::string& path, DocumentInfo& info) {
    if (IsDocumentFile(path)) return ReadDocumentInfo(path, info);
    CanvasState s;
    NullProgress progress;
    const ReadResult r = OpenFile(s, path, progress);
    if (r != ReadResult::Ok) return r;
    info.width = s.doc.width;
    info.height = s.doc.height;
    info.dpi = s.doc.dpi;
    info.currentIndex = s.doc.currentIndex;
    // Walks from the bottom layer upwards, because PrintInfo expects that order and reverses it.
    for (const Layer* l = s.doc.layers.Bottom(); l; l = l->above) {
        info.layers.push_back({l->name, l->colour, l->opacity, l->flags, l->frameKind, l->frameTicks,
                               l->image.TilesBox(), l->image.CountTiles()});
    }
    return ReadResult::Ok;
}

// Takes exactly one path, with --json before or after it. A second path, an empty argument or an
// unknown option ends in the usage text and exit code 2.
int Info(const std::vector<std::string>& args) {
    std::string path;
    bool json = false;
    for (const auto& a : args) {
        if (a == "--json") {
            json = true;
        } else if (path.empty() && !a.empty() && a[0] != '-') {
            path = a;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (path.empty()) {
        Usage(stderr);
        return 2;
    }
    // Selection files have their own report, so they branch off before the document and image
    // readers.
    if (cli::IsSelectionPath(path)) return cli::SelectionInfo(path, json);
    DocumentInfo info;
    const ReadResult r = ReadInfo(path, info);
    if (r != ReadResult::Ok) return Fail(path, ReadResultMessage(r), ReadResultMessageId(r));
    PrintInfo(info, path, json);
    return 0;
}

// Handles the conversions that are not animated GIFs: selection files, merged PSDs and ordinary
// saves. Arguments are parsed completely and the output extension is checked before the input is
// opened.
int Convert(const std::vector<std::string>& args) {
    // Must come first, as the GIF branch has its own options, such as --fps, which the loop below
    // would refuse.
    if (nibora::cli::WantsGif(args)) return nibora::cli::ConvertToGif(args);
    std::vector<std::string> paths;
    FileJobOptions options;
    int mergedDepth = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--merged") {
            // A missing value becomes an empty string and fails the same test as a wrong one.
            const std::string depth = i + 1 < args.size() ? args[i + 1] : "";
            if (depth != "1" && depth != "8") {
                std::fprintf(stderr, "nibora2-cli: --merged needs 1 or 8\n");
                return 2;
            }
            mergedDepth = depth == "1" ? 1 : 8;
            ++i;
        } else if (args[i] == "--png-level" || args[i] == "--jpeg-quality") {
            const bool png = args[i] == "--png-level";
            // One branch serves both options, with 0 to 9 for the PNG level and 1 to 100 for the
            // JPEG quality.
            const long lo = png ? 0 : 1, hi = png ? 9 : 100;
            char* end = nullptr;
            const long value = i + 1 < args.size() ? std::strtol(args[i + 1].c_str(), &end, 10) : -1;
            // The test for a missing value must stay first: without a value strtol is not called
            // and end is still null. The check on *end refuses trailing text, so "9x" is an error
            // and not 9.
            if (i + 1 >= args.size() || *end != '\0' || value < lo || value > hi) {
                std::fprintf(stderr, "nibora2-cli: %s needs a number from %ld to %ld\n", args[i].c_str(), lo, hi);
                return 2;
            }
            (png ? options.pngLevel : options.jpegQuality) = static_cast<int>(value);
            ++i;
        } else if (!args[i].empty() && args[i][0] == '-') {
            Usage(stderr);
            return 2;
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() != 2) {
        Usage(stderr);
        return 2;
    }
    // One selection path on either side is enough to send the pair to the selection converter.
    if (cli::IsSelectionPath(paths[0]) || cli::IsSelectionPath(paths[1])) {
        return cli::SelectionConvert(paths[0], paths[1]);
    }
    // With --merged only a .psd output is accepted; without it, any extension that has a writer
    // will do. mergedDepth 0 stands for an ordinary save, here and where the writer is chosen.
    if (mergedDepth != 0 ? SaveFormatFor(paths[1]) != SaveFormat::Psd : SaveFormatFor(paths[1]) == SaveFormat::None) {
        return Fail(paths[1],
                    mergedDepth ? "--merged writes .psd files" : "no writer for this extension (use .nbd, .cvd, .psd, .bmp, .png or .jpg)",
                    kSaveFailedText);
    }
    CanvasState state;
    int status = 0;
    if (!Open(state, paths[0], status)) return status;
    NullProgress progress;
    // The merged writer takes only the depth; the PNG level and JPEG quality go to the ordinary
    // save.
    const bool saved = mergedDepth ? SaveMergedPsd(state, paths[1], mergedDepth, progress)
                                   : SaveFile(state, paths[1], progress, options);
    if (!saved) return Fail(paths[1], "save failed", kSaveFailedText);
    return 0;
}

}  // namespace

// Dispatches on the first argument and returns the subcommand's result as the exit code. No
// command or an unknown one prints the usage to stderr and returns 2.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        Usage(stderr);
        return 2;
    }
    // Copied before the erase, which moves the remaining arguments down and would change what a
    // reference to args[0] sees. The subcommands then receive only their own arguments.
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        Usage(stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("nibora2-cli %s\n", NIBORA_VERSION);
        return 0;
    }
    if (command == "info") return Info(args);
    if (command == "convert") return Convert(args);
    if (command == "thumbnail") return nibora::cli::Thumbnail(args);
    if (command == "filter") return FilterCommandMain(args);
    if (command == "resize") return nibora::cli::Resize(args);
    if (command == "text") return nibora::cli::TextCommand(args);
    if (command == "export-frames") return nibora::cli::ExportFrames(args);
    std::fprintf(stderr, "nibora2-cli: unknown command '%s'\n", command.c_str());
    Usage(stderr);
    return 2;
}
