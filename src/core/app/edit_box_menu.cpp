/*
 * Picks the labels by an exact match on "ja"; any other string, even "ja-JP", gets English.
 */
#include "app/edit_box_menu.h"

namespace nibora {

std::array<EditBoxMenuItem, 2> EditBoxMenu(std::string_view localeLanguage) {
    if (localeLanguage == "ja") return {{{kEditBoxCopy, "コピー"}, {kEditBoxPaste, "貼り付け"}}};
    return {{{kEditBoxCopy, "Copy"}, {kEditBoxPaste, "Paste"}}};
}

}  // namespace nibora
