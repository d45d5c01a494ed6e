/*
 * Sorts the arguments into text settings and five positional values, opens the input into a canvas
 * state, runs the text tool on it and saves the result. Arguments, then the output's extension,
 * then the input, then the font are checked in that order, and each failure returns before
 * anything is written. The glyph source and the settings are shared by the font check and the
 * tool, so they have to live until the text is finished.
 */
#include "text_command.h"

#include <cstdio>
#include <cstdlib>

#include "app/file_jobs.h"
#include "draw/freetype_glyph_source.h"
#include "draw/text_render.h"
#include "format/read_result.h"
#include "session/canvas_state.h"
#include "session/text_tool.h"
#include "util/code_page.h"
#include "util/progress.h"

namespace nibora::cli {

// The extern declaration in the header gives this const pointer external linkage; without that
// include it would be private to this file.
const char* const kTextUsage =
    "  text IN OUT X Y TEXT [--font NAME] [--size PT] [--char-space N] [--line-space N]\n"
    "       [--bold] [--italic] [--vertical] [--across] [--antialias]\n"
    "                                     write TEXT (UTF-8, lines broken at newlines) into\n"
    "                                     the current layer of IN with its top-left at canvas\n"
    "                                     point X, Y, as the text tool draws it; --vertical sets\n"
    "                                     columns from right to left, --across lays half-width\n"
    "                                     runs across them; OUT is written by its extension\n";

namespace {

// kTextUsage begins with two spaces, which separate it from the program name, and ends with its
// own newline, as fputs adds none.
int Usage() {
    std::fputs("usage: nibora2-cli", stderr);
    std::fputs(kTextUsage, stderr);
    return 2;
}

// Accepts the text only when strtol consumes all of it, so "12px" and "" fail while "-12" passes.
// Both bounds are inclusive, and value is left untouched on failure.
bool ParseInt(const std::string& text, long low, long high, int32_t& value) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

int TextCommand(const std::vector<std::string>& args) {
    std::vector<std::string> plain;
    TextSettings settings;
    // Clears whatever flags the defaults carry, so that only the options given on the command line
    // turn a style on.
    settings.flag = 0;
    bool faceGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that lacks its value as the last argument matches none of the value branches
        // and falls through to the unknown-option test, which ends in the usage message.
        const bool hasValue = i + 1 < args.size();
        if (a == "--font" && hasValue) {
            settings.name = args[++i];
            faceGiven = true;
        } else if (a == "--size" && hasValue) {
            if (!ParseInt(args[++i], kTextMinSize, kTextMaxSize, settings.size)) return Usage();
        } else if (a == "--char-space" && hasValue) {
            if (!ParseInt(args[++i], kTextMinSpace, kTextMaxSpace, settings.charSpace)) return Usage();
        } else if (a == "--line-space" && hasValue) {
            if (!ParseInt(args[++i], kTextMinSpace, kTextMaxSpace, settings.lineSpace)) return Usage();
        } else if (a == "--bold") {
            settings.flag |= kTextBold;
        } else if (a == "--italic") {
            settings.flag |= kTextItalic;
        } else if (a == "--vertical") {
            settings.flag |= kTextVertical;
        } else if (a == "--across") {
            settings.flag |= kTextHalfWidthHorizontal;
        } else if (a == "--antialias") {
            // A dash followed by a digit is positional, which lets X and Y be negative: "-20" is
            // kept, "-x" is refused. The same test applies to TEXT, so a text starting with a dash
            // and a letter is refused too. A lone "-" is positional.
            settings.flag |= kTextAntiAlias;
        } else if (a.size() > 1 && a[0] == '-' && (a[1] < '0' || a[1] > '9')) {
            return Usage();
        } else {
            plain.push_back(a);
        }
    }
    int32_t x = 0, y = 0;
    // Options may stand anywhere between the positional values, since only the order within plain
    // counts: IN, OUT, X, Y, TEXT.
    if (plain.size() != 5 || !ParseInt(plain[2], -1000000, 1000000, x) || !ParseInt(plain[3], -1000000, 1000000, y))
        return Usage();
    // Tested before the input is opened, so that an output that could never be written costs no
    // loading or drawing.
    if (SaveFormatFor(plain[1]) == SaveFormat::None) {
        std::fprintf(stderr, "nibora2-cli: %s: no writer for this extension\n", plain[1].c_str());
        return 1;
    }
    CanvasState state;
    NullProgress progress;
    const ReadResult r = OpenFile(state, plain[0], progress);
    if (r != ReadResult::Ok) {
        std::fprintf(stderr, "nibora2-cli: %s: %s\n", plain[0].c_str(), ReadResultMessage(r));
        return 1;
    }
    FreeTypeGlyphSource glyphs;
    const std::vector<FontEntry> fonts = glyphs.ListFonts();
    if (!faceGiven) settings.name = TextSettings{}.name;
    ResolveTextFace(settings, fonts, glyphs);
    if (!MakeFont(glyphs, settings)) {
        std::fprintf(stderr, "nibora2-cli: %s: no font can be made\n", settings.name.c_str());
        return 1;
    }
    TextTool tool;
    // The tool keeps plain pointers to these two locals. Both are declared before it and therefore
    // outlive it.
    tool.glyphs = &glyphs;
    tool.settings = &settings;
    // The tool's text has to be set before it is placed, and the text finished before SaveFile
    // runs, because the file is written from state.
    LegacyToUtf16(plain[4], "UTF-8", tool.text);
    PlaceTextAt(state, tool, x, y);
    FinishText(state, tool, true);
    if (!SaveFile(state, plain[1], progress, FileJobOptions{})) {
        std::fprintf(stderr, "nibora2-cli: %s: save failed\n", plain[1].c_str());
        return 1;
    }
    return 0;
}

}  // namespace nibora::cli
