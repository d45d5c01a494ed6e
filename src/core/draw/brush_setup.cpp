/*
 * Translates the integer fields of a stored brush into the fractions, flags and image pointers
 * used while drawing. It allocates nothing: the draw context ends up pointing at the caller's
 * images and BrushParams, which must therefore outlive its use of them.
 */
#include "draw/brush_setup.h"

#include <algorithm>

#include "draw/brush_params.h"
#include "draw/draw_context.h"
#include "image/grey_image.h"

namespace nibora {

void ApplyBrushRecord(const BrushRecord& r, const BrushImages& images,
                      const GreyImage* optionTexture, const GreyImage& defaultTip,
                      bool keepPressure, BrushParams& bp, DrawContext& dc) {
    // Type 5 is drawn as type 2 with overwriteClear set; values above 5 fall back to 0.
    const int type = r.drawType == 5 ? 2 : (r.drawType <= 4 ? r.drawType : 0);
    dc.drawType = static_cast<DrawType>(type);
    bp.overwriteClear = r.drawType == 5;
    dc.brushShape = images.tip ? images.tip : &defaultTip;
    if (r.textureName[0] == '?')
        dc.texture = optionTexture && !optionTexture->Empty() ? optionTexture : nullptr;
    else
        dc.texture = images.texture;
    bp.size = r.size * 0.1;
    bp.density = r.density;
    bp.minSizeRatio = r.minSize * 0.001;
    bp.minDensityRatio = r.minDensity * 0.001;
    bp.smoothingMode = r.smoothing;
    // The ring keeps 64 points; a hand-made record cannot ask for more than 50.
    bp.smoothingN = r.smoothing != 0 ? static_cast<uint16_t>(std::min<int>(r.smoothingCount, 49) + 1) : 0;
    bp.antialias = r.flags & BrushRecord::kAntialias ? 1 : 0;
    bp.curve = r.flags & BrushRecord::kCurve ? 1 : 0;
    bp.gammaFlags = 0;
    // At 100 the exponent is off and sizeGamma keeps whatever it held before, so it has meaning
    // only while its flag bit is set. The density exponent, random size and scatter work the same
    // way.
    if (r.sizeGamma != 100) {
        bp.gammaFlags |= 1;
        bp.sizeGamma = r.sizeGamma * 0.01;
    }
    if (r.densityGamma != 100) {
        bp.gammaFlags |= 2;
        bp.densityGamma = r.densityGamma * 0.01;
    }
    // Type 4 derives spacing from density: 255 gives 0.02, 204 gives 0.22 and 0 gives 1.02.
    bp.spacing = type == 4 ? (255 - r.density) / 255.0 + 0.02 : r.spacing * 0.01;
    bp.randomFlags = 0;
    if (r.randomSizeMin != 1000) {
        bp.randomFlags |= 1;
        bp.randomSizeMin = r.randomSizeMin * 0.001;
    }
    if (r.scatter != 0) {
        bp.randomFlags |= 2;
        bp.scatter = r.scatter * 0.1;
    }
    if (r.flags & BrushRecord::kRectScatter) bp.randomFlags |= 4;
    bp.rotationFlags = 0;
    if (r.rotationMode == 1) bp.rotationFlags |= 1;
    if (r.randomAngle != 0) bp.rotationFlags |= 2;
    bp.angle = r.angle;
    bp.randomAngle = r.randomAngle;
    if (!keepPressure) {
        bp.startPressure = bp.endPressure = 1.0f;
        bp.carry = 0;
    }
    dc.brush = &bp;
}

}  // namespace nibora
