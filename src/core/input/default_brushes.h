#pragma once
// The brushes a first start gets when there is no brush.dat: a pen, a pencil-like brush,
// a marker, a blur brush and an eraser (registered as brush [1], the pen's eraser end).
#include "input/brush_list.h"

namespace nibora {

void InstallDefaultBrushes(BrushList& list);

}  // namespace nibora
