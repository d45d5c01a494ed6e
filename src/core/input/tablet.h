#pragma once
// Pen tablet input. The UI turns each tablet event into a TabletPacket and hands it to
// OnPacket, which compares it with the previous packet and drives the same press, move
// and release entry points as the mouse (with the from-mouse switch clear). The pressure
// and the sub-pixel position of the current packet are what ReadPointer reads for drags
// the pen started.
#include <cstdint>

namespace nibora {

struct ToolEnv;

// Pointer kinds of TabletPacket::cursor.
inline constexpr uint32_t kTabletCursorPen = 1;
inline constexpr uint32_t kTabletCursorEraser = 2;  // the pen's eraser end

// Bits of TabletPacket::buttons.
inline constexpr uint32_t kTabletTip = 1;       // the tip (or eraser) touches the surface
inline constexpr uint32_t kTabletSide1 = 2;     // barrel side switch 1
inline constexpr uint32_t kTabletSide2 = 4;     // barrel side switch 2

// The mouse buttons (PointerButton) a driver makes of the side switches when the program
// leaves them to it (SideFunc 0): switch 1 the middle button, switch 2 the right one, as
// Qt reports them with the tablet events.
inline constexpr int kTabletSide1MouseButton = 2;
inline constexpr int kTabletSide2MouseButton = 1;

// Positions are canvas-window coordinates in 1/kTabletSubpixel pixels.
inline constexpr int32_t kTabletSubpixel = 256;

struct TabletPacket {
    uint32_t cursor = kTabletCursorPen;
    uint32_t buttons = 0;
    int32_t x = 0;  // window x * kTabletSubpixel
    int32_t y = 0;
    uint32_t pressure = 0;  // 0..maxPressure

    bool operator==(const TabletPacket&) const = default;
};

// A packet from a window-relative floating position (what Qt reports) and a pressure in
// 0..1 scaled to maxPressure.
TabletPacket MakeTabletPacket(bool eraserEnd, uint32_t buttons, double windowX, double windowY,
                              double pressure01, int32_t maxPressure);

struct TabletState {
    TabletPacket current;
    TabletPacket previous;
    bool havePrevious = false;  // no packet has arrived yet
    bool eraserInUse = false;   // the eraser end switched the brush (OptFlag bit 4)
    int32_t maxPressure = 1024;
    // The window system makes no mouse events of pen input (Qt, when the tablet events
    // are accepted): OnPacket then makes them itself for the drags the mouse drives, so
    // a pen can scroll, move layers, drag shapes and click further points, and for the
    // side switches left to the driver (the mouse buttons above).
    bool mouseEcho = false;

    // Pressure of the current packet in 0..1.
    float Pressure() const;
    double WindowX() const { return static_cast<double>(current.x) / kTabletSubpixel; }
    double WindowY() const { return static_cast<double>(current.y) / kTabletSubpixel; }
};

// One packet from the tablet. The first packet is compared with itself, so buttons that
// were already down give no press.
void OnPacket(ToolEnv& env, const TabletPacket& packet);

}  // namespace nibora
