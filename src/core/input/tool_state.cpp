/*
 * Turns presses, moves and releases of mouse and pen into tool actions, using one drag state kept
 * in env.tool.drag. PointerDown chooses the action from button, keys and settings and enters a
 * state; PointerMove feeds that state; PointerUp runs ReleaseAction, which commits the result, and
 * EndDrag goes back to Idle. Bezier, Spline, MultiClick and Text outlive a release and wait for
 * more input. Previews are inverted into the window buffer, so each must be removed with the same
 * coordinates before the picture under it is drawn on. Events count only when they come from the
 * source, pen or mouse, that drives the drag.
 */
#include "input/tool_state.h"

#include <cmath>

#include "session/brush_stroke.h"
#include "session/canvas_redraw.h"
#include "session/canvas_state.h"
#include "session/fill_operation.h"
#include "session/shape_operation.h"
#include "session/rect_edit.h"
#include "session/scale_rotate_preview.h"
#include "session/selection_brush.h"
#include "session/selection_ops.h"
#include "doc/document_ops.h"
#include "doc/document_recorder.h"
#include "util/message_sink.h"
#include "session/settings.h"
#include "draw/draw_context.h"
#include "draw/brush_list.h"
#include "input/key_table.h"
#include "input/pointer_host.h"
#include "input/text_placing.h"
#include "input/virtual_key.h"
#include "view/rubber_band.h"
#include "view/view_commands.h"
#include "view/view_geometry.h"
#include "view/view_status_text.h"
#include "util/progress.h"

namespace nibora {
namespace {

// 18000 / pi: view angles are kept in hundredths of a degree, so a quarter turn of pi / 2 becomes
// 9000.
constexpr double kHundredthsPerRadian = 5729.5779513082325;
// A left mouse press 499 ms after the pen lifted is dropped, one at 500 ms is accepted.
constexpr uint32_t kPenClickDelayMs = 500;

// Key-and-press commands of the key table.
constexpr int kHeldToolFirst = 1400, kHeldToolLast = 1414;
// The held ranges must agree with kRanges in key_table.cpp. Held returns the offset from the first
// number, so a held key bound to 1503 yields sub-type 3.
constexpr int kHeldSubFirst = 1500, kHeldSubLast = 1507;
constexpr int kHeldBrushFirst = 1600, kHeldBrushLast = 1604;
constexpr int kHeldZoomDrag = 1700;

// Status bar hint texts.
constexpr int kHintToolBase = 43000;
constexpr int kHintBrushFree = 43100, kHintDotFree = 43101, kHintPolygon = 43102;
constexpr int kHintDrawSubBase = 43200;
constexpr int kMessageNoMemory = 41005;

const DrawSettings& Draw(const ToolEnv& env) { return env.canvas.tools; }
const EnvSettings& Env(const ToolEnv& env) { return env.env; }
DragRecord& Drag(ToolEnv& env) { return env.tool.drag; }

// Lets HeldCommand ask the window about keys. It keeps only a reference to the host, so it must
// not outlive it; Held uses a temporary.
class HostKeys final : public HeldKeys {
public:
    explicit HostKeys(const PointerHost& host) : host_(host) {}
    bool IsHeld(int code) const override { return host_.KeyHeld(code); }

private:
    const PointerHost& host_;
};

// Returns the offset within first..last, or -1 when no such key is down; 0 is a valid answer, so
// callers test the sign.
int Held(const ToolEnv& env, int first, int last) {
    return HeldCommand(env.keys, HostKeys(env.host), first, last);
}

bool KeyDown(const ToolEnv& env, int code) { return env.host.KeyHeld(code); }

// A snapshot of the modifiers, stored in pressMods at the press. Code that tests pressMods sees
// the keys as they were then, while code that calls KeyDown follows them during the drag.
uint8_t ReadMods(const PointerHost& host) {
    uint8_t m = 0;
    if (host.KeyHeld(vk::kControl)) m |= kModCtrl;
    if (host.KeyHeld(vk::kShift)) m |= kModShift;
    if (host.KeyHeld(vk::kMenu)) m |= kModAlt;
    return m;
}

// ---- rubber bands --------------------------------------------------------------------

void Repaint(ToolEnv& env, const std::optional<Rect>& r) {
    // No rectangle means the inversion or redraw touched nothing that needs repainting.
    if (r) env.host.RepaintWindow(*r);
}

void HideLine(ToolEnv& env) {
    ToolState& t = env.tool;
    if (!t.lineShown) return;
    // Inverting the same pixels a second time brings the picture back. The stored end points must
    // therefore be those last drawn, and lineShown stops an extra inversion, which would paint the
    // line instead of removing it. The other Hide functions follow the same rule.
    Repaint(env, InvertLine(env.view.windowBuffer, t.lineFrom, t.lineTo));
    t.lineShown = false;
}

void ShowLine(ToolEnv& env, ViewPoint from, ViewPoint to) {
    // The old line has to go before its end points are overwritten below, or it could no longer be
    // erased.
    HideLine(env);
    ToolState& t = env.tool;
    t.lineFrom = from;
    t.lineTo = to;
    Repaint(env, InvertLine(env.view.windowBuffer, from, to));
    t.lineShown = true;
}

void HideCircle(ToolEnv& env) {
    ToolState& t = env.tool;
    if (!t.circleShown) return;
    Repaint(env, InvertBrushCircle(env.view.windowBuffer, t.circleCentre, t.circleDiameter));
    t.circleShown = false;
}

void ShowCircle(ToolEnv& env, ViewPoint centre, int32_t diameter) {
    // Hiding comes before the size test, so a diameter below 1 still removes the previous circle.
    HideCircle(env);
    if (diameter < 1) return;
    ToolState& t = env.tool;
    t.circleCentre = centre;
    t.circleDiameter = diameter;
    Repaint(env, InvertBrushCircle(env.view.windowBuffer, centre, diameter));
    t.circleShown = true;
}

void HideBox(ToolEnv& env) {
    ToolState& t = env.tool;
    if (!t.boxShown) return;
    Repaint(env, InvertBox(env.view.windowBuffer, t.boxFrom, t.boxTo));
    t.boxShown = false;
}

void ShowBox(ToolEnv& env, ViewPoint a, ViewPoint b) {
    HideBox(env);
    ToolState& t = env.tool;
    t.boxFrom = a;
    t.boxTo = b;
    Repaint(env, InvertBox(env.view.windowBuffer, a, b));
    t.boxShown = true;
}

void HideEllipse(ToolEnv& env) {
    ToolState& t = env.tool;
    if (!t.ellipseShown) return;
    Repaint(env, InvertEllipse(env.view.windowBuffer, t.ellipseBox));
    t.ellipseShown = false;
}

void ShowEllipse(ToolEnv& env, const Box& box) {
    HideEllipse(env);
    ToolState& t = env.tool;
    t.ellipseBox = box;
    Repaint(env, InvertEllipse(env.view.windowBuffer, box));
    t.ellipseShown = true;
}

void InvertMask(ToolEnv& env) {
    InvertUnderMask(env.view.windowBuffer, env.tool.previewMask, env.view.ClientRect());
    // Mask bits can lie anywhere in the window, so the whole client area is repainted.
    env.host.RepaintWindow(env.view.ClientRect());
}

void HideMask(ToolEnv& env) {
    if (!env.tool.maskShown) return;
    InvertMask(env);
    env.tool.maskShown = false;
}

// Draws the preview mask anew with draw(mask) and shows it.
template <class Draw>
void ShowMask(ToolEnv& env, Draw&& draw) {
    // This must run while the mask still holds the old bits; clearing first would leave the old
    // preview on the screen.
    HideMask(env);
    BitImage& m = env.tool.previewMask;
    // With an empty mask image nothing is drawn and maskShown stays false, so a later HideMask has
    // nothing to undo.
    if (m.Empty()) return;
    m.Clear();
    draw(m);
    InvertMask(env);
    env.tool.maskShown = true;
}

// A vertex of the polygon previews: a 5 x 5 box.
void MaskVertex(BitImage& m, ViewPoint p) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) m.SetBit(p.x + dx, p.y + dy, true);
}

// Joins neighbouring points only and leaves the figure open: three points give two lines, with
// none from the last back to the first.
void MaskPolyline(BitImage& m, const std::vector<ViewPoint>& points, bool vertices) {
    for (size_t i = 0; i < points.size(); ++i) {
        if (vertices) MaskVertex(m, points[i]);
        if (i > 0) m.BitLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
}

void HideCross(ToolEnv& env) {
    ToolState& t = env.tool;
    if (!t.crossShown) return;
    Repaint(env, InvertCross(env.view.windowBuffer, t.crossAt));
    t.crossShown = false;
}

void ShowCross(ToolEnv& env, ViewPoint at) {
    HideCross(env);
    ToolState& t = env.tool;
    t.crossAt = at;
    Repaint(env, InvertCross(env.view.windowBuffer, at));
    t.crossShown = true;
}

// Each Hide tests its own flag, so bands that are not shown are left alone and this can run at the
// end of every drag.
void HideRubberBands(ToolEnv& env) {
    HideLine(env);
    HideCircle(env);
    HideBox(env);
    HideEllipse(env);
    HideMask(env);
    HideCross(env);
}

// ---- messages -----------------------------------------------------------------------

void ShowMessage(ToolEnv& env, int textId) {
    // Without a message sink the text is dropped and the caller goes on with its failure path.
    if (env.canvas.messages) env.canvas.messages->ShowMessage(textId);
}

// ---- drag set-up ---------------------------------------------------------------------

void EnterDrag(ToolEnv& env, DragState state, uint8_t sub = 0) {
    DragRecord& d = Drag(env);
    d.dragState = state;
    d.dragSub = sub;
    // All three points start at the pointer, so a release without any move acts on a drag of zero
    // length rather than on points of an earlier drag.
    d.anchor = d.current = d.anchor2 = env.host.CursorPos();
    // What aux means depends on the state: the start angle when rotating, the circle diameter for
    // brush lines and sizing, a release counter for Bezier and spline. It is reset here, so the
    // starters must set it after EnterDrag.
    d.aux = -1;
}

// The pointer's direction around the window centre, in radians.
double DirectionFromCentre(const ToolEnv& env, ViewPoint p) {
    // Window y grows downwards, so the angle grows clockwise. Only differences between two calls
    // are used, both measured around the same centre.
    return std::atan2(static_cast<double>(p.y - env.view.clientH / 2),
                      static_cast<double>(p.x - env.view.clientW / 2));
}

void StartScroll(ToolEnv& env) {
    EnterDrag(env, DragState::Scroll);
    env.host.SetCursorShape(PointerCursor::Scroll);
}

void StartRotate(ToolEnv& env) {
    EnterDrag(env, DragState::CanvasRotate);
    DragRecord& d = Drag(env);
    // The angle and direction at the press are kept, and RotateMove works out each new angle from
    // them, so rounding does not add up over many moves.
    d.aux = env.view.angle;
    env.tool.pressDirection = DirectionFromCentre(env, d.anchor);
    env.host.SetCursorShape(PointerCursor::Rotate);
}

// Starts a drag that does nothing more. It is for actions already finished at the press, such as
// Undo or the eyedropper: the press still counts as taken, and its moves and release have no
// further effect.
void Swallow(ToolEnv& env) { EnterDrag(env, DragState::Swallow); }

// The window-sized one-bit image of the polygon, outline, Bezier and spline previews.
bool PreparePreviewMask(ToolEnv& env) {
    BitImage& m = env.tool.previewMask;
    // A window with no client area still gets a mask of 1 x 1, so Create is never asked for a zero
    // size.
    const int w = std::max(env.view.clientW, 1), h = std::max(env.view.clientH, 1);
    // A mask of the right size is reused. On failure the user gets the memory message and the
    // false result keeps the caller from entering the drag.
    if ((m.Width() == w && m.Height() == h) || m.Create(w, h)) {
        m.Clear();
        return true;
    }
    ShowMessage(env, kMessageNoMemory);
    return false;
}

// The brush circle's diameter in window pixels for the running brush line, or -1 when
// it is not shown (OptFlag bit 5 off, or the brush below BrushCirSize).
int32_t BrushCircleDiameter(ToolEnv& env) {
    if (!(Env(env).optFlag & kOptBrushCircle)) return -1;
    const double size = env.canvas.brushParams.size;
    // The size is cut to a whole number for this test: 9.8 against a limit of 10 counts as 9 and
    // shows no circle.
    if (static_cast<int32_t>(size) < Env(env).brushCirSize) return -1;
    // Rounded to the nearest pixel: size 20 at zoom 150 gives 30, and size 5 at zoom 50 gives 2.5,
    // which becomes 3.
    return static_cast<int32_t>(std::floor(size * env.view.zoom / 100.0 + 0.5));
}

// The pointer's window position for previews that follow it.
ViewPoint PointerWindowPos(const ToolEnv& env) {
    const ToolState& t = env.tool;
    // Pen positions are floored, not truncated, so -0.5 becomes -1 and a point just left of the
    // window is not moved into it.
    if (t.drag.dragSource == 0 && !(Env(env).optFlag & kOptUseMousePosition))
        return ViewPoint{TruncToInt32(std::floor(t.tablet.WindowX())), TruncToInt32(std::floor(t.tablet.WindowY()))};
    return env.host.CursorPos();
}

// A free line's press point chooses the guide curve of the stroke; the dot pen's point is
// floored to whole pixels first.
void BeginRulerLine(ToolEnv& env, bool dot) {
    RulerState& r = env.tool.ruler;
    if (!r.Active()) return;
    // Read without the ruler, because the raw press point is what selects the guide curve that
    // later readings are snapped to.
    const PointerReading p = ReadPointer(env, false, false);
    BeginRulerStroke(r, dot ? RulerPointF{std::floor(p.x), std::floor(p.y)} : RulerPointF{p.x, p.y});
}

void StartBrushLine(ToolEnv& env, int brushIndex) {
    ToolState& t = env.tool;
    // Without a current layer no drag is entered; PointerDown then finds the state still idle and
    // returns false.
    if (!env.canvas.doc.currentLayer) return;
    t.brushIndex = brushIndex;
    // The guide curve must be chosen before the next line, whose reading is already snapped to it.
    BeginRulerLine(env, false);
    const PointerReading p = ReadPointer(env, true, false);
    PressStroke(env.canvas, env.brushes, StrokePoint{p.x, p.y, p.pressure},
                StrokeBrush{brushIndex, true, Drag(env).eraserEnd != 0});
    EnterDrag(env, DragState::BrushLine);
    // Set after EnterDrag, which resets aux. BrushLineMove reuses this value, so the circle keeps
    // its size for the whole stroke.
    Drag(env).aux = BrushCircleDiameter(env);
    if (Drag(env).aux > 0) ShowCircle(env, PointerWindowPos(env), Drag(env).aux);
}

void StartDotLine(ToolEnv& env, bool onePixelEraser) {
    CanvasState& s = env.canvas;
    if (!s.doc.currentLayer) return;
    // This fills the draw context from the settings, so the one-pixel eraser overrides have to
    // come after it.
    SetupDrawContext(s, nullptr, kToolDot, -1, false);
    DrawContext& dc = s.drawContext;
    if (onePixelEraser) {
        dc.plotKind = PlotKind::Plot1;
        dc.drawType = DrawType::Erase;
        dc.thinLine = false;
    }
    BeginDraw(s);
    BeginRulerLine(env, true);
    // Rounding is asked for only with an active ruler, exactly as in DotLineMove; otherwise the
    // first pixel and the following ones would be placed by different rules.
    const PointerReading p = ReadPointer(env, true, env.tool.ruler.Active());
    // Clearing the dirty box before each piece keeps earlier pixels out of the area that EndStep
    // deals with.
    dc.ClearDirty();
    StartDotLine(env.tool.dotLine, dc, p.ix, p.iy, dc.plotKind, dc.thinLine);
    EndStep(s, true);
    EnterDrag(env, DragState::DotLine);
    Drag(env).aux = dc.thinLine ? 1 : 0;
}

// Starts the edit of a polyline or concentrated lines, which lasts over all its clicks.
void StartMultiLine(ToolEnv& env, ToolId tool, uint8_t sub) {
    SetupDrawContext(env.canvas, &env.brushes, tool, -1, false);
    // The matching EndDraw is in FinishMultiClick. The right button, Enter, Backspace and
    // CancelDrag all pass through there, so a new way to end this drag must do so too.
    BeginDraw(env.canvas);
    EnterDrag(env, DragState::MultiClick, sub);
}

void StartLayerMove(ToolEnv& env) {
    ToolState& t = env.tool;
    if (!env.canvas.doc.currentLayer) return;
    t.moveLayer = env.canvas.doc.currentLayer;
    const uint8_t m = Draw(env).toolMove;
    // Alt at the press overrides the setting with Single. A stored value above 2 names no mode
    // here and falls back to Group.
    t.moveMode = (Drag(env).pressMods & kModAlt) ? MoveMode::Single
                 : m <= 2                         ? static_cast<MoveMode>(m)
                                                  : MoveMode::Group;
    // moveX and moveY collect the exact distance in canvas units, movedX and movedY the whole
    // pixels already applied; MoveLayers works with the difference.
    t.moveX = t.moveY = 0;
    t.movedX = t.movedY = 0;
    env.canvas.doc.layers.ClearMoved();
    EnterDrag(env, DragState::LayerMove);
}

// The brush size circle: the size in tenths times the zoom, in window pixels.
int32_t SizeCircleDiameter(const ToolEnv& env, int32_t tenths) {
    // The size is in tenths, hence the 0.1: 200 tenths at zoom 50 give a circle of 10 pixels.
    return static_cast<int32_t>(std::floor(tenths * env.view.zoom / 100.0 * 0.1 + 0.5));
}

void StartBrushSize(ToolEnv& env) {
    ToolState& t = env.tool;
    t.sizeTenths = env.brushes.Working().record.size;
    EnterDrag(env, DragState::BrushSize);
    Drag(env).aux = SizeCircleDiameter(env, t.sizeTenths);
    ShowCircle(env, Drag(env).anchor, Drag(env).aux);
}

void SetBrushDensity(ToolEnv& env, int density) {
    BrushRecord r = env.brushes.Working().record;
    // A brush in Fixed mode keeps its density, and an equal value is skipped so that the brush
    // window is not updated for nothing.
    if (r.saveMode == static_cast<uint8_t>(BrushSaveMode::Fixed) || r.density == density) return;
    r.density = static_cast<uint8_t>(density);
    env.brushes.EditWorking(r);
    env.host.BrushChanged();
}

// The eyedropper: the current layer's value under the pointer, or with Shift the visible
// layers combined from the bottom with the Overlay formula, each scaled by its opacity.
void PickDensity(ToolEnv& env) {
    const ViewPoint w = env.host.CursorPos();
    const ViewPoint c = env.view.WindowToCanvas(w.x, w.y);
    int v = 0;
    if (Drag(env).pressMods & kModShift) {
        for (const Layer* l = env.canvas.doc.layers.Bottom(); l; l = l->above) {
            if (!l->Visible()) continue;
            // Opacity 128 stands for full strength: a value of 200 on a layer with opacity 64
            // gives 12800 >> 7 = 100.
            const int p = (l->image.GetPixel(c.x, c.y) * l->opacity) >> 7;
            const int n = ApplyDrawType(DrawType::Overlay, v, p);
            // A negative result leaves the value gathered from the layers below as it is.
            if (n >= 0) v = n;
        }
    } else if (env.canvas.doc.currentLayer) {
        v = env.canvas.doc.currentLayer->image.GetPixel(c.x, c.y);
    }
    // A result of 0, from an empty spot or a missing layer, leaves the brush density alone. The
    // press is swallowed either way.
    if (v != 0) SetBrushDensity(env, v);
    Swallow(env);
}

// ---- the press decision --------------------------------------------------------------

// Whether the canvas point under a window point is selected.
bool InsideSelection(const ToolEnv& env, ViewPoint windowPoint) {
    const TileImage& sel = env.canvas.selectionImage;
    // With no tiles there is no selection, so the coordinate mapping and the pixel read are
    // skipped.
    if (sel.CountTiles() == 0) return false;
    const ViewPoint c = env.view.WindowToCanvas(windowPoint.x, windowPoint.y);
    return sel.GetPixel(c.x, c.y) != 0;
}
void ClearSelection(ToolEnv& env) { SelectNone(env.canvas); }

// The polygon and free-hand outline drags need the window-sized preview mask; target
// (polygon) and sub (outline): 0 shape fill, 1 closed-area fill, 2 selection.
void EnterPolygonDrag(ToolEnv& env, uint8_t target) {
    if (!PreparePreviewMask(env)) return;
    EnterDrag(env, DragState::MultiClick, 2);
    // PointerDown resets shapeTarget to 0 for each press, so it is set here and read when the
    // polygon is finished.
    Drag(env).shapeTarget = target;
    // The press point is the first vertex; this also drops points left from an earlier drag.
    env.tool.shapePoints.assign(1, Drag(env).anchor);
    ShowMask(env, [&](BitImage& m) { MaskVertex(m, Drag(env).anchor); });
}

void EnterOutlineDrag(ToolEnv& env, uint8_t sub) {
    if (!PreparePreviewMask(env)) return;
    EnterDrag(env, DragState::Outline, sub);
    env.tool.shapePoints.assign(1, Drag(env).anchor);
}

// The closed-area fill's free-hand stroke: the current brush's sizes with full density,
// drawn into a canvas-sized work image that the fill reads, shown in green over the layers
// while the stroke lasts.
void StartClosedStroke(ToolEnv& env) {
    CanvasState& s = env.canvas;
    if (!s.doc.currentLayer) return;
    // An earlier work image is released before the new one is made, so the stroke starts on a
    // fresh image of the current canvas size.
    s.workImage.Free();
    if (!s.workImage.Init(s.doc.width, s.doc.height)) {
        ShowMessage(env, kMessageNoMemory);
        return;
    }
    // Loads the brush into brushParams; the lines below then replace single values, so they must
    // stay after it and before BeginStroke.
    ConfigureBrush(s, env.brushes, -1, true);
    BrushParams& bp = s.brushParams;
    bp.density = 255;
    bp.minDensityRatio = 1.0;
    bp.spacing = 0.2;
    bp.antialias = 0;
    bp.smoothingMode = 0;
    bp.smoothingN = 0;
    bp.curve = 0;
    DrawContext& dc = s.drawContext;
    DirectToSelectionSink(s, s.workImage, DrawType::Overlay);  // add
    // The tint shows the work image over the layers while the user draws. FinishClosedStroke turns
    // it off again.
    s.workTint = WorkTint{true, 0x00FF00, 64};
    // The ruler is not applied to this stroke, neither here nor in its moves and release.
    const PointerReading p = ReadPointer(env, false, false);
    ShowStrokeStep(s, [&] { BeginStroke(s.stroke, dc, StrokePoint{p.x, p.y, p.pressure}); });
    EnterDrag(env, DragState::ClosedStroke);
}

// The selection brush: Alt at the press removes, else it adds.
void StartSelectionBrush(ToolEnv& env) {
    const PointerReading p = ReadPointer(env, false, false);
    const bool subtract = (Drag(env).pressMods & kModAlt) != 0;
    // If the brush cannot begin, the state stays idle and the press is not taken.
    if (BeginSelectionBrush(env.canvas, env.brushes, StrokePoint{p.x, p.y, p.pressure}, subtract))
        EnterDrag(env, DragState::SelectionBrush);
}

void SelectionPress(ToolEnv& env, int sub) {
    DragRecord& d = Drag(env);
    // With Shift or Alt the press always works on the existing selection, so neither the move nor
    // the clearing below applies.
    if (!(d.pressMods & (kModShift | kModAlt))) {
        const bool inside = InsideSelection(env, env.host.CursorPos());
        // A press inside moves the selection. The exception is the brush (sub-type 0) with bit 0
        // of toolSel2 set, which goes on painting inside it.
        if (inside && (sub != 0 || !(Draw(env).toolSel2 & 1))) {
            // Enter is not among the keys ReadMods looks at, so it is added here, just for the
            // selection move.
            if (KeyDown(env, vk::kReturn)) d.pressMods |= kModEnter;
            if (BeginSelectionMove(env.canvas, (d.pressMods & kModEnter) != 0)) EnterDrag(env, DragState::SelectionMove);
            return;
        }
        // A box, polygon or outline begun outside replaces the old selection, while the brush
        // leaves it in place and adds to it.
        if (!inside && sub != 0) ClearSelection(env);
    }
    switch (sub) {
        case 0: StartSelectionBrush(env); break;
        // Sub 3 makes the release add to the selection; the other box drags use 0 for a pen
        // outline, 1 for a shape fill and 2 for a closed-area fill.
        case 1: EnterDrag(env, DragState::BoxDrag, 3); break;
        case 2: EnterPolygonDrag(env, 2); break;
        case 3: EnterOutlineDrag(env, 2); break;
        default: break;
    }
}

void ShapePress(ToolEnv& env, ToolId tool, int sub) {
    SetupDrawContext(env.canvas, &env.brushes, tool, -1, false);
    // Remembered for the release: the tool may come from a held key, so toolNo in the settings
    // need not be the tool that started this drag.
    env.tool.shapeFillTool = static_cast<uint8_t>(tool);
    switch (static_cast<ShapeSub>(sub)) {
        case ShapeSub::Box: EnterDrag(env, DragState::BoxDrag, 1); break;
        case ShapeSub::Ellipse: EnterDrag(env, DragState::EllipseDrag, 1); break;
        case ShapeSub::Polygon: EnterPolygonDrag(env, 0); break;
        case ShapeSub::Outline: EnterOutlineDrag(env, 0); break;
        default: break;
    }
}

void ClosedFillPress(ToolEnv& env, int sub) {
    switch (sub) {
        case 0: StartClosedStroke(env); break;
        case 1: EnterDrag(env, DragState::BoxDrag, 2); break;
        case 2: EnterPolygonDrag(env, 1); break;
        case 3: EnterOutlineDrag(env, 1); break;
        default: break;
    }
}

// Alt with a ruler: the press sets the ruler instead of drawing.
void RulerPress(ToolEnv& env) {
    // The parallel and grid rulers are dragged as lines and get their angle at the release, the
    // ellipse ruler is dragged as an ellipse, and the centre types are done at once.
    switch (env.tool.ruler.rulerType) {
        case RulerType::Parallel: EnterDrag(env, DragState::LineDrag, 2); break;
        case RulerType::Grid: EnterDrag(env, DragState::LineDrag, 3); break;
        case RulerType::Concentrated:
        case RulerType::Circle: {
            // The centre is set at the press; a cross marks it until the release.
            EnterDrag(env, DragState::RulerCentre);
            const ViewPoint p = Drag(env).anchor;
            const ViewPoint c = env.view.WindowToCanvas(p.x, p.y);
            SetRulerCentre(env.tool.ruler, RulerPointI{c.x, c.y});
            ShowCross(env, p);
            break;
        }
        case RulerType::Ellipse: EnterDrag(env, DragState::EllipseDrag, 2); break;
        case RulerType::Off: break;
    }
}

void BrushDotPress(ToolEnv& env, ToolId tool, int registeredBrush, bool eraser, bool fromMouse) {
    DragRecord& d = Drag(env);
    // PenOf reads this at the end of the drag to choose between brush and dot pen.
    d.shapeTool = tool == kToolBrush ? 0 : 1;
    d.eraserEnd = eraser ? 1 : 0;
    // A held sub-type key wins over the tool's own setting, and a held registered-brush key wins
    // over both by forcing the free line.
    int sub = Held(env, kHeldSubFirst, kHeldSubLast);
    if (sub < 0) sub = Draw(env).toolDrawType[static_cast<int>(tool)];
    if (registeredBrush >= 0) sub = 0;

    // Tested before the sub-type, so with an active ruler Alt never draws and always sets the
    // ruler.
    if (env.tool.ruler.Active() && (d.pressMods & kModAlt)) {
        RulerPress(env);
        return;
    }
    switch (static_cast<DrawSub>(sub)) {
        case DrawSub::FreeLine: {
            if (tool == kToolBrush && (d.pressMods & kModShift)) {
                StartBrushSize(env);
                return;
            }
            // The dot pen also draws as a brush line when its option is on and the working brush
            // erases.
            const bool brushLine = tool == kToolBrush ||
                                   ((Draw(env).toolDot & kToolDotEraserBrush) &&
                                    env.brushes.Working().record.drawType == static_cast<uint8_t>(DrawType::Erase));
            // Only free lines are driven by the pen itself. Every other drag keeps the value 1
            // from PointerDown and follows mouse events. This has to be set before the line
            // starts, because ReadPointer uses it to choose position and pressure.
            d.dragSource = fromMouse ? 1 : 0;
            // With a ruler, the stroke's guide curve is chosen from this press point
            // (BeginRulerStroke) once rulers exist; ReadPointer then snaps the samples.
            if (brushLine)
                StartBrushLine(env, registeredBrush >= 0 ? registeredBrush : (eraser ? 0 : -1));
            else
                StartDotLine(env, (d.pressMods & kModShift) != 0);
            return;
        }
        case DrawSub::StraightLine: EnterDrag(env, DragState::LineDrag, 0); return;
        case DrawSub::Box: EnterDrag(env, DragState::BoxDrag, 0); return;
        case DrawSub::Circle: EnterDrag(env, DragState::EllipseDrag, 0); return;
        case DrawSub::Polyline: StartMultiLine(env, tool, 0); return;
        case DrawSub::ConcentratedLines: StartMultiLine(env, tool, 1); return;
        case DrawSub::Bezier:
            // The Bezier begins as a line drag for its two end points. The mask is prepared now,
            // so the later change to state Bezier cannot fail for lack of memory.
            if (PreparePreviewMask(env)) EnterDrag(env, DragState::LineDrag, 1);
            return;
        case DrawSub::Spline: {
            if (!PreparePreviewMask(env)) return;
            EnterDrag(env, DragState::Spline);
            // The press point is the first point; the first release adds nothing.
            d.points.points[0] = PointList::Entry{d.anchor.x, d.anchor.y, !(d.pressMods & kModCtrl)};
            d.points.count = 1;
            // 0 means that the release belonging to this press is still to come; SplineRelease
            // uses it to avoid adding the first point twice.
            d.aux = 0;
            ShowMask(env, [&](BitImage& m) { MaskVertex(m, d.anchor); });
            return;
        }
    }
}

void ToolPress(ToolEnv& env, bool eraser, bool fromMouse) {
    const DragRecord& d = Drag(env);
    // The order of these tests is the order of priority: Space with its modifiers, the held zoom
    // key, then a held tool key, and last the tool set in the settings.
    if (KeyDown(env, vk::kSpace)) {
        if (d.pressMods & kModAlt)
            StartRotate(env);
        else if (d.pressMods & kModCtrl)
            EnterDrag(env, DragState::ZoomDrag);
        else
            StartScroll(env);
        return;
    }
    if (Held(env, kHeldZoomDrag, kHeldZoomDrag) >= 0) {
        EnterDrag(env, DragState::ZoomDrag);
        return;
    }
    int tool = Held(env, kHeldToolFirst, kHeldToolLast);
    if (tool < 0) tool = Draw(env).toolNo;
    const int registeredBrush = Held(env, kHeldBrushFirst, kHeldBrushLast);
    // A held registered-brush key forces the brush tool, even over a held tool key.
    if (registeredBrush >= 0) tool = static_cast<int>(kToolBrush);
    // Guards the array index on the next line; an unknown tool number starts no drag.
    if (tool >= kToolCount) return;
    const int sub = Draw(env).toolDrawType[tool];

    switch (static_cast<ToolId>(tool)) {
        case kToolBrush:
        case kToolDot:
            BrushDotPress(env, static_cast<ToolId>(tool), registeredBrush, eraser, fromMouse);
            break;
        case kToolShapeFill:
        case kToolShapeErase: ShapePress(env, static_cast<ToolId>(tool), sub); break;
        // The press only records the seed point; the fill itself runs at the release, in
        // FinishFillWait.
        case kToolFill: EnterDrag(env, DragState::FillWait, 0); break;
        case kToolOpaqueErase: EnterDrag(env, DragState::FillWait, 1); break;
        case kToolClosedFill: ClosedFillPress(env, sub); break;
        case kToolGradation: EnterDrag(env, DragState::LineDrag, 4); break;
        case kToolMeasure: EnterDrag(env, DragState::LineDrag, 5); break;
        // The text tool places its text in state Text, which its input window ends; both
        // come with the text tool. Until then the press does nothing, so no drag is left
        // waiting for a window that does not exist.
        case kToolText: PressText(env); break;
        case kToolMove: StartLayerMove(env); break;
        case kToolCanvasRotate: StartRotate(env); break;
        case kToolRectEdit:
            // The sub-type is stored in dragSub and becomes the RectEditMode when the drag ends.
            if (PreparePreviewMask(env)) EnterDrag(env, DragState::RectEdit, static_cast<uint8_t>(sub));
            break;
        case kToolSelection: SelectionPress(env, sub); break;
        case kToolEyedropper: PickDensity(env); break;
    }
}

void ResetRotation(ToolEnv& env) {
    SetAngle(env.view, env.canvas.canvasImage, 0, true, true);
    env.host.ViewChanged();
}

void RightPress(ToolEnv& env) {
    const DrawSettings& ds = Draw(env);
    DragRecord& d = Drag(env);
    // The dot pen's erase option is tested first, so while it is on neither the rotation reset nor
    // rBttFunc is reached.
    if (ds.toolNo == static_cast<uint8_t>(kToolDot) && (ds.toolDot & kToolDotRightErase)) {
        // No tool press sets shapeTool on this path, so it is marked as the dot pen here.
        d.shapeTool = 1;
        StartDotLine(env, true);
        return;
    }
    // Where the left button would rotate the view, by tool or by Space with Alt, the right button
    // sets the angle back to 0.
    if (ds.toolNo == static_cast<uint8_t>(kToolCanvasRotate) ||
        (KeyDown(env, vk::kSpace) && (d.pressMods & kModAlt))) {
        ResetRotation(env);
        Swallow(env);
        return;
    }
    switch (Env(env).rBttFunc) {
        case 0: StartBrushLine(env, 0); break;  // registered brush [1], full pressure
        case 1: StartScroll(env); break;
        case 2:
            env.host.Undo();
            // Undo is complete at this point; swallowing keeps the rest of the button press from
            // doing anything else.
            Swallow(env);
            break;
        default: break;
    }
}

void SidePress(ToolEnv& env, int function) {
    switch (function) {
        case 1: StartBrushLine(env, 0); break;
        case 2: StartScroll(env); break;
        case 3: StartRotate(env); break;
        case 4:
            env.host.Undo();
            Swallow(env);
            break;
        case 5:
            if (env.brushes.ToggleRegistered(2)) env.host.BrushChanged();
            Swallow(env);
            break;
        // Function 0 and unknown numbers start no drag, so PointerDown returns false.
        default: break;
    }
}

// The pen of the brush and dot shapes, and the taper presets (HeadTail 1..4) they use:
// first, or the next one when Alt was held at the press.
ShapePen PenOf(ToolEnv& env) { return ShapePen{Drag(env).shapeTool == 1, &env.brushes}; }

uint16_t HeadTailPreset(const ToolEnv& env, int first) {
    // Callers pass 0 for lines and 2 for the Bezier, so with Alt they use 1 and 3; headTail needs
    // at least these four entries.
    const int i = first + ((env.tool.drag.pressMods & kModAlt) ? 1 : 0);
    return env.canvas.headTail[static_cast<size_t>(i)];
}

// The click point of the multi-click drags: 45-degree steps from the last point with Ctrl.
ViewPoint ClickPoint(ToolEnv& env, ViewPoint p) {
    // The anchor is the previous click for polylines and polygons, but the common start for
    // concentrated lines, so the 45-degree steps are measured from there.
    return KeyDown(env, vk::kControl) ? Constrain45(p, Drag(env).anchor) : p;
}

void ShowPolygonPreview(ToolEnv& env) {
    ShowMask(env, [&](BitImage& m) { MaskPolyline(m, env.tool.shapePoints, true); });
}

void ShowSplinePreview(ToolEnv& env) {
    const PointList& pl = Drag(env).points;
    std::vector<ViewPoint> pts;
    for (int i = 0; i < pl.count; ++i) pts.push_back(ViewPoint{pl.points[static_cast<size_t>(i)].x, pl.points[static_cast<size_t>(i)].y});
    ShowMask(env, [&](BitImage& m) { MaskPolyline(m, pts, true); });
}

// The Bezier in window points: the curve through 30 pieces and its control points.
void ShowBezierPreview(ToolEnv& env) {
    const auto& b = env.tool.bezier;
    ShowMask(env, [&](BitImage& m) {
        ViewPoint from = b[0];
        for (int k = 1; k <= 30; ++k) {
            // These are the cubic Bezier weights and add up to 1: at t = 0.5 they are 0.125,
            // 0.375, 0.375 and 0.125. The last step has t = 1 and ends exactly on b[3].
            const double t = k / 30.0, u = 1 - t;
            const double w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
            const ViewPoint to{TruncToInt32(std::floor(w0 * b[0].x + w1 * b[1].x + w2 * b[2].x + w3 * b[3].x + 0.5)),
                               TruncToInt32(std::floor(w0 * b[0].y + w1 * b[1].y + w2 * b[2].y + w3 * b[3].y + 0.5))};
            m.BitLine(from.x, from.y, to.x, to.y);
            from = to;
        }
        MaskVertex(m, b[1]);
        MaskVertex(m, b[2]);
    });
}

// A further left press during a drag that waits for clicks.
void FurtherClick(ToolEnv& env) {
    DragRecord& d = Drag(env);
    const ViewPoint p = env.host.CursorPos();
    switch (d.dragState) {
        case DragState::Text: PressText(env); break;  // the text moves to the click
        case DragState::MultiClick: {
            // The band is inverted into the buffer that the new segment is about to be drawn on,
            // so it has to be removed first.
            HideLine(env);
            const ViewPoint click = ClickPoint(env, p);
            if (d.dragSub == 2) {
                // A new polygon vertex.
                env.tool.shapePoints.push_back(click);
                // The rubber band and the 45-degree steps of the next side start from this vertex.
                d.anchor = click;
                ShowPolygonPreview(env);
                break;
            }
            // The segment to the click; the polyline goes on from it, concentrated lines
            // keep their start.
            CanvasState& s = env.canvas;
            s.drawContext.ClearDirty();
            DrawShapeLine(s, PenOf(env), env.view.WindowToCanvasF(d.anchor.x, d.anchor.y),
                          env.view.WindowToCanvasF(click.x, click.y), HeadTailPreset(env, 0));
            EndStep(s, true);
            // For polylines the next segment starts here; with sub 1 the anchor stays, so all
            // lines leave from the same point.
            if (d.dragSub == 0) d.anchor = click;
            break;
        }
        default: break;
    }
}

// ---- moves ---------------------------------------------------------------------------

// A window displacement in canvas units, unrounded (the same mapping as
// ViewState::WindowVectorToCanvas without its truncation).
ViewPointF WindowVectorToCanvasExact(const ViewState& v, double dx, double dy) {
    // Turns the vector back by the view angle and divides by the scale; mirroring is undone last.
    // At angle 0 and zoom 200 a move of 3 window pixels gives 1.5 canvas pixels.
    double x = (dx * v.trig.cosNeg - dy * v.trig.sinNeg) * v.trig.invScale;
    const double y = (dy * v.trig.cosNeg + dx * v.trig.sinNeg) * v.trig.invScale;
    if (v.mirrored) x = -x;
    return ViewPointF{x, y};
}

void MoveLayers(ToolEnv& env, ViewPoint from, ViewPoint to) {
    ToolState& t = env.tool;
    ViewPointF v = WindowVectorToCanvasExact(env.view, to.x - from.x, to.y - from.y);
    // Read on each move, so the axis lock can change during the drag. With both keys down Shift
    // wins and the move is horizontal.
    if (KeyDown(env, vk::kShift))
        v.y = 0;
    else if (KeyDown(env, vk::kControl))
        v.x = 0;
    // Whole pixels of the running total, so slow drags at high zoom still move.
    t.moveX += v.x;
    t.moveY += v.y;
    // At zoom 200 three steps of one window pixel total 0.5, 1.0 and 1.5, which truncates to 0, 1
    // and 1: the layers move once, on the second step.
    const int32_t tx = TruncToInt32(t.moveX), ty = TruncToInt32(t.moveY);
    if (tx == t.movedX && ty == t.movedY) return;
    // Only the part not yet applied is passed on, and the selection gets the same step so that it
    // stays with the layers.
    env.canvas.doc.layers.MoveLayers(t.moveLayer, tx - t.movedX, ty - t.movedY, t.moveMode);
    MoveSelectionWithLayers(env.canvas, tx - t.movedX, ty - t.movedY);
    t.movedX = tx;
    t.movedY = ty;
    // The moved layers can change pixels anywhere, so the whole canvas is redrawn instead of a
    // small box.
    Repaint(env, UpdateCanvasBox(env.canvas, env.view, Box{0, 0, env.canvas.doc.width - 1, env.canvas.doc.height - 1}));
}

void RotateMove(ToolEnv& env, ViewPoint p) {
    const DragRecord& d = Drag(env);
    const double turn = DirectionFromCentre(env, p) - env.tool.pressDirection;
    // The direction jumps by a full turn when the pointer crosses the left side of the centre; the
    // loops below add or take 36000 until the angle is back in range.
    int64_t a = d.aux + static_cast<int64_t>(turn * kHundredthsPerRadian);
    while (a > kMaxAngle) a -= 36000;
    while (a < -kMaxAngle) a += 36000;
    // Integer division cuts toward zero, so Ctrl gives multiples of 45 degrees: 8999 becomes 4500
    // and -100 becomes 0.
    if (KeyDown(env, vk::kControl)) a = a / 4500 * 4500;
    if (a == env.view.angle) return;
    // The drag turns the picture about the window centre: bring a scrolled view's
    // reference point there first.
    const bool recentre = env.view.viewScroll.x != 0 || env.view.viewScroll.y != 0;
    SetAngle(env.view, env.canvas.canvasImage, static_cast<int32_t>(a), false, recentre);
    env.host.ViewChanged();
}

void BrushSizeMove(ToolEnv& env, ViewPoint p) {
    ToolState& t = env.tool;
    const DragRecord& d = Drag(env);
    const BrushRecord& r = env.brushes.Working().record;
    // Horizontal movement only: 3 pixels to the right with brushSizeAdd 2 add 6 tenths, which is
    // 0.6 in brush size.
    int64_t n = int64_t{t.sizeTenths} + int64_t{p.x - d.lastCursor.x} * Env(env).brushSizeAdd;
    n = std::min<int64_t>(n, r.sizeMax);
    // The lower limit of 5 tenths is applied last, so it holds even if sizeMax is smaller.
    n = std::max<int64_t>(n, 5);
    if (n != t.sizeTenths) {
        t.sizeTenths = static_cast<int32_t>(n);
        BrushRecord changed = r;
        changed.size = static_cast<uint16_t>(n);
        env.brushes.EditWorking(changed);
        env.host.BrushChanged();
    }
    Drag(env).aux = SizeCircleDiameter(env, t.sizeTenths);
    // Drawn even when the size did not change, because the circle also follows the pointer.
    ShowCircle(env, p, Drag(env).aux);
}

void BrushLineMove(ToolEnv& env) {
    const PointerReading p = ReadPointer(env, true, false);
    // The stroke is drawn into the buffer the circle is inverted in. Left in place, the circle
    // would later be inverted over changed pixels and leave marks.
    HideCircle(env);
    MoveStroke(env.canvas, StrokePoint{p.x, p.y, p.pressure});
    if (Drag(env).aux > 0) ShowCircle(env, PointerWindowPos(env), Drag(env).aux);
}

void DotLineMove(ToolEnv& env) {
    CanvasState& s = env.canvas;
    // Snapped dot-pen points are rounded to the nearest pixel, free ones truncated.
    const PointerReading p = ReadPointer(env, true, env.tool.ruler.Active());
    s.drawContext.ClearDirty();
    DotLineTo(env.tool.dotLine, s.drawContext, p.ix, p.iy);
    EndStep(s, true);
}

// Length and angle of a line drag in the status bar.
void ShowLineStatus(ToolEnv& env, ViewPoint from, ViewPoint to) {
    // The points are measured on the canvas, so length and angle do not depend on the zoom or
    // rotation of the view.
    const ViewPointF a = env.view.WindowToCanvasF(from.x, from.y);
    const ViewPointF b = env.view.WindowToCanvasF(to.x, to.y);
    env.host.ShowStatusText(MeasureStatusText(a, b, env.canvas.doc.dpi));
}

bool LineStatusWanted(const ToolEnv& env) {
    const DragRecord& d = env.tool.drag;
    // The measuring tool always shows its values; straight lines, polylines and concentrated lines
    // do so only with the option on.
    if (d.dragState == DragState::LineDrag && d.dragSub == 5) return true;
    const bool lineLike = (d.dragState == DragState::LineDrag && d.dragSub == 0) ||
                          (d.dragState == DragState::MultiClick && d.dragSub <= 1);
    return lineLike && (Env(env).optFlag & kOptLineStatus);
}

// The rubber-band line from the anchor to the pointer (45-degree steps with Ctrl).
void LineDragMove(ToolEnv& env, ViewPoint p) {
    DragRecord& d = Drag(env);
    if (KeyDown(env, vk::kControl)) p = Constrain45(p, d.anchor);
    // The release draws to current, not to the pointer, so the result matches the band shown last,
    // including its 45-degree step.
    d.current = p;
    ShowLine(env, d.anchor, p);
    if (LineStatusWanted(env)) ShowLineStatus(env, d.anchor, p);
}

// ---- shape drags ---------------------------------------------------------------------

// The box from the anchor to p, a square (the shorter side grown) with Ctrl.
void BoxMove(ToolEnv& env, ViewPoint p) {
    DragRecord& d = Drag(env);
    if (KeyDown(env, vk::kControl)) {
        // Worked out in 64 bits so the differences cannot overflow. With the anchor at (10, 10)
        // and the pointer at (40, -5) the longer side is 30, and the corner becomes (40, -20).
        const int64_t dx = int64_t{p.x} - d.anchor.x, dy = int64_t{p.y} - d.anchor.y;
        const int64_t side = std::max(std::llabs(dx), std::llabs(dy));
        p = ViewPoint{static_cast<int32_t>(d.anchor.x + (dx < 0 ? -side : side)),
                      static_cast<int32_t>(d.anchor.y + (dy < 0 ? -side : side))};
    }
    d.current = p;
    ShowBox(env, d.anchor, p);
}

// The ellipse centred on the anchor; current holds anchor + the half-axes.
void EllipseMove(ToolEnv& env, ViewPoint p) {
    DragRecord& d = Drag(env);
    int32_t rx = std::abs(p.x - d.anchor.x), ry = std::abs(p.y - d.anchor.y);
    if (KeyDown(env, vk::kControl)) rx = ry = std::max(rx, ry);
    // With the anchor at (100, 100) and the pointer at (70, 140) the half-axes are 30 and 40, so
    // current is (130, 140); FinishEllipse subtracts the anchor to get them back.
    d.current = ViewPoint{d.anchor.x + rx, d.anchor.y + ry};
    ShowEllipse(env, Box{d.anchor.x - rx, d.anchor.y - ry, d.anchor.x + rx, d.anchor.y + ry});
}

void OutlineMove(ToolEnv& env, ViewPoint p) {
    auto& pts = env.tool.shapePoints;
    // Repeated positions are skipped, which avoids zero-length sides and a needless redraw of the
    // mask.
    if (!pts.empty() && pts.back() == p) return;
    pts.push_back(p);
    ShowMask(env, [&](BitImage& m) { MaskPolyline(m, pts, false); });
}

void ClosedStrokeMove(ToolEnv& env) {
    CanvasState& s = env.canvas;
    const PointerReading r = ReadPointer(env, false, false);
    // The new point has to be in the ring before AdvanceStroke runs on the next line.
    PushPoint(s.stroke.ring, r.x, r.y, r.pressure, true);
    ShowStrokeStep(s, [&] { AdvanceStroke(s.stroke, s.drawContext); });
}

void BezierMove(ToolEnv& env, ViewPoint p) {
    auto& b = env.tool.bezier;
    // Until the first release both control points follow the pointer together; after it b[1] stays
    // and only b[2] moves.
    if (Drag(env).aux == 0) b[1] = b[2] = p;
    else b[2] = p;
    ShowBezierPreview(env);
}

// Keeps the wait cursor and the status-bar progress bar up while a fill runs.
class FillProgress {
public:
    explicit FillProgress(ToolEnv& env) : env_(env), progress_(env.host.StatusProgress()) {
        env_.host.SetCursorShape(PointerCursor::Wait);
    }
    // Running in the destructor, this takes the bar and the cursor back on every way out of the
    // scope.
    ~FillProgress() {
        env_.host.ProgressDone();
        env_.host.SetCursorShape(PointerCursor::Normal);
    }
    // May be null when the host has no progress bar; callers pass it on as it is.
    Progress* Get() const { return progress_; }

private:
    ToolEnv& env_;
    Progress* progress_;
};

// Polygon of the window points converted to canvas pixels.
Polygon CanvasPolygon(const ToolEnv& env, const std::vector<ViewPoint>& points) {
    Polygon poly;
    for (const ViewPoint& w : points) {
        const ViewPoint c = env.view.WindowToCanvas(w.x, w.y);
        // Once the polygon refuses a point the remaining ones are dropped, and the shape is built
        // from those already added.
        if (!poly.Add(c.x, c.y)) break;
    }
    return poly;
}

// The closed-area fill of an outline already in the work image (dirty box d).
void ClosedAreaFromWork(ToolEnv& env, const Box& d) {
    CanvasState& s = env.canvas;
    const int density = FillDensity(s, kToolClosedFill, Env(env).optFlag, env.brushes);
    {
        // The inner scope ends the progress display as soon as the fill returns, before the work
        // image is freed.
        FillProgress progress(env);
        ClosedAreaFill(s, s.workImage, d, density, progress.Get());
    }
    s.workImage.Free();
}

// The closed-area fill of a box, polygon or free-hand outline: the polygon's inside is
// the outline image.
void ClosedAreaPolygon(ToolEnv& env, Polygon poly) {
    CanvasState& s = env.canvas;
    // Fewer than three points enclose nothing. Close changes the polygon, which is why it is taken
    // by value.
    if (!s.doc.currentLayer || poly.Count() < 3 || !poly.Close()) return;
    s.workImage.Free();
    if (!s.workImage.Init(s.doc.width, s.doc.height)) {
        ShowMessage(env, kMessageNoMemory);
        return;
    }
    DrawContext& dc = s.drawContext;
    // No SetupDrawContext runs for this tool, so the canvas size is put into the context here,
    // before the scan.
    dc.canvasWidth = s.doc.width;
    dc.canvasHeight = s.doc.height;
    // Keeps pixels of earlier drawing out of the box read back after the scan, which tells the
    // fill where the outline lies.
    dc.ClearDirty();
    ScanPolygon(dc, s.workImage, poly, 255, PixelSink::StorePlain);
    const Box d = DirtyBox(dc);
    ClosedAreaFromWork(env, d);
}

void ShapeFillPolygon(ToolEnv& env, Polygon poly) {
    // The tool recorded by ShapePress, which may have come from a held key.
    const int tool = env.tool.shapeFillTool;
    const ShapeFillStyle style = ShapeFillStyleFor(env.canvas, tool, Env(env).optFlag, env.brushes);
    env.host.SetCursorShape(PointerCursor::Wait);
    FillPolygonShape(env.canvas, tool, style, poly);
    env.host.SetCursorShape(PointerCursor::Normal);
}

void FinishBox(ToolEnv& env) {
    DragRecord& d = Drag(env);
    // The band has to leave the buffer before the shape is drawn into it.
    HideBox(env);
    switch (d.dragSub) {
        case 0: DrawBoxShape(env.canvas, PenOf(env), env.view, d.anchor, d.current); break;
        case 1: ShapeFillPolygon(env, WindowBoxPolygon(env.view, d.anchor, d.current)); break;
        case 2: ClosedAreaPolygon(env, WindowBoxPolygon(env.view, d.anchor, d.current)); break;
        default:
            // Selection boxes pass on whether Alt was down at the press; letting go of it during
            // the drag changes nothing.
            AddSelectionPolygon(env.canvas, WindowBoxPolygon(env.view, d.anchor, d.current), (d.pressMods & kModAlt) != 0);
            break;
    }
}

void FinishEllipse(ToolEnv& env) {
    DragRecord& d = Drag(env);
    HideEllipse(env);
    switch (d.dragSub) {
        case 0: DrawEllipseShape(env.canvas, PenOf(env), env.view, d.anchor, d.current); break;
        case 1: {
            const int tool = env.tool.shapeFillTool;
            const ShapeFillStyle style = ShapeFillStyleFor(env.canvas, tool, Env(env).optFlag, env.brushes);
            FillEllipseShape(env.canvas, tool, style, env.view, d.anchor, d.current);
            break;
        }
        case 2: {
            // The ellipse ruler: half-axes from the drag, the view's turn as it is now.
            const ViewState& v = env.view;
            const ViewPointF c = v.WindowToCanvasF(d.anchor.x, d.anchor.y);
            // The ruler gets its own copy of the view's rotation and mirroring, so turning the
            // view later does not alter these values.
            const RulerViewTurn turn{v.trig.cosNeg, v.trig.sinNeg, v.trig.cosPos, v.trig.sinPos, v.mirrored};
            SetRulerEllipse(env.tool.ruler, d.current.x - d.anchor.x, d.current.y - d.anchor.y, v.trig.invScale,
                            RulerPointF{c.x, c.y}, turn);
            break;
        }
        default: break;
    }
}

void FinishOutline(ToolEnv& env) {
    const DragRecord& d = Drag(env);
    HideMask(env);
    const Polygon poly = CanvasPolygon(env, env.tool.shapePoints);
    // The points are already converted, so the list can be emptied before the fill runs.
    env.tool.shapePoints.clear();
    switch (d.dragSub) {
        case 0: ShapeFillPolygon(env, poly); break;
        case 1: ClosedAreaPolygon(env, poly); break;
        default: AddSelectionPolygon(env.canvas, poly, (d.pressMods & kModAlt) != 0); break;
    }
}

void FinishClosedStroke(ToolEnv& env) {
    CanvasState& s = env.canvas;
    const PointerReading r = ReadPointer(env, false, false);
    ShowStrokeStep(s, [&] { FlushStroke(s.stroke, s.drawContext, StrokePoint{r.x, r.y, r.pressure}); });
    // Taken before the fill, since the box is needed twice: as the area of the outline and for the
    // redraw at the end.
    const Box d = DirtyBox(s.drawContext);
    // Turned off before the fill, so that nothing drawn from here on shows the green stroke.
    s.workTint.shown = false;
    // A stroke that left no pixels bounds no area; the work image is released and no fill runs.
    if (d.Empty()) {
        s.workImage.Free();
        return;
    }
    ClosedAreaFromWork(env, d);
    ShowCanvasBox(s, d, true);  // the green stroke gone
}

void FinishFillWait(ToolEnv& env) {
    const DragRecord& d = Drag(env);
    CanvasState& s = env.canvas;
    const int tool = d.dragSub == 0 ? kToolFill : kToolOpaqueErase;
    // The fill starts where the button went down; moving the pointer before the release does not
    // change the seed.
    const ViewPoint seed = env.view.WindowToCanvas(d.anchor.x, d.anchor.y);
    const int density = FillDensity(s, tool, Env(env).optFlag, env.brushes);
    FillProgress progress(env);
    FillAt(s, tool, seed.x, seed.y, (d.pressMods & kModAlt) != 0, density, progress.Get());
}

void FinishGradation(ToolEnv& env) {
    const DragRecord& d = Drag(env);
    const ViewPoint a = env.view.WindowToCanvas(d.anchor.x, d.anchor.y);
    const ViewPoint b = env.view.WindowToCanvas(d.current.x, d.current.y);
    // Without a chosen gradation a default one is used.
    const Gradation g = env.gradation ? *env.gradation : Gradation{};
    FillProgress progress(env);
    GradationAt(env.canvas, g, GradPoint32{a.x, a.y}, GradPoint32{b.x, b.y}, progress.Get());
}

void FinishSpline(ToolEnv& env) {
    const PointList& pl = Drag(env).points;
    std::vector<WindowSplinePoint> pts;
    for (int i = 0; i < pl.count; ++i) {
        const PointList::Entry& e = pl.points[static_cast<size_t>(i)];
        pts.push_back(WindowSplinePoint{ViewPoint{e.x, e.y}, e.fullPressure});
    }
    DrawSplineShape(env.canvas, PenOf(env), env.view, pts);
}

// A release in the spline drag: the first does nothing, each later one adds its point.
void SplineRelease(ToolEnv& env) {
    DragRecord& d = Drag(env);
    // The release of the first press only sets the flag, because that press already stored point
    // 0. The next click and release then make the count 2.
    if (d.aux == 0) {
        d.aux = 1;
        return;
    }
    // When the list is full, further clicks are ignored and the spline can still be finished.
    if (d.points.count >= PointList::kMax) return;
    const ViewPoint p = env.host.CursorPos();
    d.points.points[static_cast<size_t>(d.points.count++)] =
        PointList::Entry{p.x, p.y, !KeyDown(env, vk::kControl)};
    ShowSplinePreview(env);
}

// ---- ends ----------------------------------------------------------------------------

void EndDrag(ToolEnv& env) {
    DragRecord& d = Drag(env);
    HideRubberBands(env);
    // Must be read before the state is reset. A Text drag never captured the mouse in PointerDown,
    // so there is nothing to release.
    const bool captured = d.dragState != DragState::Text;
    d.dragState = DragState::Idle;
    d.dragSub = 0;
    // Drops the pointer to the layer, so that nothing refers to it after the drag should the layer
    // be removed.
    env.tool.moveLayer = nullptr;
    env.tool.penPressEcho = false;
    if (captured) env.host.ReleaseMouse();
    env.host.SetCursorShape(PointerCursor::Normal);
}

// After the view drags: a rotated or reduced view gets its smooth picture back.
void FinishViewDrag(ToolEnv& env) {
    env.host.SetCursorShape(PointerCursor::Normal);
    // At angle 0 and a zoom of 100 or more the picture of the last move is kept without another
    // render.
    if (env.view.angle != 0 || env.view.zoom < 100) {
        RedrawView(env.view, env.canvas.canvasImage, true);
        env.host.ViewChanged();
    }
}

void FinishLayerMove(ToolEnv& env) {
    ToolState& t = env.tool;
    // The drag is recorded once with its total, although it was applied in many steps. Layers
    // brought back to where they started record nothing.
    if ((t.movedX != 0 || t.movedY != 0) && env.canvas.doc.recorder)
        env.canvas.doc.recorder->RecordLayerMove(env.canvas.doc, t.movedX, t.movedY);
    env.canvas.doc.layers.ClearMoved();
    if (t.movedX != 0 || t.movedY != 0) env.host.LayersChanged();
}

// The rectangle-edit canvas box from the press to window point cur (square with Ctrl,
// the shorter side grown toward the pointer).
Box RectEditDragBox(const ToolEnv& env, ViewPoint cur, bool square) {
    const DragRecord& d = env.tool.drag;
    const ViewPoint a = env.view.WindowToCanvas(d.anchor.x, d.anchor.y);
    const ViewPoint b = env.view.WindowToCanvas(cur.x, cur.y);
    // Corners are put in order and both ends belong to the box, so from 5 to 10 is a width of 6.
    Box box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (square) {
        if (box.Width() < box.Height()) {
            // The side at the press stays fixed. From (10, 10) to (5, 30) the box is 6 wide and 21
            // high, so x1 becomes 10 - 21 + 1 = -10, which gives a width of 21.
            if (b.x < a.x) box.x1 = box.x2 - box.Height() + 1; else box.x2 = box.x1 + box.Height() - 1;
        } else {
            if (b.y < a.y) box.y1 = box.y2 - box.Width() + 1; else box.y2 = box.y1 + box.Width() - 1;
        }
    }
    return box;
}

// The band of the rectangle-edit drag: the outline through the window corners of the
// canvas box, its right and bottom edges one pixel further out unless the zoom is 100 %.
void RectEditMove(ToolEnv& env, ViewPoint p) {
    const Box box = RectEditDragBox(env, p, KeyDown(env, vk::kControl));
    // CanvasToWindow is given the corner of a pixel, so at other zooms the far edges use the next
    // pixel to enclose the last column and row.
    const int more = env.view.zoom == 100 ? 0 : 1;
    const ViewPoint corners[4] = {
        env.view.CanvasToWindow(box.x1, box.y1), env.view.CanvasToWindow(box.x2 + more, box.y1),
        env.view.CanvasToWindow(box.x2 + more, box.y2 + more), env.view.CanvasToWindow(box.x1, box.y2 + more)};
    ShowMask(env, [&](BitImage& m) {
        for (int i = 0; i < 4; ++i) {
            const ViewPoint a = corners[i], b = corners[(i + 1) % 4];
            m.BitLine(a.x, a.y, b.x, b.y);
        }
    });
}

// The rectangle-edit release: the dragged box clipped to the canvas, then the sub-type's
// operation.
void FinishRectEdit(ToolEnv& env) {
    const DragRecord& d = Drag(env);
    HideMask(env);
    // Ctrl as the band showed it last.
    Box box = RectEditDragBox(env, env.host.CursorPos(), KeyDown(env, vk::kControl));
    box = RectEditBox(env.canvas, box);
    // Nothing of the box lies on the canvas; the drag simply ends without a change.
    if (box.Empty()) return;
    // Copied now, because a cancel that arrives while the dialog is open runs EndDrag, which sets
    // dragSub back to 0.
    const auto mode = static_cast<RectEditMode>(d.dragSub);
    // The dialog takes the focus, which cancels the drag: that must not run this again.
    Drag(env).dragState = DragState::Swallow;
    switch (mode) {
        case RectEditMode::FlipHorizontal: FlipBox(env.canvas, box, false); break;
        case RectEditMode::FlipVertical: FlipBox(env.canvas, box, true); break;
        case RectEditMode::ScaleRotate: {
            ScaleRotatePreview preview(env.canvas, Env(env).scaleRotOpt);
            if (!preview.Lift(box)) {
                ShowMessage(env, kMessageNoMemory);
                break;
            }
            double scale = 1, angle = 0;
            // Both outcomes must call Finish: the box has been lifted, and false tells the preview
            // that the user cancelled.
            if (env.host.AskScaleRotate(preview, scale, angle)) {
                FillProgress progress(env);
                preview.Finish(true, scale, angle, progress.Get());
            } else {
                preview.Finish(false, scale, angle);
            }
            break;
        }
        case RectEditMode::Trim:
            // The host hears of a new size only when the trim really changed the canvas.
            if (TrimToBox(env.canvas, box) == CanvasResult::Changed) env.host.CanvasResized();
            break;
    }
    env.host.LayersChanged();
}

void FinishBrushLine(ToolEnv& env) {
    // The circle must be gone before the last piece of the stroke is drawn into the buffer.
    HideCircle(env);
    const PointerReading p = ReadPointer(env, true, false);
    FinishStroke(env.canvas, StrokePoint{p.x, p.y, p.pressure});
}

// The right button (or Enter) during a drag that waits for clicks: 7 cancels the Bezier,
// 8 draws the spline, 21 ends the lines (0, 1) or fills the polygon (2).
void FinishMultiClick(ToolEnv& env) {
    const DragRecord& d = Drag(env);
    // Needed before any branch draws. The drag itself is not ended here; each caller runs EndDrag
    // right after.
    HideRubberBands(env);
    switch (d.dragState) {
        case DragState::Bezier: break;  // cancelled
        case DragState::Spline: FinishSpline(env); break;
        case DragState::MultiClick:
            if (d.dragSub <= 1) {
                EndDraw(env.canvas);
                ShowToolHint(env);
                break;
            }
            // Only clicked vertices are used; the pointer's present position is not added. Target
            // 0 fills the shape, 1 the closed area, and 2 goes to the selection.
            if (d.shapeTarget == 0) ShapeFillPolygon(env, CanvasPolygon(env, env.tool.shapePoints));
            else if (d.shapeTarget == 1) ClosedAreaPolygon(env, CanvasPolygon(env, env.tool.shapePoints));
            else AddSelectionPolygon(env.canvas, CanvasPolygon(env, env.tool.shapePoints), (d.pressMods & kModAlt) != 0);
            env.tool.shapePoints.clear();
            break;
        default: break;
    }
}

bool WaitsForClicks(DragState s) {
    // Text is left out on purpose of this test's users: neither the right button nor Enter ends a
    // text placing, FinishTextPlacing does.
    return s == DragState::Bezier || s == DragState::Spline || s == DragState::MultiClick;
}

// The release action of the running drag. False when the drag goes on (the states that
// wait for further clicks).
bool ReleaseAction(ToolEnv& env) {
    DragRecord& d = Drag(env);
    switch (d.dragState) {
        case DragState::Scroll:
        case DragState::CanvasRotate: FinishViewDrag(env); break;
        case DragState::ZoomDrag:
            // Rendered at every release, whatever the zoom, unlike FinishViewDrag with its
            // condition.
            RedrawView(env.view, env.canvas.canvasImage, true);
            env.host.ViewChanged();
            break;
        case DragState::LayerMove: FinishLayerMove(env); break;
        case DragState::SelectionMove: DropSelectionMove(env.canvas); break;
        case DragState::RectEdit: FinishRectEdit(env); break;
        case DragState::BrushLine: FinishBrushLine(env); break;
        case DragState::DotLine: EndDraw(env.canvas); break;
        case DragState::BrushSize: HideCircle(env); break;
        case DragState::LineDrag:
            // The band must leave the buffer before a line, ruler or gradation is carried out.
            HideLine(env);
            switch (d.dragSub) {
                case 0:
                    DrawStraightLineShape(env.canvas, PenOf(env), env.view, d.anchor, d.current,
                                          HeadTailPreset(env, 0));
                    ShowToolHint(env);
                    break;
                case 1:
                    // The Bezier goes on with its two control points.
                    d.dragState = DragState::Bezier;
                    d.aux = 0;
                    // Each control point starts on its nearer end point, so the first preview is a
                    // straight line.
                    env.tool.bezier = {d.anchor, d.anchor, d.current, d.current};
                    ShowBezierPreview(env);
                    return false;
                case 2:
                case 3: {
                    const ViewPointF a = env.view.WindowToCanvasF(d.anchor.x, d.anchor.y);
                    const ViewPointF b = env.view.WindowToCanvasF(d.current.x, d.current.y);
                    SetRulerAngle(env.tool.ruler, RulerPointF{a.x, a.y}, RulerPointF{b.x, b.y});
                    break;
                }
                case 4: FinishGradation(env); break;
                case 5: ShowToolHint(env); break;
                default: break;
            }
            break;
        case DragState::Bezier: {
            // First release: on to the second control point; second: the curve.
            BezierMove(env, env.host.CursorPos());
            // The first release makes aux 1 and the drag goes on with the second control point;
            // the next makes it 2 and the curve is drawn.
            if (++d.aux < 2) return false;
            HideMask(env);
            const auto& b = env.tool.bezier;
            const ViewPoint points[4] = {b[0], b[1], b[2], b[3]};
            DrawBezierShape(env.canvas, PenOf(env), env.view, points, HeadTailPreset(env, 2));
            break;
        }
        case DragState::Spline:
            SplineRelease(env);
            return false;
        case DragState::Text:
        // Clicks do their work at the press, in FurtherClick, so a release changes nothing.
        case DragState::MultiClick: return false;
        case DragState::BoxDrag: FinishBox(env); break;
        case DragState::EllipseDrag: FinishEllipse(env); break;
        case DragState::Outline: FinishOutline(env); break;
        case DragState::ClosedStroke: FinishClosedStroke(env); break;
        case DragState::FillWait: FinishFillWait(env); break;
        case DragState::SelectionBrush: {
            const PointerReading r = ReadPointer(env, false, false);
            FinishSelectionBrush(env.canvas, StrokePoint{r.x, r.y, r.pressure}, (d.pressMods & kModAlt) != 0);
            break;
        }
        case DragState::RulerCentre: HideCross(env); break;
        case DragState::Swallow:
        case DragState::Idle: break;
    }
    return true;
}

}  // namespace

// ---- entry points --------------------------------------------------------------------

bool PointerDown(ToolEnv& env, int button, bool eraser, bool fromMouse) {
    // True means that this press started a drag. Further clicks inside a running drag, and presses
    // that are refused or lead to no state, all return false.
    ToolState& t = env.tool;
    DragRecord& d = t.drag;
    PointerHost& host = env.host;
    if (DragActive(t)) {
        // The mouse press that echoes the pen press which began this drag. It is dropped once;
        // otherwise it would count as a further click at the same spot.
        if (button == kButtonLeft && fromMouse && t.penPressEcho) {
            t.penPressEcho = false;
            return false;
        }
        // Clicks from the other source are ignored, so one tap seen by both pen and mouse adds a
        // single point.
        if (button == kButtonLeft && (fromMouse ? 1 : 0) == d.dragSource) FurtherClick(env);
        return false;
    }
    if (host.ModalDialogOpen() || host.OtherWindowHasCapture() || !host.PointerOverCanvas()) return false;
    // The tablet driver's own click that follows a pen stroke.
    if (button == kButtonLeft && fromMouse && t.penUpSeen && host.TickMs() - d.penUpTime < kPenClickDelayMs)
        return false;

    d.dragButton = static_cast<uint8_t>(button);
    // Drags follow the mouse by default; only the free line in BrushDotPress hands them to the
    // pen.
    d.dragSource = 1;
    // The state setup below relies on these fields being fresh, so they are filled before any tool
    // code runs.
    d.lastCursor = host.CursorPos();
    d.pressMods = ReadMods(host);
    d.eraserEnd = 0;
    d.shapeTarget = 0;
    switch (button) {
        case kButtonLeft: ToolPress(env, eraser, fromMouse); break;
        case kButtonRight: RightPress(env); break;
        case kButtonMiddle: StartScroll(env); break;
        case kButtonSide1: SidePress(env, Env(env).sideFunc1); break;
        case kButtonSide2: SidePress(env, Env(env).sideFunc2); break;
        default: break;
    }
    // The handler entered no state, so the mouse must not be captured.
    if (!DragActive(t)) return false;
    // An echo is expected only when the pen pressed but the drag follows the mouse.
    t.penPressEcho = button == kButtonLeft && !fromMouse && d.dragSource == 1;
    // Placing a text runs beside its dialog, which needs the mouse, so the capture is left out.
    if (d.dragState != DragState::Text) host.CaptureMouse();
    return true;
}

void PointerMove(ToolEnv& env, bool fromMouse) {
    ToolState& t = env.tool;
    DragRecord& d = t.drag;
    // A mouse move means the awaited echo can no longer be the next mouse event, so a later press
    // counts as a real click.
    if (fromMouse) t.penPressEcho = false;
    // Keeps pen strokes from being drawn twice when the same movement also arrives as mouse
    // events.
    if (!DragActive(t) || (fromMouse ? 1 : 0) != d.dragSource) return;
    const ViewPoint p = env.host.CursorPos();
    switch (d.dragState) {
        case DragState::Scroll:
            // The difference is old minus new, so pulling the pointer 5 pixels to the right passes
            // -5.
            ScrollBy(env.view, env.canvas.canvasImage, d.lastCursor.x - p.x, d.lastCursor.y - p.y);
            env.host.ViewChanged();
            break;
        case DragState::CanvasRotate: RotateMove(env, p); break;
        case DragState::ZoomDrag: {
            // One percent per pixel, upwards to enlarge: from zoom 100, moving up by 10 pixels
            // gives 110. The sum is limited in 64 bits before it is narrowed.
            const int64_t z = int64_t{env.view.zoom} - (int64_t{p.y} - d.lastCursor.y);
            const int32_t zoom = ClampZoom(static_cast<int32_t>(std::clamp<int64_t>(z, kMinZoom, kMaxZoom)));
            if (zoom != env.view.zoom) {
                SetZoom(env.view, env.canvas.canvasImage, zoom, false, false);
                env.host.ViewChanged();
            }
            break;
        }
        case DragState::LayerMove: MoveLayers(env, d.lastCursor, p); break;
        case DragState::SelectionMove: MoveSelectionBy(env.canvas, env.view, p, d.lastCursor); break;
        case DragState::BrushLine: BrushLineMove(env); break;
        case DragState::DotLine: DotLineMove(env); break;
        case DragState::BrushSize: BrushSizeMove(env, p); break;
        case DragState::LineDrag:
        // Between clicks the same band runs from the anchor to the pointer, for polygons as well
        // as lines.
        case DragState::MultiClick: LineDragMove(env, p); break;
        case DragState::BoxDrag:
            BoxMove(env, p);
            break;
        case DragState::EllipseDrag:
            EllipseMove(env, p);
            break;
        case DragState::Outline:
            OutlineMove(env, p);
            break;
        case DragState::ClosedStroke: ClosedStrokeMove(env); break;
        case DragState::SelectionBrush: {
            const PointerReading r = ReadPointer(env, false, false);
            MoveSelectionBrush(env.canvas, StrokePoint{r.x, r.y, r.pressure});
            break;
        }
        case DragState::Bezier: BezierMove(env, p); break;
        case DragState::RectEdit: RectEditMove(env, p); break;
        // Previews and actions of these drags come with their tools.
        case DragState::Spline:
        case DragState::Text:
        case DragState::RulerCentre:
        case DragState::FillWait:
        case DragState::Swallow:
        case DragState::Idle: break;
    }
    // Must stay after the switch: scrolling, zooming, layer moves and brush sizing all measure
    // their step from the previous position.
    d.lastCursor = p;
}

void PointerUp(ToolEnv& env, int button, bool fromMouse) {
    ToolState& t = env.tool;
    DragRecord& d = t.drag;
    if (fromMouse) t.penPressEcho = false;
    if (!DragActive(t)) return;
    // Tested before the button check below, which would refuse the right button because these
    // drags are started with the left one.
    if (button == kButtonRight && WaitsForClicks(d.dragState)) {
        FinishMultiClick(env);
        EndDrag(env);
        return;
    }
    // Other buttons, and the same button from the other source, do not end the drag.
    if (button != d.dragButton || (fromMouse ? 1 : 0) != d.dragSource) return;
    if (ReleaseAction(env)) EndDrag(env);
}

void DragKey(ToolEnv& env, int key) {
    DragRecord& d = env.tool.drag;
    if (!DragActive(env.tool)) return;
    switch (key) {
        case vk::kBack:
            if (d.dragState == DragState::MultiClick && d.dragSub == 0) {
                // The closing side back to the first point, then the end.
                HideLine(env);
                CanvasState& s = env.canvas;
                s.drawContext.ClearDirty();
                // anchor is the last click and anchor2 still the first point, as EnterDrag set it,
                // so this draws the closing side.
                DrawShapeLine(s, PenOf(env), env.view.WindowToCanvasF(d.anchor.x, d.anchor.y),
                              env.view.WindowToCanvasF(d.anchor2.x, d.anchor2.y), HeadTailPreset(env, 0));
                EndStep(s, true);
                FinishMultiClick(env);
                EndDrag(env);
            } else if (d.dragState == DragState::Spline) {
                // With only the press point left there is nothing to take back, so the spline is
                // dropped without drawing.
                if (d.points.count < 2) {
                    EndDrag(env);
                } else {
                    --d.points.count;
                    ShowSplinePreview(env);
                }
            }
            break;
        case vk::kReturn:
            // Same effect as the right button, so on a Bezier Enter cancels instead of drawing.
            if (WaitsForClicks(d.dragState)) {
                FinishMultiClick(env);
                EndDrag(env);
            }
            break;
        case vk::kEscape:
            // Only polygons can be given up this way; polyline segments are already drawn when
            // they are clicked.
            if (d.dragState == DragState::MultiClick && d.dragSub == 2) {
                env.tool.shapePoints.clear();
                EndDrag(env);
            }
            break;
        default: break;
    }
}

void CancelDrag(ToolEnv& env) {
    DragRecord& d = env.tool.drag;
    if (!DragActive(env.tool)) return;
    // A cancelled drag is finished, not undone: strokes are completed and polygons filled with the
    // vertices so far.
    if (d.dragButton == kButtonLeft && WaitsForClicks(d.dragState))
        FinishMultiClick(env);
    else
        ReleaseAction(env);
    EndDrag(env);
}

PointerReading ReadPointer(const ToolEnv& env, bool applyRuler, bool rounding) {
    const ToolState& t = env.tool;
    double wx, wy;
    PointerReading r;
    if (t.drag.dragSource == 0) {
        // Pressure comes from the pen even if the option below takes the position from the mouse.
        // For mouse drags it keeps the default of PointerReading.
        r.pressure = t.tablet.Pressure();
        if (Env(env).optFlag & kOptUseMousePosition) {
            const ViewPoint c = env.host.CursorPos();
            wx = c.x;
            wy = c.y;
        } else {
            wx = t.tablet.WindowX();
            wy = t.tablet.WindowY();
        }
    } else {
        const ViewPoint c = env.host.CursorPos();
        wx = c.x;
        wy = c.y;
    }
    const ViewPointF c = env.view.WindowToCanvasF(wx, wy);
    r.x = c.x;
    r.y = c.y;
    // Not const, although env is: SnapToRuler receives the shared ruler state itself, not a copy.
    RulerState& ruler = env.tool.ruler;
    if (applyRuler && ruler.Active()) {
        // The dot pen (rounding) snaps the whole pixel under the pointer and rounds the
        // result; other users snap the exact point and truncate.
        const RulerPointF q = SnapToRuler(ruler, rounding ? RulerPointF{std::floor(r.x), std::floor(r.y)}
                                                          : RulerPointF{r.x, r.y});
        r.x = q.x;
        r.y = q.y;
    }
    if (rounding) {
        // Rounding turns 10.6 into 11 and -1.6 into -2, where the branch below gives 10 and -1.
        r.ix = TruncToInt32(std::floor(r.x + 0.5));
        r.iy = TruncToInt32(std::floor(r.y + 0.5));
    } else {
        r.ix = TruncToInt32(r.x);
        r.iy = TruncToInt32(r.y);
    }
    return r;
}

int ToolHintText(ToolId tool, int subType) {
    switch (tool) {
        case kToolBrush:
        case kToolDot:
            if (subType == 0) return tool == kToolBrush ? kHintBrushFree : kHintDotFree;
            // Sub-type 3 gives text 43203; 0 stands for no hint.
            return subType >= 1 && subType <= 7 ? kHintDrawSubBase + subType : 0;
        case kToolShapeFill:
        case kToolShapeErase:
            switch (static_cast<ShapeSub>(subType)) {
                // Shape tools number their sub-types differently, so box and ellipse are mapped to
                // the hints of the matching pen shapes.
                case ShapeSub::Box: return kHintDrawSubBase + static_cast<int>(DrawSub::Box);
                case ShapeSub::Ellipse: return kHintDrawSubBase + static_cast<int>(DrawSub::Circle);
                case ShapeSub::Polygon: return kHintPolygon;
                default: return 0;
            }
        case kToolClosedFill:
            if (subType == 1) return kHintDrawSubBase + static_cast<int>(DrawSub::Box);
            if (subType == 2) return kHintPolygon;
            return 0;
        case kToolMeasure:
        case kToolRectEdit: return 0;
        default: return kHintToolBase + static_cast<int>(tool);
    }
}

void ShowToolHint(ToolEnv& env) {
    const DrawSettings& ds = Draw(env);
    // Checked first, because toolNo is used as an array index below.
    if (ds.toolNo >= kToolCount) {
        env.host.ShowHint(0);
        return;
    }
    env.host.ShowHint(ToolHintText(static_cast<ToolId>(ds.toolNo), ds.toolDrawType[ds.toolNo]));
}

// For use after the back buffer was rendered anew without its bands. It inverts each band marked
// as shown and leaves the flags alone, so calling it on a buffer that still holds them would erase
// them.
void RestoreRubberBands(ToolEnv& env) {
    ToolState& t = env.tool;
    if (t.lineShown) Repaint(env, InvertLine(env.view.windowBuffer, t.lineFrom, t.lineTo));
    if (t.circleShown) Repaint(env, InvertBrushCircle(env.view.windowBuffer, t.circleCentre, t.circleDiameter));
    if (t.boxShown) Repaint(env, InvertBox(env.view.windowBuffer, t.boxFrom, t.boxTo));
    if (t.ellipseShown) Repaint(env, InvertEllipse(env.view.windowBuffer, t.ellipseBox));
    if (t.crossShown) Repaint(env, InvertCross(env.view.windowBuffer, t.crossAt));
    if (t.maskShown) InvertMask(env);
}

void WheelStep(ToolEnv& env, bool up) {
    // Anchors and bands are kept in window coordinates, so changing the zoom during a drag would
    // make them point elsewhere on the canvas.
    if (DragActive(env.tool)) return;
    if (Env(env).wheelFunc == 1) {
        // The host refreshes only when another layer was really selected.
        if (SelectAdjacent(env.canvas.doc, !up)) env.host.LayersChanged();
        return;
    }
    StepZoom(env.view, env.canvas.canvasImage, up, true, false);
    env.host.ViewChanged();
}

}  // namespace nibora
