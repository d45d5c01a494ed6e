/*
 * Builds the shared test document on the first call and hands out the same const object
 * afterwards. One coverage plane is cut into 64 x 64 tiles and copied into each layer, which is
 * then shifted and coloured by its index. Once the layers exist, the first is made current and the
 * canvas recomposed, and a failed creation aborts.
 */
#include "bench_document.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench_inputs.h"
#include "doc/document_ops.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "session/canvas_redraw.h"

namespace nibora::bench {

namespace {

std::unique_ptr<CanvasState> MakeDocument() {
    constexpr int kSide = kDocumentSide;
    auto s = std::make_unique<CanvasState>();
    if (!NewCanvas(*s, kSide, kSide, 350, false)) std::abort();
    const auto& plane = Plane4096();
    for (int i = 0; i < kDocumentLayers; ++i) {
        Layer* l = s->doc.layers.CreateLayer(kSide, kSide);
        if (!l) std::abort();
        for (int ty = 0; ty < kSide / 64; ++ty) {
            for (int tx = 0; tx < kSide / 64; ++tx) {
                bool any = false;
                for (int r = 0; r < 64 && !any; ++r) {
                    const uint8_t* src = plane.data() + static_cast<size_t>(ty * 64 + r) * kSide + tx * 64;
                    for (int c = 0; c < 64; ++c) any |= src[c] != 0;
                }
                // Blank tiles are never allocated, so a layer holds fewer than the 64 x 64 = 4096
                // tiles tested.
                if (!any) continue;
                uint8_t* tile = l->image.AllocTile(tx, ty);
                for (int r = 0; r < 64; ++r) {
                    std::memcpy(tile + r * 64, plane.data() + static_cast<size_t>(ty * 64 + r) * kSide + tx * 64, 64);
                }
            }
        }
        // Layer 0 goes to (-350, -250), layer 1 to (39, -17), layer 2 to (-272, 216).
        l->image.MoveOrigin((i * 389) % 700 - 350, (i * 233) % 500 - 250, true);
        l->colour = static_cast<uint32_t>(i) * 0x102030u;
    }
    SetCurrent(s->doc, 0, false);
    RecomposeAll(*s);
    return s;
}

}  // namespace

const CanvasState& TenLayerDocument() {
    static const std::unique_ptr<CanvasState> doc = MakeDocument();
    return *doc;
}

}  // namespace nibora::bench
