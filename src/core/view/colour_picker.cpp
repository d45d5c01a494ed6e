/*
 * Paints a saturation and brightness square beside a hue bar and turns presses and drags into
 * colours, read back from the painted pixel under the cursor. Markers are drawn by inversion, so
 * each must be inverted again at its old place before it moves, unless its area is repainted.
 */
#include "view/colour_picker.h"

#include <algorithm>

#include "image/colour_hsv.h"

namespace nibora {

bool ColourPicker::SetUp(int h, uint32_t buttonFace, uint32_t colour) {
    // A side of 1 would make the gradient scales divide by zero.
    if (h < 2 || !image_.Create(h + kExtraWidth, h)) return false;
    buttonFace_ = buttonFace;
    drag_ = Drag::None;
    SetFromColour(colour);
    return true;
}

void ColourPicker::SetFromColour(uint32_t colour) {
    if (image_.Empty()) return;
    const int last = Side() - 1;
    const Hsv hsv = RgbToHsv(colour);
    hue_ = hsv.h;
    // With last = 255, hue 120 lands on row 85, which would convert back to 119; hue_ therefore
    // keeps the exact value.
    hueRow_ = last * hsv.h / 359;
    cursorX_ = last * hsv.s / 255;
    cursorY_ = (255 - hsv.v) * last / 255;
    RenderAll();
}

void ColourPicker::RenderAll() {
    const int h = Side();
    image_.Fill(buttonFace_);
    for (int i = 0; i < h; ++i) {
        image_.Line(h + kBarGap, i, image_.Width() - 1, i, HsvToRgb(i * 359 / (h - 1), 255, 255));
    }
    InvertHueMarker(hueRow_);
    RenderSquare();
    InvertCursor();
}

void ColourPicker::RenderSquare() {
    const int h = Side();
    for (int i = 0; i < h; ++i) {
        uint32_t* row = image_.Row(i);
        for (int j = 0; j < h; ++j) row[j] = HsvToRgb(hue_, j * 255 / (h - 1), 255 - i * 255 / (h - 1));
    }
}

void ColourPicker::InvertHueMarker(int m) {
    const int x = Side() + kBarGap;
    image_.Line(x, m, x + 4, m - 4, kInvertPixel);
    image_.Line(x + 1, m + 1, x + 4, m + 4, kInvertPixel);
    image_.Line(x + 5, m - 5, x + 5, m + 5, kInvertPixel);
}

void ColourPicker::InvertCursor() { image_.FrameClipped(cursorX_ - 3, cursorY_ - 3, 7, 7, kInvertPixel); }

std::optional<uint32_t> ColourPicker::Press(int x, int y) {
    if (image_.Empty() || drag_ != Drag::None) return std::nullopt;
    const int h = Side();
    if (x < h) {
        drag_ = Drag::Square;
        return MoveCursor(x, y);
    }
    if (x < h + kBarGap) return std::nullopt;
    drag_ = Drag::Hue;
    return PickHue(y);
}

// The part pressed first decides, not the point, so a drag that leaves the square keeps moving its
// cursor along the edge.
std::optional<uint32_t> ColourPicker::Move(int x, int y) {
    switch (drag_) {
        case Drag::Hue: return PickHue(y);
        case Drag::Square: return MoveCursor(x, y);
        default: return std::nullopt;
    }
}

uint32_t ColourPicker::MoveCursor(int x, int y) {
    // Erased first, since Report reads a pixel the old frame may cover; Report also clamps the
    // position before the frame is drawn again.
    InvertCursor();
    cursorX_ = x;
    cursorY_ = y;
    const uint32_t colour = Report();
    InvertCursor();
    return colour;
}

uint32_t ColourPicker::PickHue(int y) {
    const int last = Side() - 1;
    const int row = std::clamp(y, 0, last);
    hue_ = row * 359 / last;
    InvertHueMarker(hueRow_);
    InvertHueMarker(row);
    hueRow_ = row;
    // The repaint wipes the old cursor, so a single inversion shows it again.
    RenderSquare();
    InvertCursor();
    return Report();
}

uint32_t ColourPicker::Report() {
    const int last = Side() - 1;
    cursorX_ = std::clamp(cursorX_, 0, last);
    cursorY_ = std::clamp(cursorY_, 0, last);
    return image_.GetPixel(cursorX_, cursorY_) & 0xFFFFFFu;
}

}  // namespace nibora
