#pragma once
// The run-time form of the brush of the running operation, derived from a BrushRecord by
// ConfigureBrush, plus the stroke fields the stroke engine keeps between segments.
#include <cstdint>

namespace nibora {

struct BrushParams {
    double size = 8.0;  // dab diameter in pixels at full pressure
    double density = 255.0;
    double minSizeRatio = 0.0;
    double minDensityRatio = 1.0;
    double spacing = 0.1;  // distance between dabs as a fraction of the dab size
    double sizeGamma = 1.0;
    double densityGamma = 1.0;
    double randomSizeMin = 1.0;
    double scatter = 0.0;  // largest displacement as a multiple of the dab size
    int32_t angle = 0;
    int32_t randomAngle = 0;
    int32_t dabAngle = 0;  // rotation of the dab being drawn
    uint16_t smoothingMode = 0;
    uint16_t smoothingN = 0;
    uint8_t antialias = 1;
    uint8_t curve = 0;
    uint8_t randomFlags = 0;    // bit 0 random size, bit 1 scatter, bit 2 rectangular scatter
    uint8_t rotationFlags = 0;  // bit 0 follow travel direction, bit 1 random rotation
    uint8_t overwriteClear = 0;
    uint8_t gammaFlags = 0;  // bit 0 size exponent, bit 1 density exponent

    // Stroke state.
    float startPressure = 1.0f;
    float endPressure = 1.0f;
    float lastPressure = 1.0f;
    double carry = 0.0;
    double lastX = 0.0;
    double lastY = 0.0;
};

}  // namespace nibora
