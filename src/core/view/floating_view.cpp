/*
 * Places a picture about the client centre and draws it into a back buffer. Resize stores the
 * client size and must have succeeded before Render draws anything. SetScale and the offset feed
 * Params, which turns them into the renderers' reference and origin points. ClampOffset uses the
 * same centres as Params and depends on scale and client size, so it belongs after changes to
 * either.
 */
#include "view/floating_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace nibora {

int32_t FloatingBufferSide(int32_t n) {
    if (n <= kFloatingBufferStep) return kFloatingBufferStep;
    // Adding 63 before the division rounds up: 65 gives 128 / 64 * 64 = 128.
    return (n + kFloatingBufferStep - 1) / kFloatingBufferStep * kFloatingBufferStep;
}

std::string ScalePercentText(int32_t hundredths) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d%%", hundredths / 100, hundredths % 100);
    return text;
}

void FloatingView::SetScale(double s) {
    scale = s;
    invScale = 1.0 / s;
}

bool FloatingView::Resize(int32_t w, int32_t h) {
    clientW = std::max(w, 0);
    clientH = std::max(h, 0);
    const int32_t bw = FloatingBufferSide(clientW), bh = FloatingBufferSide(clientH);
    if (!buffer.Empty() && buffer.Width() >= bw && buffer.Height() >= bh) return true;
    RgbImage grown;
    // Each side keeps the larger of old and needed, so a 256 x 64 buffer that must hold 128 x 128
    // becomes 256 x 128.
    if (!grown.Create(std::max(bw, buffer.Empty() ? 0 : buffer.Width()),
                      std::max(bh, buffer.Empty() ? 0 : buffer.Height()))) {
        buffer.Free();
        return false;
    }
    buffer = std::move(grown);
    return true;
}

void FloatingView::ClampOffset(int32_t pictureW, int32_t pictureH) {
    const auto clampAxis = [this](int32_t& off, int32_t client, int32_t size) {
        const int32_t c = client / 2;
        const int32_t half = size / 2;
        // The first test catches a left or top edge beyond the centre, the second the opposite
        // edge. A 101 pixel picture at scale 1 allows offsets -50 to 50, so -60 becomes -50.
        if (TruncToInt32(c - half * scale - off) > c) {
            off = TruncToInt32(-half * scale);
        } else if (TruncToInt32(c + (size - half - 1) * scale - off) < c) {
            off = TruncToInt32((size - half - 1) * scale);
        }
    };
    clampAxis(offset.x, clientW, pictureW);
    clampAxis(offset.y, clientH, pictureH);
}

RenderParams FloatingView::Params(int32_t pictureW, int32_t pictureH, uint32_t background) const {
    RenderParams p;
    // The offset is subtracted, so a growing offset moves the picture left and up.
    p.refX = clientW / 2 - offset.x;
    p.refY = clientH / 2 - offset.y;
    p.originX = pictureW / 2;
    p.originY = pictureH / 2;
    p.trig.scale = scale;
    p.trig.invScale = invScale;
    p.mirrored = false;
    p.bkColour = background;
    return p;
}

void FloatingView::Render(const RgbImage& picture, bool smooth, uint32_t background, std::optional<Rect> rect) {
    if (buffer.Empty()) return;
    const Rect r = rect ? *rect : ClientRect();
    if (picture.Empty()) {
        buffer.FillRect(r.x, r.y, r.w, r.h, (background & 0xFFFFFFu) | kOpaque);
        return;
    }
    const RenderParams p = Params(picture.Width(), picture.Height(), background);
    if (smooth) RenderSmooth(buffer, picture, p, r);
    else RenderNearest(buffer, picture, p, r);
}

}  // namespace nibora
