/*
 * Replaces the session's texture with a picture converted to 8-bit grey. The old texture is freed
 * first, so an empty name or a failure leaves none behind, not the previous one.
 */
#include "app/option_texture.h"

#include "format/image_reader.h"

namespace nibora {

bool LoadOptionTexture(CanvasState& s, const AppPaths& paths, const std::string& name) {
    s.textureImage.Free();
    if (name.empty()) return true;
    const std::filesystem::path folder = FindDataPath(paths, "texture");
    if (folder.empty()) return false;
    LoadedImage loaded;
    if (loadImage(folder / name, loaded) != ReadResult::Ok || loaded.image.Empty()) return false;
    GreyImage grey;
    if (!loaded.image.ToGreyImage(grey, loaded.hasAlpha)) return false;
    s.textureImage = std::move(grey);
    return true;
}

}  // namespace nibora
