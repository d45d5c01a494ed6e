/*
 * Copies pictures between an RgbImage and the system clipboard, both ways through a QImage with 32
 * bits per pixel.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstring>

#include "image/rgb_image.h"

namespace nibora::ui {

void PutClipboard(const RgbImage& image, int depth) {
    if (image.Empty()) return;
    // This QImage only borrows the pixels of image, so the clipboard is given a deep copy that
    // stays valid after image changes or goes away.
    const QImage view(reinterpret_cast<const uchar*>(image.Bits()), image.Width(), image.Height(),
                      image.StrideBytes(), depth == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QGuiApplication::clipboard()->setImage(view.copy());
}

ClipboardTake TakeClipboard(RgbImage& image, int& depth, int maxSide) {
    const QImage picture = QGuiApplication::clipboard()->image();
    if (picture.isNull()) return ClipboardTake::None;
    if (picture.width() > maxSide || picture.height() > maxSide) return ClipboardTake::TooLarge;
    depth = picture.hasAlphaChannel() ? 32 : 24;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull() || !image.Create(argb.width(), argb.height())) return ClipboardTake::NoMemory;
    for (int y = 0; y < argb.height(); ++y) {
        // Rows are copied one at a time, four bytes per pixel, because the two images may pad
        // their rows differently.
        std::memcpy(image.Row(y), argb.constScanLine(y), static_cast<size_t>(argb.width()) * 4);
    }
    return ClipboardTake::Taken;
}

}  // namespace nibora::ui
