#pragma once
// The preview window's arithmetic: the whole composed canvas at a fixed scale (PrevScale,
// hundredths of a percent) or fitted to the window (PrevFlag bit 0), the window rectangle
// over an edited canvas rectangle, the scale menu, and what a press in it does: jump the
// main view to the canvas point under the pointer or scroll the preview.
#include <cstdint>
#include <optional>
#include <string>

#include "view/floating_view.h"

namespace nibora {

inline constexpr uint16_t kPreviewFit = 0x1;          // PrevFlag: fit the canvas to the window
inline constexpr uint16_t kPreviewSwapButtons = 0x2;  // PrevFlag: swap the left and right actions

// The preview's menu (199).
inline constexpr int kPreviewMenuFit = 10000;
inline constexpr int kPreviewMenuSwap = 10001;
inline constexpr int kPreviewMenuScaleFirst = 11000;  // 11000 + k: 10 %, ..., 100 %, 200 %, 300 %, 400 %
inline constexpr int kPreviewMenuScaleCount = 13;

enum class PreviewDrag : uint8_t { None, Jump, Scroll };
// What a menu command asks of the window: nothing (not a preview command), a new caption
// and picture, or nothing to show (the swap bit).
enum class PreviewCommand : uint8_t { Unknown, Render, Kept };

class PreviewView {
public:
    FloatingView view;

    // prevScale and prevFlag are the settings; the view keeps them up to date.
    PreviewView(int32_t& prevScale, uint16_t& prevFlag) : prevScale_(prevScale), prevFlag_(prevFlag) {}

    // The scale from PrevScale.
    void Create();
    bool Fit() const { return (prevFlag_ & kPreviewFit) != 0; }
    // "prev [12.34%] " (not translated).
    std::string Caption() const;
    // Fitting: the scale that shows the whole canvas, offset 0, PrevScale following.
    void FitCanvas(int32_t canvasW, int32_t canvasH);
    // A new client size: buffer, refit when fitting, clamp. False when the buffer failed.
    bool Resize(int32_t clientW, int32_t clientH, int32_t canvasW, int32_t canvasH);
    // After a new, opened, resized or scaled document: refit when fitting, offset 0.
    void Reset(int32_t canvasW, int32_t canvasH);
    // Renders rect of the client (the whole client when none) from the composed canvas.
    void Render(const RgbImage& canvas, uint32_t background, std::optional<Rect> rect = std::nullopt);
    // The client rectangle over canvas rect (x, y, w, h), clamped; none when it is outside.
    std::optional<Rect> WindowRectOf(int32_t canvasW, int32_t canvasH, int32_t x, int32_t y, int32_t w,
                                     int32_t h) const;
    // A menu command: 10000 toggles fitting, 10001 swaps the buttons, 11000 + k sets a
    // fixed scale (fitting off).
    PreviewCommand Command(int id, int32_t canvasW, int32_t canvasH);
    bool Checked(int id) const;

    // A press: the drag it starts (left: Ctrl jumps, Shift scrolls, else as the swap bit
    // says; right: the other action).
    PreviewDrag PressMode(bool left, bool ctrl, bool shift) const;
    // The canvas point under client point (px, py).
    ViewPoint CanvasPointAt(int32_t px, int32_t py, int32_t canvasW, int32_t canvasH) const;
    // A scroll move from prev to cur (nothing while fitting): true when the offset moved.
    bool ScrollMove(ViewPoint prev, ViewPoint cur, int32_t canvasW, int32_t canvasH);

private:
    int32_t& prevScale_;
    uint16_t& prevFlag_;
};

// PrevScale of scale menu entry k (0..12): 1000, 2000, ..., 10000, 20000, 30000, 40000.
int32_t PreviewMenuScale(int k);

}  // namespace nibora
