/*
 * Keeps one decoded grey image per kind and name and hands out plain pointers to it, counting the
 * holders. A request by name looks in the list first and otherwise loads, converts and passes the
 * result on to be stored. Each successful acquire or added reference needs one release, since the
 * last release frees the image.
 */
#include "draw/brush_image_cache.h"

#include <algorithm>

#include "image/rgb_image.h"

namespace nibora {
namespace {

// Folds only A to Z, so "Tip.PNG" matches "tip.png" while other bytes must be identical.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

BrushImageCache::Entry* BrushImageCache::Find(BrushImageKind kind, std::string_view name) {
    for (Entry& e : entries_)
        if (e.kind == kind && SameName(e.name, name)) return &e;
    return nullptr;
}

const GreyImage* BrushImageCache::AcquireBrushImage(BrushImageKind kind, std::string_view name) {
    if (name.empty() || name[0] == '?') return nullptr;
    if (Entry* e = Find(kind, name)) {
        ++e->count;
        return e->image.get();
    }
    if (!loader_) return nullptr;
    const std::string& dir = kind == BrushImageKind::Tip ? brushDir_ : textureDir_;
    std::string path = dir.empty() ? std::string(name) : dir + "/" + std::string(name);
    RgbImage rgb;
    bool hasAlpha = false;
    // A failed load leaves no entry behind, so the next request for that name calls the loader
    // again.
    if (!loader_(path, rgb, hasAlpha) || rgb.Empty()) return nullptr;
    if (kind == BrushImageKind::Tip && rgb.Width() != rgb.Height()) return nullptr;
    GreyImage grey;
    if (!rgb.ToGreyImage(grey, hasAlpha)) return nullptr;
    return AcquireDecoded(kind, name, std::move(grey));
}

const GreyImage* BrushImageCache::AcquireDecoded(BrushImageKind kind, std::string_view name,
                                                 GreyImage image) {
    if (name.empty() || name[0] == '?') return nullptr;
    // When the name is already cached, the image passed in is dropped and the cached one returned.
    if (Entry* e = Find(kind, name)) {
        ++e->count;
        return e->image.get();
    }
    if (image.Empty()) return nullptr;
    if (kind == BrushImageKind::Tip && image.Width() != image.Height()) return nullptr;
    // The image sits behind a unique_ptr, so pointers handed out stay valid when the vector grows
    // or erases other entries.
    entries_.push_back(Entry{kind, std::string(name), 1, std::make_unique<GreyImage>(std::move(image))});
    return entries_.back().image.get();
}

void BrushImageCache::AddReference(const GreyImage* image) {
    if (!image) return;
    for (Entry& e : entries_)
        if (e.image.get() == image) ++e.count;
}

void BrushImageCache::ReleaseBrushImage(const GreyImage* image) {
    if (!image) return;
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.image.get() == image; });
    if (it == entries_.end()) return;
    // Once the count reaches zero the pointer dangles, so the caller must forget it.
    if (--it->count <= 0) entries_.erase(it);
}

int BrushImageCache::References(const GreyImage* image) const {
    for (const Entry& e : entries_)
        if (e.image.get() == image) return e.count;
    return 0;
}

}  // namespace nibora
