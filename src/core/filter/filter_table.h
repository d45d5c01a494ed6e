#pragma once
// The filter menu's commands: each binds a command id to its dialog description, its
// worker, its preview box and its flags, and to the short name the command line uses.
#include <span>
#include <string_view>

#include "filter/filter_run.h"

namespace nibora {

enum class FilterKind {
    Direct,  // no dialog; works in place on the current layer
    Dialog,  // dialog (with preview when the flags say), source copy unless kFilterNoSource
    Layer,   // dialog without preview; reads the current layer itself
};

struct FilterCommand {
    int command = 0;
    const char* name = "";   // command-line name
    const char* text = "";   // menu text (UTF-8)
    int resource = 0;        // dialog description id, 0 for none
    FilterWorker worker = nullptr;
    int previewBox = 0;      // preview side limit in pixels, 0 for none
    int flags = 0;           // FilterFlags
    FilterKind kind = FilterKind::Dialog;
    // Command-line names of the dialog's items in item order, separated by spaces.
    const char* keys = "";
};

inline constexpr int kFilterCommandFirst = 10300;
inline constexpr int kFilterCommandLast = 10320;
inline constexpr int kTextureApplyCommand = 10301;

std::span<const FilterCommand> FilterCommands();
const FilterCommand* FindFilterCommand(int command);
const FilterCommand* FindFilterByName(std::string_view name);

// The preview box: min(canvas, box) on each side.
int PreviewSide(const FilterCommand& f, int canvasSide);

}  // namespace nibora
