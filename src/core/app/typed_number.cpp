/*
 * Parses the leading number with std::from_chars, whose decimal point does not depend on the
 * locale.
 */
#include "app/typed_number.h"

#include <charconv>
#include <cmath>

namespace nibora {

double TypedNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)end;
    // from_chars also accepts "inf" and "nan", hence the finite test.
    return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

}  // namespace nibora
