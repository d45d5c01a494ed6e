#pragma once
// A document, a view and a fake canvas window for the pointer and tablet tests.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "session/canvas_state.h"
#include "doc/document_ops.h"
#include "session/edit_observer.h"
#include "util/message_sink.h"
#include "session/settings.h"
#include "draw/brush_list.h"
#include "input/key_table.h"
#include "input/pointer_host.h"
#include "input/tablet.h"
#include "input/tool_state.h"
#include "view/view_commands.h"
#include "view/view_state.h"

namespace nibora {

// The canvas window: pointer host, edit observer and message sink at once.
class FakePointerHost : public PointerHost, public EditObserver, public MessageSink {
public:
    ViewPoint cursor{100, 100};
    std::set<int> held;
    uint32_t tick = 1000000;
    int captures = 0, releases = 0;
    int undos = 0;
    int viewChanges = 0;
    int brushChanges = 0;
    std::vector<Box> changed;
    int hint = -1;
    std::string status;
    std::vector<int> messages;

    ViewPoint CursorPos() const override { return cursor; }
    bool KeyHeld(int code) const override { return held.count(code) != 0; }
    uint32_t TickMs() const override { return tick; }
    void CaptureMouse() override { ++captures; }
    void ReleaseMouse() override { ++releases; }
    void CanvasChanged(const Box& box, bool) override { changed.push_back(box); }
    void RepaintWindow(const Rect&) override {}
    void ViewChanged() override { ++viewChanges; }
    void ShowHint(int textId) override { hint = textId; }
    void ShowStatusText(const std::string& text) override { status = text; }
    void Undo() override { ++undos; }
    void BrushChanged() override { ++brushChanges; }
    void ShowMessage(int textId) override { messages.push_back(textId); }
};

// A 200 x 200 canvas with one layer shown 1:1 in a 200 x 200 window.
struct PointerFixture {
    PointerFixture() {
        NewCanvas(canvas, 200, 200, 96, true);
        view.Init();
        ResizeView(view, canvas.canvasImage, 200, 200, false);
        view.ResetViewOrigin(200, 200);
        canvas.editObserver = &host;
        canvas.messages = &host;
    }

    bool Press(int button, ViewPoint at) {
        host.cursor = at;
        return PointerDown(env, button, false, true);
    }
    void MoveTo(ViewPoint at) {
        host.cursor = at;
        PointerMove(env, true);
    }
    void Release(int button, ViewPoint at) {
        host.cursor = at;
        PointerUp(env, button, true);
    }
    // A whole mouse drag through the points with one button.
    void Drag(int button, std::initializer_list<ViewPoint> points) {
        auto it = points.begin();
        Press(button, *it);
        for (++it; it != points.end(); ++it) MoveTo(*it);
        Release(button, *(points.end() - 1));
    }
    DragState State() const { return tool.drag.dragState; }

    // One tablet packet at a window position; the system cursor follows the pen.
    void Pen(uint32_t buttons, double x, double y, double pressure, bool eraser = false) {
        host.cursor = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
        OnPacket(env, MakeTabletPacket(eraser, buttons, x, y, pressure, tool.tablet.maxPressure));
    }
    // A pen stroke: hover at the first point, touch down, move through the points, lift.
    void PenStroke(std::initializer_list<ViewPointF> points, double pressure, bool eraser = false) {
        const ViewPointF first = *points.begin(), last = *(points.end() - 1);
        Pen(0, first.x, first.y, 0, eraser);
        for (const ViewPointF& p : points) Pen(kTabletTip, p.x, p.y, pressure, eraser);
        Pen(0, last.x, last.y, 0, eraser);
    }
    // Appends a brush (size in tenths of a pixel, minimum size in per mille) and selects it.
    void AddBrush(int sizeTenths, int minSize = 0) {
        brushes.AddBrush();
        BrushRecord r = brushes.Working().record;
        r.size = static_cast<uint16_t>(sizeTenths);
        r.minSize = static_cast<uint16_t>(minSize);
        r.smoothing = 0;
        brushes.EditWorking(r);
    }
    // Inked pixels of the current layer in column x between rows y0 and y1.
    int ColumnInk(int x, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y) n += canvas.doc.currentLayer->image.GetPixel(x, y) != 0;
        return n;
    }

    CanvasState canvas;
    ViewState view;
    Settings settings;
    BrushList brushes;
    KeyTable keys;
    ToolState tool;
    FakePointerHost host;
    ToolEnv env{canvas, view, settings.env, brushes, keys, tool, host, nullptr};
};

}  // namespace nibora
