#pragma once
// The gradation tool's fills: a 1024-entry density table made from a gradation, written
// along a line, around a circle or in rectangles similar to the drag box.
#include <array>
#include <cstdint>

#include "draw/draw_context.h"
#include "draw/gradation.h"
#include "image/box.h"

namespace nibora {

class Progress;

using GradTable = std::array<uint8_t, 1024>;

// Entry i is the gradation's value at position trunc(1024 i / 1023), scaled by density;
// reverse mirrors the table.
void MakeGradTable(const Gradation& g, int density, bool reverse, GradTable& table);

struct GradPoint32 {
    int32_t x = 0, y = 0;
};

enum class GradShape : int32_t { Linear = 0, Circular = 1, Box = 2 };

// Writes table[index] into every pixel of box (inclusive, canvas) through dc's pixel sink,
// the index growing from p0 towards p1 (clamped at the ends, or wrapping with repeat). One
// progress step per row. Nothing when p0 equals p1.
void LinearGradient(DrawContext& dc, GradPoint32 p0, GradPoint32 p1, const Box& box, const GradTable& table,
                    bool repeat, Progress* progress);
void CircularGradient(DrawContext& dc, GradPoint32 p0, GradPoint32 p1, const Box& box, const GradTable& table,
                      bool repeat, Progress* progress);
void BoxGradient(DrawContext& dc, GradPoint32 p0, GradPoint32 p1, const Box& box, const GradTable& table,
                 bool repeat, Progress* progress);
void DrawGradient(GradShape shape, DrawContext& dc, GradPoint32 p0, GradPoint32 p1, const Box& box,
                  const GradTable& table, bool repeat, Progress* progress);

}  // namespace nibora
