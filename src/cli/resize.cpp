/*
 * Scales a document's canvas to a given size and writes it by the output's extension. The
 * arguments and the extension are checked first, then the input is opened, scaled in memory and
 * saved. Usage errors return 2, other failures 1.
 */
#include "resize.h"

#include <cstdio>
#include <cstdlib>

#include "app/file_jobs.h"
#include "format/read_result.h"
#include "session/canvas_state.h"
#include "session/canvas_transform.h"
#include "util/progress.h"

namespace nibora::cli {

namespace {

int Usage() {
    std::fprintf(stderr, "usage: nibora2-cli resize IN OUT --size WxH [--lanczos 2|3] (sides 1 to 9999)\n");
    return 2;
}

// Reads "640x480" in two steps: the first strtol must stop at the 'x', and the second must consume
// the rest. Missing digits, trailing text and sides outside 1 to 9999 are refused, and w and h are
// set only on success.
bool ParseSize(const std::string& text, int& w, int& h) {
    char* end = nullptr;
    const long a = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || (*end != 'x' && *end != 'X')) return false;
    const char* second = end + 1;
    const long b = std::strtol(second, &end, 10);
    if (end == second || *end != '\0' || a < 1 || b < 1 || a > 9999 || b > 9999) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

int Resize(const std::vector<std::string>& args) {
    std::vector<std::string> paths;
    int w = 0, h = 0;
    LanczosKernel kernel = LanczosKernel::Lanczos3;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--size") {
            // The index moves on only when a value exists, so args is not read past its end.
            if (!hasValue || !ParseSize(args[++i], w, h)) return Usage();
        } else if (args[i] == "--lanczos") {
            if (!hasValue || (args[i + 1] != "2" && args[i + 1] != "3")) return Usage();
            kernel = args[++i] == "2" ? LanczosKernel::Lanczos2 : LanczosKernel::Lanczos3;
        } else if (!args[i].empty() && args[i][0] == '-') {
            return Usage();
        } else {
            paths.push_back(args[i]);
        }
    }
    // ParseSize stores no side below 1, so w is still 0 only when --size was not given.
    if (paths.size() != 2 || w == 0) return Usage();
    if (SaveFormatFor(paths[1]) == SaveFormat::None) {
        std::fprintf(stderr, "nibora2-cli: %s: no writer for this extension\n", paths[1].c_str());
        return 1;
    }
    CanvasState state;
    NullProgress progress;
    const ReadResult r = OpenFile(state, paths[0], progress);
    if (r != ReadResult::Ok) {
        std::fprintf(stderr, "nibora2-cli: %s: %s\n", paths[0].c_str(), ReadResultMessage(r));
        return 1;
    }
    // Only lack of memory stops the command here; with other results the state goes on to be
    // saved.
    if (ScaleCanvas(state, w, h, kernel, 0, progress) == CanvasResult::NoMemory) {
        std::fprintf(stderr, "nibora2-cli: not enough memory\n");
        return 1;
    }
    if (!SaveFile(state, paths[1], progress, FileJobOptions{})) {
        std::fprintf(stderr, "nibora2-cli: %s: save failed\n", paths[1].c_str());
        return 1;
    }
    return 0;
}

}  // namespace nibora::cli
