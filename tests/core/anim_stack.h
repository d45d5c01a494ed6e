#pragma once
// Layer stacks for the animation tests, written bottom first as one letter per layer:
// N normal frame, S sub frame, C common frame, H hidden.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"

namespace nibora {

inline uint8_t FrameKindOf(char c) {
    switch (c) {
        case 'S': return kFrameSub;
        case 'C': return kFrameCommon;
        case 'H': return kFrameHidden;
        default: return kFrameNormal;
    }
}

// Makes doc a w x h canvas holding the stack; the current layer is the one at position
// `current` from the bottom (the top when negative). Returns the layers bottom first.
inline std::vector<Layer*> BuildStack(Document& doc, std::string_view kinds, int w = 8, int h = 8,
                                      int current = -1) {
    doc.layers.ClearList();
    doc.width = w;
    doc.height = h;
    std::vector<Layer*> layers;
    for (const char c : kinds) {
        Layer* l = doc.layers.CreateLayer(w, h);
        EXPECT_NE(l, nullptr);
        l->frameKind = FrameKindOf(c);
        layers.push_back(l);
    }
    if (!layers.empty()) {
        const int at = current < 0 ? static_cast<int>(layers.size()) - 1 : current;
        doc.currentLayer = layers[static_cast<size_t>(at)];
        doc.currentIndex = doc.layers.IndexOf(doc.currentLayer);
    }
    return layers;
}

// Position from the bottom of a layer of doc.
inline int PositionOf(const Document& doc, const Layer* layer) {
    int p = 0;
    for (const Layer* l = doc.layers.Bottom(); l; l = l->above, ++p) {
        if (l == layer) return p;
    }
    return -1;
}

}  // namespace nibora
