/*
 * Shows RgbImage pixels through Qt by wrapping their memory, so the buffer must outlive each
 * QImage made from it.
 */
#include "rgb_image_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "image/rgb_image.h"

namespace nibora::ui {

QImage ImageOver(const RgbImage& image) {
    return QImage(reinterpret_cast<const uchar*>(image.Bits()), image.Width(), image.Height(), image.StrideBytes(),
                  QImage::Format_RGB32);
}

void PaintBackBuffer(QWidget& widget, const QPaintEvent& event, const RgbImage& buffer, uint32_t background) {
    QPainter painter(&widget);
    if (buffer.Empty()) {
        painter.fillRect(event.rect(), QColor::fromRgb(background));
        return;
    }
    const QImage image = ImageOver(buffer);
    // One rectangle is both target and source, so buffer pixel (x, y) lands on widget pixel (x,
    // y).
    for (const QRect& r : event.region()) painter.drawImage(r.topLeft(), image, r);
}

}  // namespace nibora::ui
