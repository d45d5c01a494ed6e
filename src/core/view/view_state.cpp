/*
 * Maps points between the window and the canvas and keeps the values this mapping needs. Going to
 * the window, a canvas point is taken relative to viewOrigin, scaled, mirrored, rotated and placed
 * at the client centre minus viewScroll; the way back undoes these steps in reverse. Both
 * directions read the cached trig, so RecomputeTrig must follow a change of zoom or angle before
 * the next conversion. The scroll bars and the back buffer are derived from the same state.
 */
#include "view/view_state.h"

#include <algorithm>
#include <cmath>

namespace nibora {

namespace {

constexpr double kHundredthDegree = 0.00017453292519943296;  // pi / 18000

// A configured step below 1 would divide by zero; fall back to the default step.
int32_t SafeStep(int32_t step, int32_t fallback) { return step >= 1 ? step : fallback; }

int32_t RoundUp128(int32_t n) { return (n + 127) / 128 * 128; }

}  // namespace

// Casting an out-of-range double to int32 is undefined, so the limits are tested first. The first
// test is negated because comparisons with NaN are false, which sends NaN into that branch.
int32_t TruncToInt32(double v) {
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;  // NaN gives 0
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

int32_t ClampZoom(int32_t zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

int32_t WrapAngle(int32_t angle) {
    // One turn brings every value the commands produce into range; larger values (a
    // hand-edited rotation step) take as many turns as they need, with the same result
    // at the boundaries.
    int64_t a = angle;
    // The division rounds up to the fewest turns that suffice: 18000 stays, 18001 becomes -17999
    // and 54000 becomes 18000 after one turn.
    if (a > kMaxAngle) a -= 36000 * ((a - kMaxAngle + 35999) / 36000);
    if (a < -kMaxAngle) a += 36000 * ((-kMaxAngle - a + 35999) / 36000);
    return static_cast<int32_t>(a);
}

// Moves to the next stop on a fixed ladder, so an odd zoom falls back into line. Stops are
// multiples of scaleAddUp above 100, and 100 minus multiples of scaleAddDown below. With steps 100
// and 15, 150 goes up to 200 and 80 up to 85, while 100 goes down to 85. The result can leave the
// permitted range: 10 goes down to -5, which SetZoom clamps to 5.
int32_t StepZoomValue(int32_t zoom, bool up, int32_t scaleAddUp, int32_t scaleAddDown) {
    const int32_t u = SafeStep(scaleAddUp, 100);
    const int32_t d = SafeStep(scaleAddDown, 15);
    if (up) {
        if (zoom >= 100) return u * ((zoom + u) / u);
        return std::min(100, 100 - d * ((99 - zoom) / d));
    }
    if (zoom <= 100) return 100 - d * ((d - zoom + 100) / d);
    // Stops at 100 on the way down, so that the step below it starts the other ladder: with step
    // 30, 110 would otherwise give 90.
    return std::max(100, u * ((zoom - 1) / u));
}

// Reads settings.defScale, so the settings must be filled in beforehand. Client size, scroll bars
// and back buffer are left alone.
void ViewState::Init() {
    zoom = ClampZoom(settings.defScale);
    angle = 0;
    mirrored = false;
    viewScroll = {};
    viewOrigin = {};
    RecomputeTrig();
}

void ViewState::RecomputeTrig() {
    const double theta = angle * kHundredthDegree;
    const double s = zoom * 0.01;
    trig.cosNeg = std::cos(-theta);
    trig.sinNeg = std::sin(-theta);
    trig.invScale = 1.0 / s;
    trig.scale = s;
    trig.cosPos = std::cos(theta);
    trig.sinPos = std::sin(theta);
}

// Only sets the switches: the origin, the scroll bars and the picture are not updated here, unlike
// in ToggleMirror.
void ViewState::ApplyViewFlags(uint16_t viewFlags) {
    settings.showGrid = (viewFlags & kViewFlagGrid) != 0;
    mirrored = (viewFlags & kViewFlagMirror) != 0;
    settings.showScrollBars = (viewFlags & kViewFlagScrollBars) != 0;
    settings.showSplit = (viewFlags & kViewFlagSplit) != 0;
}

// With client width 800, zoom 200, origin x 50 and no scroll, rotation or mirror, window x 500 is
// 100 pixels from the centre and maps to 100 * 0.5 + 50 = 100. The mirror is undone after the
// rotation because CanvasToWindow applies it before.
ViewPointF ViewState::WindowToCanvasF(double wx, double wy) const {
    double c = viewScroll.x + wx - clientW / 2;
    double d = viewScroll.y + wy - clientH / 2;
    if (angle != 0) {
        // Held in rc because the next line still needs the old c.
        const double rc = c * trig.cosNeg - d * trig.sinNeg;
        d = d * trig.cosNeg + c * trig.sinNeg;
        c = rc;
    }
    if (mirrored) c = -c;
    return ViewPointF{c * trig.invScale + viewOrigin.x, d * trig.invScale + viewOrigin.y};
}

ViewPoint ViewState::WindowToCanvas(double wx, double wy) const {
    const ViewPointF p = WindowToCanvasF(wx, wy);
    return ViewPoint{TruncToInt32(p.x), TruncToInt32(p.y)};
}

ViewPoint ViewState::CanvasToWindow(int32_t cx, int32_t cy) const {
    double g = (static_cast<double>(cx) - viewOrigin.x) * trig.scale;
    if (mirrored) g = -g;
    double h = (static_cast<double>(cy) - viewOrigin.y) * trig.scale;
    int32_t l;
    if (angle != 0) {
        // Must precede the update of h, since it needs the unrotated value. The offset is
        // truncated before the client centre is added, so rounding goes toward the reference
        // point.
        l = TruncToInt32(g * trig.cosPos - h * trig.sinPos);
        h = h * trig.cosPos + g * trig.sinPos;
    } else {
        l = TruncToInt32(g);
    }
    return ViewPoint{clientW / 2 + l - viewScroll.x, TruncToInt32(h) + clientH / 2 - viewScroll.y};
}

// A displacement has no position, so origin and scroll play no part. Negating after the truncation
// is harmless, as truncation toward zero is symmetric.
ViewPoint ViewState::WindowVectorToCanvas(double dx, double dy) const {
    int32_t x = TruncToInt32((dx * trig.cosNeg - dy * trig.sinNeg) * trig.invScale);
    const int32_t y = TruncToInt32((dy * trig.cosNeg + dx * trig.sinNeg) * trig.invScale);
    if (mirrored) x = -x;
    return ViewPoint{x, y};
}

std::optional<Rect> ViewState::CanvasRectToWindowRect(int32_t x, int32_t y, int32_t w, int32_t h) const {
    ViewPoint pts[4];
    int n;
    // The corners lie one canvas pixel outside the rect. Two opposite ones bound an unrotated
    // rect, even a mirrored one, thanks to the min and max below; a rotated rect needs all four.
    pts[0] = CanvasToWindow(x - 1, y - 1);
    pts[1] = CanvasToWindow(x + w, y + h);
    if (angle != 0) {
        pts[2] = CanvasToWindow(x + w, y - 1);
        pts[3] = CanvasToWindow(x - 1, y + h);
        n = 4;
    } else {
        n = 2;
    }
    int64_t left = pts[0].x, right = pts[0].x, top = pts[0].y, bottom = pts[0].y;
    for (int i = 1; i < n; ++i) {
        left = std::min<int64_t>(left, pts[i].x);
        right = std::max<int64_t>(right, pts[i].x);
        top = std::min<int64_t>(top, pts[i].y);
        bottom = std::max<int64_t>(bottom, pts[i].y);
    }
    // One more window pixel on each side makes up for truncated corners; 64-bit values keep this
    // from overflowing at saturated coordinates.
    --left, --top, ++right, ++bottom;
    if (right < 0 || bottom < 0 || left >= clientW || top >= clientH) return std::nullopt;
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, clientW - 1);
    bottom = std::min<int64_t>(bottom, clientH - 1);
    return Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left + 1),
                static_cast<int32_t>(bottom - top + 1)};
}

// Uses whatever trig currently holds, so SetZoom and SetAngle call it before RecomputeTrig to find
// the point that is on screen now.
void ViewState::CentreOrigin(int32_t canvasW, int32_t canvasH) {
    viewOrigin = WindowToCanvas(clientW / 2, clientH / 2);
    viewScroll = {};
    UpdateScrollBars(canvasW, canvasH);
}

void ViewState::ResetViewOrigin(int32_t canvasW, int32_t canvasH) {
    viewOrigin = ViewPoint{canvasW / 2, canvasH / 2};
    viewScroll = {};
}

// Sizes both bars by the distance from the client centre to the farthest canvas corner. With
// scroll 0 that distance does not depend on the angle, truncation aside, so a rotation needs no
// new ranges. The position is reset to the centre, so viewScroll must be zeroed first.
void ViewState::UpdateScrollBars(int32_t canvasW, int32_t canvasH) {
    if (!settings.showScrollBars) return;
    const int32_t cx = clientW / 2, cy = clientH / 2;
    const ViewPoint corners[4] = {CanvasToWindow(0, 0), CanvasToWindow(canvasW, 0), CanvasToWindow(0, canvasH),
                                  CanvasToWindow(canvasW, canvasH)};
    int64_t reach = 1;
    for (const ViewPoint& p : corners) {
        const double dx = static_cast<double>(p.x) - cx, dy = static_cast<double>(p.y) - cy;
        reach = std::max<int64_t>(reach, static_cast<int64_t>(std::sqrt(dx * dx + dy * dy) + 0.5));
    }
    // The cap keeps client + 2 * reach within int32.
    reach = std::min<int64_t>(reach, INT32_MAX / 4);
    auto setBar = [reach](ScrollBarState& bar, int32_t client) {
        // Client 800 and reach 500 give range 1800 and centre 500; QtMaximum() is then 1000, which
        // allows scroll offsets from -500 to 500.
        const int32_t range = static_cast<int32_t>(client + 2 * reach);
        bar.min = 0;
        bar.max = range - 1;
        bar.page = client;
        bar.centre = (range - client) / 2;
        bar.pos = bar.centre;
    };
    setBar(hBar, clientW);
    setBar(vBar, clientH);
}

bool ViewState::EnsureWindowBuffer() {
    const int32_t bw = windowBuffer.Width(), bh = windowBuffer.Height();
    if (!windowBuffer.Empty() && clientW <= bw && clientH <= bh) return true;
    // Rounding up lets small enlargements reuse the buffer, and the old size is a lower bound:
    // client 1000 x 600 on a 1024 x 512 buffer asks for 1024 x 640.
    const int32_t w = std::max(RoundUp128(std::max(clientW, 1)), bw);
    const int32_t h = std::max(RoundUp128(std::max(clientH, 1)), bh);
    return windowBuffer.Create(w, h);
}

}  // namespace nibora
