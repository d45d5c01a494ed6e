#pragma once
// What a running drawing operation tells the window. The core keeps canvasImage composed
// itself; the window only re-renders its view of the given box.

#include "image/box.h"

namespace nibora {

class EditObserver {
public:
    virtual ~EditObserver() = default;
    // canvasImage was recomposed over box (canvas pixels, inclusive); with showNow the
    // window paints at once instead of waiting for the next paint.
    virtual void CanvasChanged(const Box& box, bool showNow) = 0;
    // An edit of the layer at layerIndex ended: its thumbnail is stale and the preview
    // window wants a refresh.
    virtual void EditFinished(int layerIndex) { (void)layerIndex; }
};

}  // namespace nibora
