#pragma once
// The edit menu's canvas and clipboard commands: canvas size, scale and resolution, the
// copies of the whole image and of the current layer to the system clipboard, the pastes
// of its bitmap as a new layer, and a new document from it.
#include "app/command_table.h"

namespace nibora {

// 10102 canvas size, 10103 resolution, 10110 canvas scale.
void RunCanvasCommand(CommandContext& c, int id);
// 10002 open from the clipboard, 10104 copy the current layer (32 bits), 10105 copy the
// whole image (24 bits), 10106 paste to a layer by colour, 10107 paste to a layer from 32 bits.
void RunClipboardCommand(CommandContext& c, int id);

// A new document of the image's size at 96 dpi whose one layer takes its coverage from the
// image's darkness; the blank document (and false) when that cannot be made.
bool DocumentFromImage(CanvasState& s, const RgbImage& image);

}  // namespace nibora
