#pragma once
// The three compositions of the document's layers into a 32-bit image: the display blend
// for everything on screen, the exact blend for flat exports and the clipboard, and the
// alpha blend for images with transparency.
#include <cstdint>
#include <span>

#include "image/box.h"

namespace nibora {

struct Document;
class Progress;
class RgbImage;
class TileImage;

// Blends every visible layer, bottom to top, over the rect of target, which the caller has
// filled with the paper colour. moving (pixels of a selection being moved) follows the
// current layer with its colour and opacity when that layer shows.
void ComposeLayers(const Document& doc, RgbImage& target, const Rect& rect, const TileImage* moving = nullptr);

// One image blended in a colour and opacity (0..128), as a layer is on screen.
struct LayerPaint {
    const TileImage* image = nullptr;
    uint32_t colour = 0;  // 0x00RRGGBB
    int opacity = 128;
};

// Blends the paints in order over the rect of target with the display blend, band by band
// as ComposeLayers does.
void ComposePaints(std::span<const LayerPaint> paints, RgbImage& target, const Rect& rect);

// Fills the rect (clipped to target) with the paper colour; returns the clipped rect
// (empty when nothing of it lies on target).
Rect FillPaper(const Document& doc, RgbImage& target, const Rect& rect);

// Fills the rect (clipped to target) with the paper colour, then ComposeLayers.
void RecomposeRect(const Document& doc, RgbImage& target, const Rect& rect, const TileImage* moving = nullptr);

// With create, makes target canvas-sized first. Fills it with the paper colour (fourth
// byte 255) and blends every visible layer with the exact blend. False when target cannot
// be created or is not canvas-sized.
bool ComposeForExport(const Document& doc, RgbImage& target, bool create);

// Fills the canvas-sized target with transparent black and blends every visible layer
// with the alpha blend; one progress step per layer, shown or not. False when target is
// not canvas-sized.
bool ComposeWithAlpha(const Document& doc, RgbImage& target, Progress& progress);

}  // namespace nibora
