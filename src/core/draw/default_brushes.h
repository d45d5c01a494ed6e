#pragma once
// The brushes a first start gets when there is no brush.dat: a pen, a pencil-like brush,
// a marker, a blur brush and an eraser (registered as brush [1], the pen's eraser end).
#include <filesystem>

#include "draw/brush_list.h"
#include "draw/brush_list_file.h"

namespace nibora {

void InstallDefaultBrushes(BrushList& list);

// Start-up: reads the brush list from path (brush.dat). Only when no file exists there (a
// first start) does the list get the built-in brushes: a list the user emptied on purpose
// was saved empty and stays empty. Returns what the reading found (Missing for a first
// start).
ListFileResult LoadBrushListOrDefaults(const std::filesystem::path& path, BrushList& list);

}  // namespace nibora
