#include "app/layer_from_file.h"

#include <filesystem>

#include "doc/document_ops.h"
#include "format/image_reader.h"

namespace nibora {

namespace {

// The file name without its folder and without the text from its last ".".
std::u16string FileBaseName(const std::string& path) {
    std::u16string name;
    try {
        name = std::filesystem::path(path).filename().u16string();
    } catch (const std::exception&) {
        return {};  // not UTF-8: the layer keeps its default name
    }
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}

}  // namespace

bool NewLayerFromFile(Document& doc, const std::string& path, MessageSink& messages) {
    LoadedImage loaded;
    if (loadImage(path, loaded) != ReadResult::Ok) {
        messages.ShowMessage(41000);
        return false;
    }
    const DocResult r = NewLayerFromRgb(doc, loaded.image, loaded.hasAlpha, FileBaseName(path));
    if (r == DocResult::NoMemory) messages.ShowMessage(41005);
    return r == DocResult::Changed;
}

}  // namespace nibora
