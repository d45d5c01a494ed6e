/*
 * Loads a selection into a SelectionMask from either a PNG or a selection file, chosen by the
 * path's extension, and then counts its pixels or writes it out in the format the output's
 * extension asks for. Both commands go through Read, which prints its own error, so after a false
 * result they only return 1. Mask rows and columns count from 0 whatever the rectangle's position
 * is.
 */
#include "selection.h"

#include <cstdio>
#include <filesystem>

#include "format/png_codec.h"
#include "image/rgb_image.h"
#include "select/selection_file.h"

namespace nibora::cli {

namespace {

// The extension is lowered before comparing, so "MASK.PNG" matches "png"; ext itself must be lower
// case and without the dot. The cast to unsigned char is needed because tolower is undefined for
// negative char values.
bool HasExtension(const std::string& path, const char* ext) {
    std::string e = std::filesystem::path(path).extension().string();
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e == std::string(".") + ext;
}

const char* StatusText(SelectionFileStatus s) {
    switch (s) {
        case SelectionFileStatus::Ok: return "ok";
        case SelectionFileStatus::CannotRead: return "cannot be read";
        case SelectionFileStatus::BadMagic: return "not a selection file";
        case SelectionFileStatus::Truncated: return "the file ends early";
        case SelectionFileStatus::BadSize: return "the rectangle does not fit the data";
        case SelectionFileStatus::BadData: return "the data is damaged";
        case SelectionFileStatus::NoMemory: return "not enough memory";
    }
    return "error";
}

// Returns 1 so that a caller can print the message and leave with the failure status in one
// statement.
int Fail(const std::string& path, const char* what) {
    std::fprintf(stderr, "nibora2-cli: %s: %s\n", path.c_str(), what);
    return 1;
}

bool Read(const std::string& path, SelectionMask& mask) {
    if (HasExtension(path, "png")) {
        RgbImage rgb;
        bool alpha = false;
        int dpi = 0;
        if (!loadPng(path, rgb, alpha, dpi) || !mask.values.Create(rgb.Width(), rgb.Height())) {
            Fail(path, "cannot be read as PNG");
            return false;
        }
        // Only the lowest byte of a pixel is kept. In a grey picture the three colour bytes are
        // equal, so it is the grey value; a coloured picture gives just that one channel.
        for (int y = 0; y < rgb.Height(); ++y)
            for (int x = 0; x < rgb.Width(); ++x) mask.values.Row(y)[x] = static_cast<uint8_t>(rgb.Row(y)[x] & 255);
        // A PNG carries no rectangle position, so a selection at 40,30 sent through a PNG comes
        // back at 0,0.
        mask.rect = Rect{0, 0, rgb.Width(), rgb.Height()};
        return true;
    }
    const SelectionFileStatus s = ReadSelectionFile(path, mask);
    if (s != SelectionFileStatus::Ok) Fail(path, StatusText(s));
    return s == SelectionFileStatus::Ok;
}

}  // namespace

bool IsSelectionPath(const std::string& path) { return HasExtension(path, kSelectionSuffix); }

int SelectionInfo(const std::string& path, bool json) {
    SelectionMask mask;
    if (!Read(path, mask)) return 1;
    long long selected = 0;
    // Partly selected pixels count in full: values 1 and 255 each add one.
    for (int y = 0; y < mask.rect.h; ++y)
        for (int x = 0; x < mask.rect.w; ++x) selected += mask.values.Row(y)[x] != 0;
    const Rect& r = mask.rect;
    if (json) {
        std::printf("{\"selection\":{\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d,\"selected\":%lld}}\n", r.x, r.y,
                    r.w, r.h, selected);
    } else {
        std::printf("selection %d,%d %dx%d, %lld pixels selected\n", r.x, r.y, r.w, r.h, selected);
    }
    return 0;
}

int SelectionConvert(const std::string& in, const std::string& out) {
    SelectionMask mask;
    if (!Read(in, mask)) return 1;
    if (HasExtension(out, "png")) {
        RgbImage rgb;
        if (!rgb.Create(mask.rect.w, mask.rect.h)) return Fail(out, "not enough memory");
        // The multiplication copies the value into all three colour bytes, so 0x80 becomes
        // 0xFF808080, which Read turns back into 0x80.
        for (int y = 0; y < mask.rect.h; ++y)
            for (int x = 0; x < mask.rect.w; ++x) rgb.Row(y)[x] = 0xFF000000u | mask.values.Row(y)[x] * 0x010101u;
        return savePng(rgb, out, 6, false, -1) ? 0 : Fail(out, "save failed");
    }
    if (!IsSelectionPath(out)) return Fail(out, "a selection converts to .png or .nbrsel");
    return WriteSelectionFile(out, mask.rect, mask.values) ? 0 : Fail(out, "save failed");
}

}  // namespace nibora::cli
