#pragma once
// The colour chooser's saturation-value square with its hue bar, drawn into an RgbImage.
// With h the image height the image is h + 26 wide: the square covers x 0..h - 1
// (saturation grows to the right, value falls downwards), the hue bar x h + 10..h + 25
// (hue grows downwards). The hue marker and the square cursor are inverting marks, so
// drawing one twice removes it. A pick reports the rendered pixel under the cursor.
#include <cstdint>
#include <optional>

#include "image/rgb_image.h"

namespace nibora {

class ColourPicker {
public:
    static constexpr int kBarGap = 10;    // button face between square and bar
    static constexpr int kExtraWidth = 26;

    enum class Drag { None = 0, Hue = 1, Square = 2 };

    // Makes the image for client height h (at least 2) and sets it from colour; false
    // when the image cannot be made.
    bool SetUp(int h, uint32_t buttonFace, uint32_t colour);
    // Moves hue, hue marker and cursor to the colour and renders everything again.
    void SetFromColour(uint32_t colour);

    // Left press, move while dragging and release, in image coordinates. A press or move
    // that picks returns the picked colour.
    std::optional<uint32_t> Press(int x, int y);
    std::optional<uint32_t> Move(int x, int y);
    void Release() { drag_ = Drag::None; }

    const RgbImage& Image() const { return image_; }
    int Hue() const { return hue_; }
    int HueRow() const { return hueRow_; }
    int CursorX() const { return cursorX_; }
    int CursorY() const { return cursorY_; }
    Drag Dragging() const { return drag_; }

private:
    int Side() const { return image_.Height(); }
    void RenderAll();
    void RenderSquare();
    void InvertHueMarker(int row);
    void InvertCursor();
    uint32_t MoveCursor(int x, int y);
    uint32_t PickHue(int y);
    uint32_t Report();

    RgbImage image_;
    uint32_t buttonFace_ = 0;
    int hue_ = 0;
    int hueRow_ = 0;
    int cursorX_ = 0;
    int cursorY_ = 0;
    Drag drag_ = Drag::None;
};

}  // namespace nibora
