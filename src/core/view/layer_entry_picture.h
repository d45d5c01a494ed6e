#pragma once
// The picture of one entry of the layer list, drawn into the list's image at row y:
// outline and background by current and highlight, the thumbnail with its black frame,
// the frame-kind bar, the visibility, mask, fill-reference, group and check icons, the
// opacity bar and the colour swatch. The two texts (name and percent) are the window's:
// it draws them over the picture in the rectangles and colours given here.
#include <cstdint>

#include "image/layer.h"
#include "image/rgb_image.h"

namespace nibora {

struct TextBox {
    int x1, y1, x2, y2;  // right and bottom exclusive
    uint32_t colour;     // 0xRRGGBB
};

// withThumbnail: the thumbnail and its frame; withInfo: everything right of it. Either
// redraws the colour swatch; the outline and the background beside the thumbnail are
// always drawn.
void DrawLayerEntry(RgbImage& list, int y, const Layer& layer, bool current, bool withThumbnail, bool withInfo);

// Where the name goes (one line, left and top aligned, over the frame-kind bar).
TextBox LayerNameBox(int y, bool current);
// Where the opacity percent goes (right and bottom aligned).
TextBox LayerPercentBox(int y);
// The percent text of an opacity 0..128.
int LayerPercent(int opacity);

// Background and outline colours of an entry.
uint32_t EntryBackground(const Layer& layer, bool current);
uint32_t EntryOutline(const Layer& layer, bool current);

}  // namespace nibora
