#pragma once
// The 4096 x 4096 document of 10 layers that the document benchmarks save and load: each
// layer plane4096 (3469 tiles) placed at its own offset, off the tile grid, in its own
// colour; made once per process.
#include "session/canvas_state.h"

namespace nibora::bench {

inline constexpr int kDocumentSide = 4096;
inline constexpr int kDocumentLayers = 10;
inline constexpr int kDocumentTilesPerLayer = 3469;

const CanvasState& TenLayerDocument();

}  // namespace nibora::bench
