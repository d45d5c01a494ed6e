#pragma once
// Readers that must leave the document untouched when a file fails build the new one
// aside and hand it over only once it is complete.
#include "doc/document.h"
#include "doc/document_ops.h"

namespace nibora {

// Gives target the size, DPI and layers of built (whose size NewCanvas accepted) and
// makes the layer at index current (0, the top layer, when out of range). built is left
// empty.
inline void AdoptDocument(Document& target, Document& built, int currentIndex) {
    NewCanvas(target, built.width, built.height, built.dpi, false);
    target.layers.Swap(built.layers);
    SetCurrent(target, currentIndex, false);
}

}  // namespace nibora
