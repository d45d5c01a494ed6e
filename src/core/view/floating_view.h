#pragma once
// What the preview window and the image view window share: a whole picture shown
// unrotated at a scale about its centre, shifted by an offset in window pixels, rendered
// into a back buffer that only grows in steps of 64 pixels.
#include <cstdint>
#include <optional>
#include <string>

#include "image/box.h"
#include "image/rgb_image.h"
#include "view/renderer.h"
#include "view/view_state.h"

namespace nibora {

inline constexpr int32_t kFloatingBufferStep = 64;

struct FloatingView {
    int32_t clientW = 0, clientH = 0;
    ViewPoint offset;  // window pixels; the picture's centre is drawn at client centre - offset
    double scale = 1.0;
    double invScale = 1.0;
    RgbImage buffer;  // at least the client size, in multiples of 64 (at least 64)

    void SetScale(double s);
    // A new client size; the buffer grows when the client outgrows it. False when it
    // could not be made (the window stays blank until a later resize succeeds).
    bool Resize(int32_t w, int32_t h);
    // Keeps the window centre over a picture of pictureW x pictureH.
    void ClampOffset(int32_t pictureW, int32_t pictureH);
    // The renderers' parameters for that picture: its centre at the reference point.
    RenderParams Params(int32_t pictureW, int32_t pictureH, uint32_t background) const;
    // Renders rect of the client area (the whole client when none) from picture, smooth
    // or nearest; an empty picture fills with the background.
    void Render(const RgbImage& picture, bool smooth, uint32_t background, std::optional<Rect> rect = std::nullopt);
    Rect ClientRect() const { return Rect{0, 0, clientW, clientH}; }
};

// n rounded up to a multiple of 64, at least 64.
int32_t FloatingBufferSide(int32_t n);

// "%d.%02d%%" of a scale given in hundredths of a percent.
std::string ScalePercentText(int32_t hundredths);

}  // namespace nibora
