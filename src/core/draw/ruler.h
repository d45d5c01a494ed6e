#pragma once
// Rulers: a family of guide curves that the free lines of the brush and the dot pen follow.
// Each stroke chooses its curve at the press (BeginRulerStroke, from the press point); every
// pointer sample of the stroke is then moved onto that curve (SnapToRuler). The parameters
// are set on the canvas: an angle from a line drag, a centre from a press, an ellipse from
// an ellipse drag; six angles and six centres can be kept in memories that config.ini
// holds.
#include <array>
#include <cstdint>

namespace nibora {

enum class RulerType : uint8_t {
    Off = 0,
    Parallel = 1,
    Grid = 2,
    Concentrated = 3,
    Circle = 4,
    Ellipse = 5,
};
inline constexpr int kRulerTypeCount = 6;
inline constexpr int kRulerMemories = 6;

struct RulerPointF {
    double x = 0, y = 0;
};

struct RulerPointI {
    int32_t x = 0, y = 0;
};

// The rotation of the view as the view transform keeps it (cosine and sine of the negated
// and of the positive angle), and its mirroring.
struct RulerViewTurn {
    double cosNeg = 1, sinNeg = 0, cosPos = 1, sinPos = 0;
    bool mirrored = false;
};

struct RulerState {
    RulerType rulerType = RulerType::Off;
    RulerPointF rulerPress;                  // canvas position of the stroke's press
    std::array<RulerPointI, 3> rulerCentre;  // concentrated lines, circle, ellipse
    double rulerStroke = 0;  // direction (types 1..3), radius (4), normalised radius (5)
    double parallelAngle = 0, gridAngle = 0;  // radians
    double ellipseRatioWH = 1, ellipseRatioHW = 1;
    RulerViewTurn ellipseTrig;  // the view's rotation and mirror when the ellipse was set
    bool gridChosen = false;    // the grid direction of the running stroke is chosen

    bool Active() const { return rulerType != RulerType::Off; }
};

// The rulers whose centre is a point: the index into rulerCentre, or -1.
int RulerCentreIndex(RulerType type);

// The parallel or grid angle (by the current type) from a line drag between two canvas
// points.
void SetRulerAngle(RulerState& r, RulerPointF from, RulerPointF to);
// The centre of the current type (concentrated lines, circle) from the press point.
void SetRulerCentre(RulerState& r, RulerPointI centre);
// The ellipse from an ellipse drag with half-axes e (across) and d (down) in window pixels:
// invScale converts window to canvas lengths, centre is the canvas point of the window
// centre, turn the view's rotation and mirror now.
void SetRulerEllipse(RulerState& r, int32_t e, int32_t d, double invScale, RulerPointF centre,
                     const RulerViewTurn& turn);

// A brush or dot free-line press: takes the press point and chooses the stroke's curve.
void BeginRulerStroke(RulerState& r, RulerPointF p);
// A sample of the stroke moved onto its curve (the grid chooses its direction on the first
// sample two pixels away, which is why the state changes). Unchanged with the ruler off.
RulerPointF SnapToRuler(RulerState& r, RulerPointF p);

// The memories. Angles are kept in hundredths of a degree (0..35999, read as unsigned
// 16-bit values from the signed words config.ini keeps), centres as 16-bit points.
void RecallRulerAngle(RulerState& r, const std::array<int16_t, kRulerMemories>& saved, int index);
void StoreRulerAngle(RulerState& r, std::array<int16_t, kRulerMemories>& saved, int index);
// The angle memory's value in hundredths of a degree.
int RulerAngleHundredths(int16_t saved);
void RecallRulerCentre(RulerState& r, const std::array<int16_t, 2 * kRulerMemories>& saved, int index);
void StoreRulerCentre(RulerState& r, std::array<int16_t, 2 * kRulerMemories>& saved, int index);
// The angle of the current type (the parallel angle for type 1, else the grid angle).
double& CurrentRulerAngle(RulerState& r);

}  // namespace nibora
