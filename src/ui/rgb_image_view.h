#pragma once
// Our 32-bit images shown through Qt without copies: as a QImage, and painted from a back buffer.
#include <QImage>
#include <cstdint>

class QPaintEvent;
class QWidget;

namespace nibora {
class RgbImage;
}

namespace nibora::ui {

// The image's pixels seen as a QImage, without a copy; valid while the image is unchanged.
QImage ImageOver(const RgbImage& image);

// Copies the event's region of buffer to widget; without a buffer the region is filled with
// background (0xRRGGBB).
void PaintBackBuffer(QWidget& widget, const QPaintEvent& event, const RgbImage& buffer, uint32_t background);

}  // namespace nibora::ui
