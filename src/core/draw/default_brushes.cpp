#include "draw/default_brushes.h"

#include <array>
#include <system_error>
#include <vector>

namespace nibora {

namespace {

BrushRecord Make(std::u16string_view name, uint16_t size, uint16_t minSize, uint16_t minDensity, uint8_t density,
                 uint8_t drawType, uint8_t smoothing) {
    BrushRecord r = BrushRecord::Default();
    r.SetName(name);
    r.SetTextureName("");
    r.size = size;
    r.sizeMax = size > 1000 ? size : 1000;
    r.minSize = minSize;
    r.minDensity = minDensity;
    r.density = density;
    r.drawType = drawType;
    r.smoothing = smoothing;
    return r;
}

}  // namespace

void InstallDefaultBrushes(BrushList& list) {
    std::vector<BrushRecord> records = {
        // Pen: thin, strongly pressure-dependent width, solid ink.
        Make(u"ペン", 30, 100, 1000, 255, 0, 3),
        // Pencil: thin, lighter, density follows the pressure.
        Make(u"鉛筆", 15, 600, 200, 200, 0, 2),
        // Marker: broad, constant width, keeps the larger value so strokes do not darken.
        Make(u"マーカー", 120, 1000, 1000, 160, 1, 1),
        // Blur: softens what is already on the layer.
        Make(u"ぼかし", 200, 1000, 1000, 255, 4, 1),
        // Eraser.
        Make(u"消しゴム", 150, 1000, 1000, 255, 3, 1),
    };
    list.Assign(std::move(records), 0, std::array<int, BrushList::kSlots>{4, -1, -1, -1, -1}, {});
}

ListFileResult LoadBrushListOrDefaults(const std::filesystem::path& path, BrushList& list) {
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    if (!exists && !error) {
        InstallDefaultBrushes(list);
        return ListFileResult::Missing;
    }
    return ReadBrushList(path, list);
}

}  // namespace nibora
