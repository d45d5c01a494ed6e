#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstring>

#include "image/rgb_image.h"

namespace nibora::ui {

void PutClipboard(const RgbImage& image, int depth) {
    if (image.Empty()) return;
    const QImage view(reinterpret_cast<const uchar*>(image.Bits()), image.Width(), image.Height(),
                      image.StrideBytes(), depth == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QGuiApplication::clipboard()->setImage(view.copy());
}

bool TakeClipboard(RgbImage& image, int& depth) {
    const QImage picture = QGuiApplication::clipboard()->image();
    if (picture.isNull()) return false;
    depth = picture.hasAlphaChannel() ? 32 : 24;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull() || !image.Create(argb.width(), argb.height())) return false;
    for (int y = 0; y < argb.height(); ++y) {
        std::memcpy(image.Row(y), argb.constScanLine(y), static_cast<size_t>(argb.width()) * 4);
    }
    return true;
}

}  // namespace nibora::ui
