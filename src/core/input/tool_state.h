#pragma once
// The tools and the press / move / release state machine of the canvas window. Every
// pointer event of the canvas (mouse buttons, the pen tip and eraser end, the pen's side
// switches) goes through PointerDown, PointerMove and PointerUp. A press decides from the
// tool, its sub-type, the modifier keys and the assigned keys held down which drag state
// to enter; moves and the release are then routed by that state alone.
//
// The UI calls (all positions come from PointerHost::CursorPos, the tablet's from its
// packets):
//   left / right / middle button down:  PointerDown(env, 0 / 1 / 2, false, true)
//   the same buttons up:                PointerUp(env, 0 / 1 / 2, true)
//   mouse move:                         PointerMove(env, true)
//   a tablet event:                     OnPacket(env, packet)          (input/tablet.h)
//     (with tool.tablet.mouseEcho set when the tablet events are accepted, so that no
//     mouse events are made of them; the pen then also drives the mouse drags)
//   a key while DragActive():           DragKey(env, virtual-key code)
//   the mouse capture was taken away:   CancelDrag(env)
//   a wheel step:                       WheelStep(env, up)
//   the tool or sub-type changed:       ShowToolHint(env)
//   the back buffer was re-rendered:    RestoreRubberBands(env)
#include <array>
#include <cstdint>
#include <vector>

#include "session/draw_operation.h"
#include "session/option_flags.h"
#include "draw/dot_line.h"
#include "draw/ruler.h"
#include "draw/gradation.h"
#include "image/bit_image.h"
#include "image/box.h"
#include "image/layer_list.h"
#include "input/tablet.h"
#include "view/view_state.h"

namespace nibora {

struct CanvasState;
struct EnvSettings;
class BrushList;
class KeyTable;
class PointerHost;
struct TextTool;

// ToolId (app/draw_operation.h) numbers the tools 0..14 as the tool window shows them.
inline constexpr int kToolCount = 15;

// Sub-types of the brush and the dot pen.
enum class DrawSub : uint8_t {
    FreeLine = 0,
    StraightLine = 1,
    Box = 2,
    Circle = 3,
    Polyline = 4,
    ConcentratedLines = 5,
    Bezier = 6,
    Spline = 7,
};

// Sub-types of the shape fill and shape erase (and, from 1, of the closed-area fill and
// the selection, whose sub-type 0 is their free-hand stroke or brush).
enum class ShapeSub : uint8_t { Box = 0, Ellipse = 1, Polygon = 2, Outline = 3 };

enum class DragState : uint8_t {
    Idle = 0,
    Scroll = 1,
    CanvasRotate = 2,
    LayerMove = 3,
    BrushLine = 4,
    DotLine = 5,
    Bezier = 7,
    Spline = 8,
    Text = 9,
    LineDrag = 20,     // sub: 0 straight line, 1 Bezier first line, 2 parallel-ruler angle,
                       //      3 grid-ruler angle, 4 gradation, 5 measure
    MultiClick = 21,   // sub: 0 polyline, 1 concentrated lines, 2 polygon
    RectEdit = 22,     // sub: the rectangle-edit sub-type
    BoxDrag = 23,      // sub: 0 brush/dot, 1 shape fill/erase, 2 closed-area fill, 3 selection
    EllipseDrag = 24,  // sub: 0 brush/dot, 1 shape fill/erase, 2 ellipse ruler
    Outline = 25,      // sub: 0 shape fill, 1 closed-area fill, 2 selection
    RulerCentre = 26,
    BrushSize = 27,
    ClosedStroke = 28,
    SelectionBrush = 29,
    SelectionMove = 30,
    ZoomDrag = 31,
    FillWait = 50,     // sub: 0 fill, 1 opaque-range erase
    Swallow = 100,
};

// Buttons of the press and release entry points.
enum PointerButton : uint8_t {
    kButtonLeft = 0,  // also the pen tip
    kButtonRight = 1,
    kButtonMiddle = 2,
    kButtonSide1 = 3,
    kButtonSide2 = 4,
};

// Bits of DragRecord::pressMods.
enum PressMod : uint8_t { kModCtrl = 1, kModShift = 2, kModAlt = 4, kModEnter = 8 };

// Bits of the settings the pointer code reads (OptFlag's: session/option_flags.h).
inline constexpr uint16_t kToolDotThinLine = 0x100;
inline constexpr uint16_t kToolDotEraserBrush = 0x200;  // dot free line draws with an eraser brush
inline constexpr uint16_t kToolDotRightErase = 0x400;   // right button: one-pixel eraser

// Window points collected by the spline drag, with the pressure flag of each.
struct PointList {
    static constexpr int kMax = 60;
    struct Entry {
        int32_t x = 0, y = 0;
        bool fullPressure = true;
    };
    std::array<Entry, kMax> points{};
    int count = 0;
};

// The running drag. All window points are canvas-window client coordinates.
struct DragRecord {
    DragState dragState = DragState::Idle;
    uint8_t dragSub = 0;
    uint8_t dragSource = 1;  // 1: mouse messages drive the drag, 0: tablet packets
    uint8_t dragButton = 0;  // PointerButton
    uint8_t pressMods = 0;   // PressMod bits at the press
    uint8_t shapeTool = 0;   // 0 brush, 1 dot pen: which one the shape operations use
    uint8_t eraserEnd = 0;   // the press came from the pen's eraser end
    uint8_t shapeTarget = 0; // polygon and outline drags: 0 shape fill, 1 closed-area fill, 2 selection
    ViewPoint lastCursor;    // pointer position at the last event
    ViewPoint anchor, current;
    ViewPoint anchor2;
    Box workBox;
    int32_t aux = -1;        // per state: thin-line switch, brush circle diameter, angle at the press
    uint32_t penUpTime = 0;  // tick at which the pen last left the surface
    PointList points;
};

// A pointer sample in canvas coordinates.
struct PointerReading {
    double x = 0, y = 0;
    float pressure = 1.0f;
    int32_t ix = 0, iy = 0;  // whole pixels: rounded or truncated as asked
};

struct ToolState {
    DragRecord drag;
    TabletState tablet;
    bool penUpSeen = false;   // penUpTime holds a real release
    // A pen press started a drag that the mouse drives; the window system's mouse press
    // of the same touch is still to come and is no further click.
    bool penPressEcho = false;
    RulerState ruler;         // the ruler the free lines follow (type Off: none)

    // The running free lines (the brush stroke itself lives in the document).
    int brushIndex = -1;      // -1 the working brush, 0..4 a registered one
    DotLine dotLine;

    // The canvas rotate drag: pointer direction around the window centre at the press.
    double pressDirection = 0;

    // The layer move: the layer and mode, the pointer displacement in canvas units so
    // far (unrounded) and the whole pixels the layers have moved.
    Layer* moveLayer = nullptr;
    MoveMode moveMode = MoveMode::Group;
    double moveX = 0, moveY = 0;
    int32_t movedX = 0, movedY = 0;

    // The brush size drag: size in tenths of a pixel.
    int32_t sizeTenths = 0;

    // Rubber bands on screen (each drawn by inverting, erased by drawing it again).
    bool circleShown = false;
    ViewPoint circleCentre;
    int32_t circleDiameter = 0;
    bool lineShown = false;
    ViewPoint lineFrom, lineTo;
    bool boxShown = false;
    ViewPoint boxFrom, boxTo;
    bool ellipseShown = false;
    Box ellipseBox;
    bool crossShown = false;  // the ruler centre's cross
    ViewPoint crossAt;
    bool maskShown = false;  // previewMask is inverted onto the back buffer

    // Window points of the polygon, free-hand outline and closed-area stroke drags (the
    // first is the press), and the Bezier's start, two control points and end.
    std::vector<ViewPoint> shapePoints;
    std::array<ViewPoint, 4> bezier{};
    uint8_t shapeFillTool = 2;  // ToolId of the running shape fill or shape erase

    // The one-bit window-sized work image of the polygon, outline, Bezier and spline
    // previews.
    BitImage previewMask;
};

// Everything the pointer code works on; the UI builds one over its objects. The tool
// settings ([Draw]) are canvas.tools; drawing reports its changed boxes through
// canvas.editObserver and its messages through canvas.messages.
struct ToolEnv {
    CanvasState& canvas;
    ViewState& view;
    const EnvSettings& env;  // functions of the buttons, side switches and wheel; OptFlag
    BrushList& brushes;
    const KeyTable& keys;
    ToolState& tool;
    PointerHost& host;
    const Gradation* gradation = nullptr;  // the gradation tool's current ramp (default: 0 to 255)
    TextTool* text = nullptr;  // the text tool's fonts, settings and text; none: no text tool
};

// fromMouse: the event is a mouse message (else a tablet packet). Returns whether the
// press started a drag.
bool PointerDown(ToolEnv& env, int button, bool eraser, bool fromMouse);
void PointerMove(ToolEnv& env, bool fromMouse);
void PointerUp(ToolEnv& env, int button, bool fromMouse);
// Backspace, Enter or Escape while a drag is active.
void DragKey(ToolEnv& env, int key);
// The system took the mouse capture away.
void CancelDrag(ToolEnv& env);
// The pointer position and pressure for the running drag: mouse drags use the cursor and
// full pressure; pen drags the packet's sub-pixel position (or the cursor with OptFlag
// bit 16) and its pressure.
PointerReading ReadPointer(const ToolEnv& env, bool applyRuler, bool rounding);
// Puts the current tool's hint into the status bar.
void ShowToolHint(ToolEnv& env);
// The hint's text number for a tool and its sub-type (0: none).
int ToolHintText(ToolId tool, int subType);
// The window re-rendered its whole back buffer (a resize, a view change from outside)
// while a drag shows a rubber band: draw the bands again so that erasing them later
// inverts them away instead of leaving them behind.
void RestoreRubberBands(ToolEnv& env);
// One notch of the mouse wheel: zoom step (WheelFunc 0) or the next layer (WheelFunc 1).
void WheelStep(ToolEnv& env, bool up);

inline bool DragActive(const ToolState& t) { return t.drag.dragState != DragState::Idle; }
// The pen drives the running drag (a free line started with the pen).
inline bool TabletDrivesDrag(const ToolState& t) { return DragActive(t) && t.drag.dragSource == 0; }

}  // namespace nibora
