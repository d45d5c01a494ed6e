#pragma once
// Pictures to and from the system clipboard.
#include "app/command_host.h"

namespace nibora {
class RgbImage;
}

namespace nibora::ui {

// Puts image on the clipboard: depth 24 leaves the fourth bytes out, 32 keeps them as
// alpha (not premultiplied).
void PutClipboard(const RgbImage& image, int depth);
// The clipboard's picture as 32-bit pixels with its alpha as the fourth byte, and its depth:
// 32 when it has alpha, else 24. A picture wider or taller than maxSide is refused before
// it is converted or copied.
ClipboardTake TakeClipboard(RgbImage& image, int& depth, int maxSide);

}  // namespace nibora::ui
