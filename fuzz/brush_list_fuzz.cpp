// brush.dat reader: any bytes give a list of at most 200 brushes that writes out and reads
// back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "draw/brush_list.h"
#include "draw/brush_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::BrushList list;
    if (nibora::ParseBrushList(std::span(data, size), list) != nibora::ListFileResult::Ok) return 0;
    if (list.Count() > nibora::BrushList::kMaxEntries) std::abort();
    const std::vector<uint8_t> once = nibora::SerializeBrushList(list);
    nibora::BrushList again;
    if (nibora::ParseBrushList(once, again) != nibora::ListFileResult::Ok) std::abort();
    if (nibora::SerializeBrushList(again) != once) std::abort();
    return 0;
}
