#pragma once
// Editing a gradation's points as the gradation editor does: the bar's geometry (point
// position 0..1024 to a window x and back, hit-testing the markers) and the point edits
// (insert with an interpolated value, delete, move between the neighbours, equal spacing).
// The first and the last point are never deleted or moved.
#include <string>

#include "draw/gradation.h"

namespace nibora {

// The x of position p on a bar w pixels wide, and the position of a window x.
int GradPointX(int position, int barWidth);
int GradPositionFromX(int x, int barWidth);
// The point hit at (x, y) on a bar w x h: within 5 pixels of its x and in the bottom 11
// rows; the current point is tested first. -1 when none.
int HitGradPoint(const Gradation& g, int current, int x, int y, int barWidth, int barHeight);
// Whether a press at x may insert a point: more than 5 pixels inside both ends of the bar.
bool GradInsertAllowed(int x, int barWidth);

enum class GradInsert { Inserted, Full, Taken };
// Inserts a point at position p (1..1023) with the value interpolated between its
// neighbours; index is the new point's. Full: 10 points exist; Taken: a point is there.
GradInsert InsertGradPoint(Gradation& g, int position, int& index);
// False for the first, the last or a missing point.
bool DeleteGradPoint(Gradation& g, int index);
// Moves an inner point towards position p, kept one above its lower and one below its
// upper neighbour; false for the ends.
bool MoveGradPoint(Gradation& g, int index, int position);
// The points strictly between a and b get equal spacing: with n intervals from the lower
// to the higher, the k-th gets lower + trunc(k x (higher - lower) / n).
void SpaceGradPoints(Gradation& g, int a, int b);
// The density at position p (0..1024), interpolated between the points around it (for
// the pictures of a gradation).
int GradationDensityAt(const Gradation& g, int position);
// "%d.%03d" of trunc(p x 0.9765625 + 0.5): 1024 shows "1.000".
std::string GradPositionText(int position);

}  // namespace nibora
