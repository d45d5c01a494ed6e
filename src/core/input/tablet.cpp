#include "input/tablet.h"

#include <algorithm>
#include <cmath>

#include "session/settings.h"
#include "draw/brush_list.h"
#include "input/pointer_host.h"
#include "input/tool_state.h"

namespace nibora {
namespace {

static_assert(kTabletSide1MouseButton == kButtonMiddle && kTabletSide2MouseButton == kButtonRight);

int32_t ToSubpixel(double v) {
    const double s = std::floor(v * kTabletSubpixel + 0.5);
    return static_cast<int32_t>(std::clamp(s, -2147483648.0, 2147483647.0));
}

// A side switch going down or up. Its function 0 leaves it to the driver, which makes
// it a mouse button: without mouseEcho the window system delivers that button itself,
// with it the button is made here.
void SideSwitch(ToolEnv& env, uint32_t bit, uint8_t function, int sideButton, int driverButton,
                uint32_t pressed, uint32_t released) {
    int button = sideButton;
    if (function == 0) {
        if (!env.tool.tablet.mouseEcho) return;
        button = driverButton;
    }
    if (pressed & bit) PointerDown(env, button, false, true);
    if (released & bit) PointerUp(env, button, true);
}

}  // namespace

TabletPacket MakeTabletPacket(bool eraserEnd, uint32_t buttons, double windowX, double windowY,
                              double pressure01, int32_t maxPressure) {
    TabletPacket p;
    p.cursor = eraserEnd ? kTabletCursorEraser : kTabletCursorPen;
    p.buttons = buttons;
    p.x = ToSubpixel(windowX);
    p.y = ToSubpixel(windowY);
    const double clamped = std::isfinite(pressure01) ? std::clamp(pressure01, 0.0, 1.0) : 0.0;
    p.pressure = static_cast<uint32_t>(std::floor(clamped * std::max(maxPressure, 0) + 0.5));
    return p;
}

float TabletState::Pressure() const {
    if (maxPressure <= 0) return current.pressure > 0 ? 1.0f : 0.0f;
    // A driver that reports above its own maximum still gives at most full pressure.
    return std::min(1.0f, static_cast<float>(current.pressure) / static_cast<float>(maxPressure));
}

void OnPacket(ToolEnv& env, const TabletPacket& packet) {
    TabletState& tb = env.tool.tablet;
    tb.current = packet;
    if (!tb.havePrevious) {
        tb.previous = packet;
        tb.havePrevious = true;
    }
    const uint32_t before = tb.previous.buttons;
    const bool moved = packet.x != tb.previous.x || packet.y != tb.previous.y;
    tb.previous = packet;

    const DragRecord& d = env.tool.drag;
    const bool mouseDrivenBefore = DragActive(env.tool) && d.dragSource == 1;
    const EnvSettings& es = env.env;
    const bool eraser = packet.cursor == kTabletCursorEraser;
    if (eraser != tb.eraserInUse && (es.optFlag & kOptPenTailSwitchesBrush)) {
        tb.eraserInUse = eraser;
        if (env.brushes.ToggleRegistered(eraser ? 1 : 0)) env.host.BrushChanged();
    }

    const uint32_t pressed = packet.buttons & ~before;
    const uint32_t released = before & ~packet.buttons;
    SideSwitch(env, kTabletSide1, es.sideFunc1, kButtonSide1, kTabletSide1MouseButton, pressed, released);
    SideSwitch(env, kTabletSide2, es.sideFunc2, kButtonSide2, kTabletSide2MouseButton, pressed, released);
    if (pressed & kTabletTip) PointerDown(env, kButtonLeft, eraser, false);
    if (released & kTabletTip) {
        env.tool.drag.penUpTime = env.host.TickMs();
        env.tool.penUpSeen = true;
        PointerUp(env, kButtonLeft, false);
    }
    if (moved) PointerMove(env, false);

    if (tb.mouseEcho) {
        // What the mouse would report of this packet: a press during a drag it drives
        // (a further click), its moves and its release.
        if ((pressed & kTabletTip) && mouseDrivenBefore) PointerDown(env, kButtonLeft, false, true);
        if (pressed & kTabletTip) env.tool.penPressEcho = false;
        if (DragActive(env.tool) && d.dragSource == 1) {
            if (moved) PointerMove(env, true);
            if (released & kTabletTip) PointerUp(env, kButtonLeft, true);
        }
    }
}

}  // namespace nibora
