// Clipboard brush text: any text is refused or gives a record; a record whose file names
// are plain ASCII without ";" reads back from its own text form unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "draw/brush_text.h"

namespace {

bool Plain(const std::string& s) {
    for (char c : s)
        if (c < 0x20 || c > 0x7E || c == ';') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto r = nibora::DecodeBrushText(text);
    if (!r) return 0;
    const auto back = nibora::DecodeBrushText(nibora::EncodeBrushText(*r));
    if (!back) std::abort();
    if (!Plain(r->TipName()) || !Plain(r->TextureName())) return 0;
    nibora::BrushRecord a = *r, b = *back;
    a.SetName(r->Name());  // the text form ends the name at its first 0
    a.SetTipName(r->TipName());
    a.SetTextureName(r->TextureName());
    if (!(a == b)) std::abort();
    return 0;
}
