#pragma once
// The one-line text form of a brush for the clipboard:
// "NBRW2BR;" name-as-hex ";" tip ";" texture ";" eleven "%04x;" words, seven "%02x;" bytes.
// Strings are in the legacy code page (the tip and texture names are file names in it).
#include <optional>
#include <string>
#include <string_view>

#include "draw/brush_record.h"

namespace nibora {

std::string EncodeBrushText(const BrushRecord& r);
// Nothing when the text does not start with "NBRW2BR;". Missing trailing fields keep the
// defaults of a new brush.
std::optional<BrushRecord> DecodeBrushText(std::string_view text);

}  // namespace nibora
