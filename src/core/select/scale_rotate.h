#pragma once
// Scale and rotate of a block of 8-bit values lifted out of a layer box, by inverse
// mapping of every target pixel: nearest value, or with smoothing a 5 x 5 box average
// when shrinking below 0.9 and 4 x 4 Lagrange interpolation otherwise.
#include <cstdint>
#include <functional>
#include <optional>

#include "image/box.h"
#include "util/progress.h"

namespace nibora {

// The target box of box scaled by s and turned by angle (radians, clockwise on screen)
// about its centre, widened by 1 on every side; none when it misses reach.
std::optional<Box> ScaleRotateBounds(const Box& box, double s, double angle, const Box& reach);

// write(x, y, value) for every pixel of target with a value that is not 0. block holds
// w x h values (rows stride bytes apart) taken from box. Progress: one step per target row.
using ScaleRotateWrite = std::function<void(int x, int y, int value)>;
void ScaleRotateInto(const uint8_t* block, int w, int h, int stride, const Box& box, const Box& target, double s,
                     double angle, bool smooth, const ScaleRotateWrite& write, Progress* progress = nullptr);

}  // namespace nibora
