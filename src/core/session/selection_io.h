#pragma once
// Selection files and PNGs of the selected pixels: export and import of the selection of
// a session. Each returns 0 on success or the number of the message to show.
#include <filesystem>
#include <optional>

#include "image/box.h"
#include "session/canvas_state.h"

namespace nibora {

// The selection box clipped to the canvas; none without a selection or when the box
// lies outside the canvas (nothing can be exported then).
std::optional<Rect> SelectionExportRect(const CanvasState& s);

// The selection values of the export rectangle as a selection file (41011 on failure).
int ExportSelection(const CanvasState& s, const std::filesystem::path& file);
// A selection file becomes the selection, values unchanged (41000 on failure, the
// selection then stays as it was).
int ImportSelection(CanvasState& s, const std::filesystem::path& file);

// The current layer's pixels of the export rectangle, grey on white inside the
// selection and white outside (with alpha: black with the value as alpha, 0 outside),
// as a PNG, and the selection file beside it (41011 on failure).
int ExportPngWithSelection(const CanvasState& s, const std::filesystem::path& png, bool withAlpha);
// A PNG written into the current layer at its selection file's rectangle (at (0, 0) and
// all selected without one), as one undo step: 41000 when the PNG cannot be read, 41015
// when its size differs from the rectangle's.
int ImportPngWithSelection(CanvasState& s, const std::filesystem::path& png);

}  // namespace nibora
