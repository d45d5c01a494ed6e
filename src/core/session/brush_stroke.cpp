/*
 * Runs a brush stroke from press to release and replays recorded samples through the same three
 * steps. PressStroke must come first and FinishStroke last, because they open and close the edit
 * around the moves. The stroke's progress lives in the canvas state, so consecutive calls must be
 * given the same one.
 */
#include "session/brush_stroke.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "session/draw_operation.h"

namespace nibora {

void PressStroke(CanvasState& s, BrushList& brushes, const StrokePoint& p, const StrokeBrush& brush) {
    SetupDrawContext(s, &brushes, kToolBrush, brush.brushIndex, brush.keepPressure, brush.eraserInUse);
    BeginDraw(s);
    BeginStroke(s.stroke, s.drawContext, p);
}

void MoveStroke(CanvasState& s, const StrokePoint& p) {
    PushPoint(s.stroke.ring, p.x, p.y, p.pressure, true);
    // Cleared before advancing, so the dirty box covers just this step when EndStep runs.
    s.drawContext.ClearDirty();
    AdvanceStroke(s.stroke, s.drawContext);
    EndStep(s, false);
}

void FinishStroke(CanvasState& s, const StrokePoint& p) {
    s.drawContext.ClearDirty();
    FlushStroke(s.stroke, s.drawContext, p);
    EndStep(s, true);
    EndDraw(s);
}

bool DrawStrokeSamples(CanvasState& s, BrushList& brushes, std::span<const StrokePoint> samples,
                       const StrokeBrush& brush) {
    // Checked before the press, so a refused call leaves no edit open.
    if (samples.empty() || !s.doc.currentLayer) return false;
    PressStroke(s, brushes, samples.front(), brush);
    // The first sample is the press and the last the release: three samples make one move, two
    // make none, and a single one is both press and release.
    for (size_t i = 1; i + 1 < samples.size(); ++i) MoveStroke(s, samples[i]);
    FinishStroke(s, samples.back());
    return true;
}

std::vector<StrokePoint> ParseStrokeSamples(std::string_view text) {
    std::vector<StrokePoint> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        // strtod needs a terminated string, which a view into text does not give.
        const std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const char* p = line.c_str();
        char* next = nullptr;
        double v[3];
        bool ok = true;
        for (double& d : v) {
            d = std::strtod(p, &next);
            // strtod leaves next at p when it finds no number, and it also accepts "inf" and
            // "nan", hence the finite test. Text after the third number is ignored.
            if (next == p || !std::isfinite(d)) ok = false;
            p = next;
        }
        if (ok) out.push_back(StrokePoint{v[0], v[1], static_cast<float>(v[2])});
    }
    return out;
}

}  // namespace nibora
