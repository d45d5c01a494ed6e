#pragma once
// The program's own interface texts (Japanese), by number, and where a language file
// translates each of them. All texts are UTF-8.
#include <cstdint>
#include <span>
#include <string_view>

namespace nibora {

struct BuiltinTextEntry {
    int id;
    std::string_view text;
};

// Every built-in text, in increasing id order.
std::span<const BuiltinTextEntry> BuiltinTexts();
// The text with that id; empty when there is none.
std::string_view BuiltinText(int id);

// Where a language file holds the translation of a built-in text: section and item.
// With segments = 0 the whole text is item firstItem; otherwise the text is a list of
// ";"-ended segments and segment i (i < segments) is item firstItem + i.
// A text used in several places has one entry per place.
struct TextPlace {
    int textId;
    int section;
    int firstItem;
    int segments;
};
std::span<const TextPlace> BuiltinTextPlaces();

// Text sections of the language file that the program uses by number.
namespace text_section {
inline constexpr int kMainMenu = 100;
inline constexpr int kPaperMenu = 103;
inline constexpr int kLayerMenu = 104;            // also the layer window's tool bar tooltips
inline constexpr int kFileFilters = 1;            // file-dialog filter texts 40000-40005
inline constexpr int kWindowTitles = 800;         // item i: text 40100 + i
inline constexpr int kToolNames = 801;            // item i: text 40200 + i
inline constexpr int kDrawTypeNames = 802;        // item i: text 40250 + i
inline constexpr int kToolButtons = 803;          // items: command ids, texts 40230-40233
inline constexpr int kOptionTabs = 804;           // item i: segment i of text 40330
inline constexpr int kStatusHints = 805;          // items: text ids 43000-43207
inline constexpr int kRectEditNames = 806;        // item i: text 40350 + i
inline constexpr int kKeySettings = 807;          // items 0-10 groups; command numbers
inline constexpr int kErrors = 900;               // items: text ids 41000-41015
inline constexpr int kQuestions = 901;            // items: text ids 41012, 41500, 41501
}  // namespace text_section

}  // namespace nibora
