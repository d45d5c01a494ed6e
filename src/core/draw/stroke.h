#pragma once
// The stroke engine: pointer samples (position and pressure) in, dabs out. It smooths the
// samples, optionally follows a cubic B-spline through them, spaces dabs along each
// segment by the current dab size and carries the leftover distance to the next segment.
#include <array>
#include <cstdint>

namespace nibora {

struct DrawContext;

struct StrokePoint {
    double x = 0;
    double y = 0;
    float pressure = 1.0f;
};

// The last 64 samples of the running stroke; count only grows during a stroke.
struct PointRing {
    static constexpr uint32_t kSize = 64;
    std::array<StrokePoint, kSize> points{};
    uint32_t count = 0;

    // k-th older point (0 = newest); count must be > 0.
    const StrokePoint& Older(uint32_t k) const { return points[(count - 1 - k) % kSize]; }
    StrokePoint& Newest() { return points[(count - 1) % kSize]; }
};

struct CurveHistory {
    std::array<StrokePoint, 4> h{};
};

struct StrokeState {
    PointRing ring;
    CurveHistory curve;
};

// Uniform cubic B-spline weights for t = 0.05 k, k = 1..20 (row k - 1).
using SplineRow = std::array<double, 4>;
const std::array<SplineRow, 20>& SplineWeights();

// With merge set and the newest point at exactly (x, y) only its pressure is replaced.
void PushPoint(PointRing& ring, double x, double y, float pressure, bool merge);
// Appends n copies of the newest point (nothing when empty or n <= 0).
void RepeatLast(PointRing& ring, int n);

// Dabs from (x0, y0) to (x1, y1) with pressures brush.startPressure .. endPressure.
void DrawSegment(DrawContext& dc, double x0, double y0, double x1, double y1);
// Taper factor 0..1 at t of a line; headTail: high byte head %, low byte tail %.
double TaperFactor(double t, uint16_t headTail);
// One straight tapered stroke without pressure; ignores and keeps carry.
void DrawTaperedLine(DrawContext& dc, double x0, double y0, double x1, double y1, uint16_t headTail);

// At the press (after the brush is configured and the edit begun).
void BeginStroke(StrokeState& st, DrawContext& dc, const StrokePoint& p);
// Draws up to the newest ring point (the caller pushed it with merge set).
void AdvanceStroke(StrokeState& st, DrawContext& dc);
// At the release: adds p and flushes the smoothing so the line reaches it. The caller
// then ends the step and the edit.
void FlushStroke(StrokeState& st, DrawContext& dc, const StrokePoint& p);

}  // namespace nibora
