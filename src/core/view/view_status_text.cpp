/*
 * Builds the short texts for canvas size, resolution, zoom and measurement through one bounded
 * formatter. Fractions are carried as whole hundredths and split by / 100 and % 100.
 */
#include "view/view_status_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nibora {

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    // snprintf returns the length the full text would have had, so it is capped at the 127
    // characters stored; an error gives an empty string.
    return std::string(buf, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}

}  // namespace

std::string CanvasSizeStatusText(int32_t width, int32_t height) { return Format("\t%dx%d", width, height); }

std::string DpiStatusText(int32_t dpi) { return Format("\t%ddpi", dpi); }

std::string ZoomStatusText(int32_t zoom) { return Format("\t%d%%", zoom); }

std::string MeasureStatusText(ViewPointF from, ViewPointF to, int32_t dpi) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const int32_t px = TruncToInt32(length);
    // A resolution of 0 would divide by zero; such a document shows 0 cm.
    const int32_t cm = dpi > 0 ? TruncToInt32(length * 2.54 / dpi * 100) : 0;
    // atan2 covers -180 to 180 degrees, scaled here to hundredths; -9000 becomes 27000 and shows
    // as 270.00.
    int32_t a = TruncToInt32(std::atan2(dy, dx) * 5729.5779513082325);
    if (a < 0) a += 36000;
    return Format("%d px ( %d.%02d cm ) : Angle %d.%02d", px, cm / 100, cm % 100, a / 100, a % 100);
}

}  // namespace nibora
