#pragma once
// The small menu a right click opens in the program's one-line text boxes (the layer
// settings dialog's name box): copy and paste, labelled in Japanese for a Japanese
// locale and in English otherwise; the language files do not relabel it.
#include <array>
#include <string_view>

namespace nibora {

struct EditBoxMenuItem {
    int id;                 // kEditBoxCopy or kEditBoxPaste
    std::string_view text;  // UTF-8
};

inline constexpr int kEditBoxCopy = 9000;
inline constexpr int kEditBoxPaste = 9001;

// localeLanguage: the ISO 639 code of the user's locale ("ja", "en", ...).
std::array<EditBoxMenuItem, 2> EditBoxMenu(std::string_view localeLanguage);

}  // namespace nibora
