#pragma once
// Turns a stored brush into the run-time BrushParams and the brush fields of the draw
// context (draw type, tip, texture). Choosing which record to use is the brush list's.
#include "draw/brush_record.h"

namespace nibora {

struct BrushParams;
struct DrawContext;
class GreyImage;

// The images a record refers to, as loaded (null when none or not loaded).
struct BrushImages {
    const GreyImage* tip = nullptr;
    const GreyImage* texture = nullptr;
};

// optionTexture: the texture chosen in the option window (null when none is loaded);
// defaultTip: the round tip used when the record has none. Without keepPressure the
// stroke pressures start at 1 and the carried distance at 0.
void ApplyBrushRecord(const BrushRecord& r, const BrushImages& images,
                      const GreyImage* optionTexture, const GreyImage& defaultTip,
                      bool keepPressure, BrushParams& bp, DrawContext& dc);

}  // namespace nibora
