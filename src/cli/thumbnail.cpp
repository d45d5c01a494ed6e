/*
 * Makes a thumbnail PNG from the cheapest source that is large enough: the picture stored in a
 * document, or else the whole input opened and composed. Either way the picture goes through
 * MakeThumbnail and is then saved. Not finding a usable stored picture is no error and prints
 * nothing, since composing follows.
 */
#include "thumbnail.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/file_jobs.h"
#include "doc/compose.h"
#include "format/nbd_format.h"
#include "format/png_codec.h"
#include "format/read_result.h"
#include "session/canvas_state.h"
#include "util/progress.h"
#include "view/thumbnail.h"

namespace nibora::cli {

namespace {

constexpr int kMaxThumbnailSide = 4096;

// The whole text must be a number from 1 to kMaxThumbnailSide; side is unchanged otherwise.
bool ParseSide(const std::string& text, int& side) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > kMaxThumbnailSide) return false;
    side = static_cast<int>(value);
    return true;
}

// The picture stored in the document, when it has one at least side wide or high.
bool StoredPicture(const std::string& path, int side, RgbImage& picture) {
    // Plain images leave here and are composed instead.
    if (!IsDocumentFile(path)) return false;
    if (ReadThumbnail(path, picture) != ThumbnailResult::Ok) return false;
    // The longer side decides: a stored 256x100 picture serves a SIZE of 200 but not one of 300,
    // which would need enlarging. After a false result picture may already hold the smaller one.
    return std::max(picture.Width(), picture.Height()) >= side;
}

bool ComposedPicture(const std::string& path, RgbImage& picture) {
    CanvasState state;
    NullProgress progress;
    const ReadResult r = OpenFile(state, path, progress);
    if (r != ReadResult::Ok) {
        std::fprintf(stderr, "nibora2-cli: %s: %s\n", path.c_str(), ReadResultMessage(r));
        return false;
    }
    return ComposeForExport(state.doc, picture, true);
}

}  // namespace

int Thumbnail(const std::vector<std::string>& args) {
    int side = 0;
    if (args.size() != 3 || !ParseSide(args[2], side)) {
        std::fprintf(stderr, "usage: nibora2-cli thumbnail IN OUT SIZE (SIZE from 1 to %d)\n", kMaxThumbnailSide);
        return 2;
    }
    RgbImage picture;
    // The order matters: the short circuit opens and composes the input only when the stored
    // picture was refused.
    if (!StoredPicture(args[0], side, picture) && !ComposedPicture(args[0], picture)) return 1;
    RgbImage thumbnail;
    if (!MakeThumbnail(picture, side, thumbnail)) {
        std::fprintf(stderr, "nibora2-cli: %s: nothing to show\n", args[0].c_str());
        return 1;
    }
    if (!savePng(thumbnail, args[1], 6, false, -1)) {
        std::fprintf(stderr, "nibora2-cli: %s: cannot write the thumbnail\n", args[1].c_str());
        return 1;
    }
    return 0;
}

}  // namespace nibora::cli
