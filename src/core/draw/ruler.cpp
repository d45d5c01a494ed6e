/*
 * Moves free-hand samples onto a guide line, circle or ellipse. The setters and the recall
 * functions fill in angles, centres and the ellipse's shape; BeginRulerStroke then keeps the press
 * point and, where the type needs it, reduces the curve to one number in rulerStroke. SnapToRuler
 * reads both for each sample, so a press must come first and the type must not change during a
 * stroke. The store functions pack angles and centres into 16-bit words.
 */
#include "draw/ruler.h"

#include <cmath>

namespace nibora {
namespace {

constexpr double kPi = 3.14159265358979323846;
// 1024 direction steps per turn.
constexpr double kStepsPerRadian = 162.97466172610083;
constexpr double kRadiansPerHundredth = 0.0001745328888888889;
constexpr double kHundredthsPerRadian = 5729.579143313326;

int32_t Steps(double radians) { return static_cast<int32_t>(radians * kStepsPerRadian); }

// The press-relative sample turned onto the direction theta or its opposite, whichever is
// nearer: a rotation about the press point that keeps the distance.
RulerPointF TurnOnto(const RulerState& r, double theta, double dist, int32_t dir) {
    // The mask wraps the difference into 0..1023, so -100 becomes 924. Between 256 and 768 the
    // sample is over a quarter turn away from theta, and the opposite direction is nearer.
    const int32_t e = (dir - Steps(theta)) & 1023;
    if (e > 256 && e < 768) theta += kPi;
    return RulerPointF{r.rulerPress.x + std::cos(theta) * dist, r.rulerPress.y + std::sin(theta) * dist};
}

// The ellipse ruler's frame: the sample relative to the centre, mirrored as the view was,
// turned back by the view's rotation at setting time and scaled to a circle.
void EllipseFrame(const RulerState& r, RulerPointF p, double& a, double& b) {
    const RulerPointI c = r.rulerCentre[2];
    double dx = p.x - c.x;
    const double dy = p.y - c.y;
    if (r.ellipseTrig.mirrored) dx = -dx;
    const RulerViewTurn& t = r.ellipseTrig;
    // For an unturned ellipse 200 wide and 100 high the ratio is 0.5: a point 100 to the right
    // gives (0, 50) and one 50 below gives (50, 0). Both lie at radius 50, half the height.
    a = dy * t.cosPos + dx * t.sinPos;
    b = (dx * t.cosPos - dy * t.sinPos) * r.ellipseRatioHW;
}

}  // namespace

int RulerCentreIndex(RulerType type) {
    switch (type) {
        case RulerType::Concentrated: return 0;
        case RulerType::Circle: return 1;
        case RulerType::Ellipse: return 2;
        default: return -1;
    }
}

double& CurrentRulerAngle(RulerState& r) {
    return r.rulerType == RulerType::Parallel ? r.parallelAngle : r.gridAngle;
}

void SetRulerAngle(RulerState& r, RulerPointF from, RulerPointF to) {
    // The result lies within -pi..pi, and two equal points give 0.
    CurrentRulerAngle(r) = std::atan2(to.y - from.y, to.x - from.x);
}

void SetRulerCentre(RulerState& r, RulerPointI centre) {
    const int i = RulerCentreIndex(r.rulerType);
    if (i >= 0) r.rulerCentre[static_cast<size_t>(i)] = centre;
}

void SetRulerEllipse(RulerState& r, int32_t e, int32_t d, double invScale, RulerPointF centre,
                     const RulerViewTurn& turn) {
    // Half-axes 10 and 5 count as 21 and 11 pixels, the centre pixel included. The sums are odd,
    // so only invScale can make a length 0, and the checks below then keep the ratios finite.
    double w = (2.0 * e + 1) * invScale;
    double h = (2.0 * d + 1) * invScale;
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    r.rulerCentre[2] = RulerPointI{static_cast<int32_t>(centre.x), static_cast<int32_t>(centre.y)};
    r.ellipseRatioWH = w / h;
    r.ellipseRatioHW = h / w;
    r.ellipseTrig = turn;
}

void BeginRulerStroke(RulerState& r, RulerPointF p) {
    r.rulerPress = p;
    switch (r.rulerType) {
        case RulerType::Grid:
            r.rulerStroke = r.gridAngle;
            // Drops the previous stroke's choice, so SnapToRuler may again add a quarter turn to
            // rulerStroke.
            r.gridChosen = false;
            break;
        case RulerType::Concentrated: {
            const RulerPointI c = r.rulerCentre[0];
            // The line through centre and press is the guide; a press exactly on the centre gives
            // direction 0.
            r.rulerStroke = std::atan2(p.y - c.y, p.x - c.x);
            break;
        }
        case RulerType::Circle: {
            const RulerPointI c = r.rulerCentre[1];
            r.rulerStroke = std::hypot(p.x - c.x, p.y - c.y);
            break;
        }
        case RulerType::Ellipse: {
            double a, b;
            EllipseFrame(r, p, a, b);
            r.rulerStroke = std::sqrt(a * a + b * b);
            break;
        }
        // Parallel needs no value of its own here, as SnapToRuler reads parallelAngle directly.
        default: break;
    }
}

RulerPointF SnapToRuler(RulerState& r, RulerPointF p) {
    switch (r.rulerType) {
        case RulerType::Parallel:
        case RulerType::Grid:
        case RulerType::Concentrated: {
            const double dx = p.x - r.rulerPress.x, dy = p.y - r.rulerPress.y;
            const double dist = std::sqrt(dx * dx + dy * dy);
            const int32_t dir = Steps(std::atan2(dy, dx));
            if (r.rulerType == RulerType::Grid && !r.gridChosen) {
                // So close to the press the direction is mostly jitter, so the choice waits and
                // the stroke stays put.
                if (dist < 2.0) return r.rulerPress;
                // The first sample away from the press picks the nearer grid direction.
                const int32_t e = (dir - Steps(r.gridAngle)) & 1023;
                // These ranges lie more than an eighth of a turn from the grid line on either
                // side, where the perpendicular is nearer: a difference of 256 turns the stroke,
                // 512 keeps it.
                if ((e > 128 && e < 384) || (e > 640 && e < 896)) r.rulerStroke += kPi / 2;
                r.gridChosen = true;
                return r.rulerPress;
            }
            const double theta = r.rulerType == RulerType::Parallel ? r.parallelAngle : r.rulerStroke;
            return TurnOnto(r, theta, dist, dir);
        }
        case RulerType::Circle: {
            const RulerPointI c = r.rulerCentre[1];
            // Only the sample's angle about the centre counts; its distance is replaced by the
            // press radius.
            const double theta = std::atan2(p.y - c.y, p.x - c.x);
            return RulerPointF{c.x + r.rulerStroke * std::cos(theta), c.y + r.rulerStroke * std::sin(theta)};
        }
        case RulerType::Ellipse: {
            double a, b;
            EllipseFrame(r, p, a, b);
            // The angle is taken in the circle frame of EllipseFrame. With radius 50 and a width
            // to height ratio of 2, a sample to the right gives u = 100 and w = 0, the end of the
            // long axis.
            const double theta = std::atan2(a, b);
            const double u = std::cos(theta) * r.ellipseRatioWH * r.rulerStroke;
            const double w = std::sin(theta) * r.rulerStroke;
            const RulerViewTurn& t = r.ellipseTrig;
            // Undoes EllipseFrame in reverse order: first the rotation, then the mirroring in x.
            const double x = u * t.cosNeg - w * t.sinNeg;
            const double y = w * t.cosNeg + u * t.sinNeg;
            const RulerPointI c = r.rulerCentre[2];
            return RulerPointF{t.mirrored ? c.x - x : c.x + x, c.y + y};
        }
        case RulerType::Off: break;
    }
    return p;
}

// The word -29537 reads as 35999, that is 359.99 degrees.
int RulerAngleHundredths(int16_t saved) { return static_cast<uint16_t>(saved); }

void RecallRulerAngle(RulerState& r, const std::array<int16_t, kRulerMemories>& saved, int index) {
    if (index < 0 || index >= kRulerMemories) return;
    CurrentRulerAngle(r) = RulerAngleHundredths(saved[static_cast<size_t>(index)]) * kRadiansPerHundredth;
}

void StoreRulerAngle(RulerState& r, std::array<int16_t, kRulerMemories>& saved, int index) {
    if (index < 0 || index >= kRulerMemories) return;
    const double a = CurrentRulerAngle(r) * kHundredthsPerRadian;
    // Angles from the drags lie within +-pi; a clamp keeps any other out of overflow.
    int64_t v = static_cast<int64_t>(std::fmax(std::fmin(a, 1e12), -1e12));
    // The % operator keeps the sign, so negative angles need their own wrap: -9000 becomes 35999 -
    // 44999 % 36000 = 27000.
    if (v < 0)
        v = 35999 - ((35999 - v) % 36000);
    else
        v %= 36000;
    saved[static_cast<size_t>(index)] = static_cast<int16_t>(static_cast<uint16_t>(v));
}

void RecallRulerCentre(RulerState& r, const std::array<int16_t, 2 * kRulerMemories>& saved, int index) {
    if (index < 0 || index >= kRulerMemories) return;
    // Each memory is an x, y pair, so index 2 uses words 4 and 5.
    const size_t i = static_cast<size_t>(index) * 2;
    SetRulerCentre(r, RulerPointI{saved[i], saved[i + 1]});
}

void StoreRulerCentre(RulerState& r, std::array<int16_t, 2 * kRulerMemories>& saved, int index) {
    const int c = RulerCentreIndex(r.rulerType);
    if (index < 0 || index >= kRulerMemories || c < 0) return;
    const RulerPointI p = r.rulerCentre[static_cast<size_t>(c)];
    const size_t i = static_cast<size_t>(index) * 2;
    // Only the low 16 bits are kept, so a coordinate reads back unchanged within -32768..32767.
    saved[i] = static_cast<int16_t>(static_cast<uint16_t>(p.x & 0xFFFF));
    saved[i + 1] = static_cast<int16_t>(static_cast<uint16_t>(p.y & 0xFFFF));
}

}  // namespace nibora
