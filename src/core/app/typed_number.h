#pragma once
// The number at the start of what the user typed into a dialog's field.
#include <string_view>

namespace nibora {

// The decimal number at the start of text after blanks ("2.54cm" reads 2.54); 0 when the
// text does not start with one or it is not finite.
double TypedNumber(std::string_view text);

}  // namespace nibora
