#pragma once
// Rubber bands: previews drawn by inverting the blue, green and red bytes of window pixels
// in the back buffer. Each shape inverts every pixel it covers exactly once, so drawing the
// same shape again erases it. Each call returns the buffer rectangle it touched (to repaint),
// or none when the shape lies outside the buffer.
#include <cstdint>
#include <optional>
#include <span>

#include "image/bit_image.h"
#include "image/box.h"
#include "image/rgb_image.h"
#include "view/view_state.h"

namespace nibora {

// Line from a to b, both ends included.
std::optional<Rect> InvertLine(RgbImage& buffer, ViewPoint a, ViewPoint b);
// Open polyline through the points (a closed one repeats its first point at the end).
std::optional<Rect> InvertPolyline(RgbImage& buffer, std::span<const ViewPoint> points);
// Outline of the box with corners a and b (the closed five-point outline).
std::optional<Rect> InvertBox(RgbImage& buffer, ViewPoint a, ViewPoint b);
// Ellipse outline inscribed in an inclusive box.
std::optional<Rect> InvertEllipse(RgbImage& buffer, const Box& box);
// Cross of 31 x 31 pixels marking a centre point.
std::optional<Rect> InvertCross(RgbImage& buffer, ViewPoint centre);
// The brush-size circle: diameter window pixels centred on the pointer (none below 1).
std::optional<Rect> InvertBrushCircle(RgbImage& buffer, ViewPoint centre, int32_t diameter);
// Inverts the pixels of rect whose bit is set in a window-sized mask (the polygon, Bezier
// and spline previews are drawn into such a mask first). Twice restores the buffer.
void InvertUnderMask(RgbImage& buffer, const BitImage& mask, Rect rect);
// The inclusive box of the brush-size circle.
Box BrushCircleBox(ViewPoint centre, int32_t diameter);

}  // namespace nibora
