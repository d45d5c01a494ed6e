#pragma once
// The three compositions of the document's layers into a 32-bit image: the display blend
// for everything on screen, the exact blend for flat exports and the clipboard, and the
// alpha blend for images with transparency.
#include "image/box.h"

namespace nibora {

struct CanvasState;
class Progress;
class RgbImage;

// Blends every visible layer, bottom to top, over the rect of canvasImage, which the caller
// has filled with the paper colour. While a selection is being moved (workImageMoving),
// workImage follows the current layer with its colour and opacity when that layer shows.
void ComposeLayers(CanvasState& state, const Rect& rect);

// Fills the rect (clipped to the canvas image) with the paper colour, then ComposeLayers.
void RecomposeRect(CanvasState& state, const Rect& rect);

// With create, makes target canvas-sized first. Fills it with the paper colour (fourth
// byte 255) and blends every visible layer with the exact blend. False when target cannot
// be created or is not canvas-sized.
bool ComposeForExport(const CanvasState& state, RgbImage& target, bool create);

// Fills the canvas-sized target with transparent black and blends every visible layer
// with the alpha blend; one progress step per layer, shown or not. False when target is
// not canvas-sized.
bool ComposeWithAlpha(const CanvasState& state, RgbImage& target, Progress& progress);

}  // namespace nibora
