#pragma once
// An image file read into a new layer above the current one, named after the file (its
// name without folder and extension). The layer menu's "new layer from an image" and the
// files dropped on the layer window share it.
#include <string>

#include "doc/document.h"
#include "util/message_sink.h"

namespace nibora {

// True when the layer was added (it is then current). A file that cannot be read shows
// 41000, a layer that cannot be made (memory, the layer limit) 41005.
bool NewLayerFromFile(Document& doc, const std::string& path, MessageSink& messages);

}  // namespace nibora
