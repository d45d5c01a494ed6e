#pragma once
// The status-bar texts the canvas view writes (parts 0 to 3 of the main window's bar).
#include <cstdint>
#include <string>

#include "view/view_state.h"

namespace nibora {

std::string CanvasSizeStatusText(int32_t width, int32_t height);  // part 0, "\t%dx%d"
std::string DpiStatusText(int32_t dpi);                           // part 1, "\t%ddpi"
std::string ZoomStatusText(int32_t zoom);                         // part 2, "\t%d%%"
// Part 3 while measuring: length in pixels and centimetres and the direction from `from`
// to `to` (canvas points from WindowToCanvasF) in degrees 0..359.99.
std::string MeasureStatusText(ViewPointF from, ViewPointF to, int32_t dpi);

}  // namespace nibora
