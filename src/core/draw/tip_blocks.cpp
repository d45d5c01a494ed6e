#include "draw/tip_blocks.h"

#include <algorithm>

#include "image/grey_image.h"

namespace nibora {

void BuildTipBlocks(const GreyImage& tip, TipBlocks& blocks) {
    const int h = tip.Width();
    const int b = kTipBlocksFrame, p = h + 2 * b;
    blocks = TipBlocks{};
    blocks.side = h;
    blocks.stride = p;
    std::vector<uint8_t> v(static_cast<size_t>(p) * p, 0), q(static_cast<size_t>(p) * p, 1);
    for (int y = 0; y < h; ++y) std::copy(tip.Row(y), tip.Row(y) + h, v.data() + static_cast<size_t>(y + b) * p + b);
    // From the bottom-right: a square grows by one over the three squares right, below and
    // diagonally below when the four corner texels agree.
    for (int y = p - 2; y >= 0; --y) {
        const uint8_t* vr = v.data() + static_cast<size_t>(y) * p;
        uint8_t* qr = q.data() + static_cast<size_t>(y) * p;
        for (int x = p - 2; x >= 0; --x) {
            const uint8_t a = vr[x];
            if (vr[x + 1] == a && vr[x + p] == a && vr[x + p + 1] == a) {
                const int m = std::min({qr[x + 1], qr[x + p], qr[x + p + 1]});
                qr[x] = static_cast<uint8_t>(std::min(m + 1, 255));
            }
        }
    }
    blocks.map.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) blocks.map[i] = static_cast<uint16_t>(v[i] | (q[i] << 8));
}

}  // namespace nibora
