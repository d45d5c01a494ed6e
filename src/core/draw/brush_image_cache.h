#pragma once
// Loaded brush tips and textures, shared by the brush list entries that name them and
// counted by reference. Files are looked up in the "brush" (tips) and "texture" folders;
// decoding goes through a loader the program provides (the image readers), and a decoded
// image can also be handed in directly.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "image/grey_image.h"

namespace nibora {

class RgbImage;

enum class BrushImageKind : int { Tip = 0, Texture = 1 };

class BrushImageCache {
public:
    // Decodes the picture at path; hasAlpha tells whether it carries an alpha channel.
    using Loader = std::function<bool(const std::string& path, RgbImage& out, bool& hasAlpha)>;

    BrushImageCache() = default;

    void SetFolders(std::string brushDir, std::string textureDir) {
        brushDir_ = std::move(brushDir);
        textureDir_ = std::move(textureDir);
    }
    void SetLoader(Loader loader) { loader_ = std::move(loader); }

    // The cached image of that kind and name (case-insensitive) with its count raised, or
    // the file loaded and converted; null for an empty name, a name starting with "?", a
    // file that cannot be read, or a tip that is not square.
    const GreyImage* AcquireBrushImage(BrushImageKind kind, std::string_view name);
    // Adds an already decoded image under that name with count 1 (or raises the count of
    // the cached one) and returns it; null for a tip that is not square.
    const GreyImage* AcquireDecoded(BrushImageKind kind, std::string_view name, GreyImage image);
    // Another reference to an image of this cache (null is ignored).
    void AddReference(const GreyImage* image);
    // Lowers the count; the image is freed at zero. Null is ignored.
    void ReleaseBrushImage(const GreyImage* image);

    // The default round tip, 400 x 400 (made on first use).
    const GreyImage& DefaultTip() {
        if (defaultTip_.Empty()) defaultTip_ = GreyImage::Disc(400);
        return defaultTip_;
    }
    int Count() const { return static_cast<int>(entries_.size()); }
    int References(const GreyImage* image) const;

private:
    struct Entry {
        BrushImageKind kind;
        std::string name;
        int count = 0;
        std::unique_ptr<GreyImage> image;
    };
    Entry* Find(BrushImageKind kind, std::string_view name);

    std::vector<Entry> entries_;
    GreyImage defaultTip_;
    std::string brushDir_ = "brush";
    std::string textureDir_ = "texture";
    Loader loader_;
};

}  // namespace nibora
