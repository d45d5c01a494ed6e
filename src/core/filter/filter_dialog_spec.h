#pragma once
// The filter dialogs' descriptions: a small binary record per dialog (title, then items:
// sliders with edits, check boxes, lists, layer lists and value fields) kept in the program
// in its binary form and read here; the dialog is built from what this reader returns. Also
// the values a confirmed dialog hands to its filter, and the number texts of its edits.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nibora {

enum class FilterItemType : uint8_t { Slider = 0, Checkbox = 1, List = 2, LayerList = 3, ValueField = 4 };

struct FilterDialogItem {
    FilterItemType type = FilterItemType::Slider;
    int width = 0;          // main control width in dialog units
    std::string label;      // UTF-8; the check box text for a check box
    // Slider: range, default (times 10^places) and the reference mark.
    int minimum = 0, maximum = 0, defaultValue = 0, mark = 0;
    int places = 0;         // slider and value field
    bool checked = false;   // check box
    std::vector<std::string> entries;  // list (UTF-8)
    int selected = 0;       // list
    bool dpiDefault = false;  // value field whose initial value is the document DPI
};

struct FilterDialogSpec {
    std::string title;  // UTF-8
    std::vector<FilterDialogItem> items;
};

// The built-in description with that id (600..617); empty for any other id.
std::span<const uint8_t> FilterDialogResource(int id);

// Reads a description; false (spec unspecified) when it is cut short, has an unknown item
// type, a data length that does not fit its type, or bytes left over.
bool ParseFilterDialog(std::span<const uint8_t> bytes, FilterDialogSpec& spec);

// The kinds of values a dialog yields, each in item order within its kind.
struct FilterValues {
    std::array<int, 5> slider{};  // times 10^places
    std::array<int, 2> check{};   // 0 / 1
    std::array<int, 2> list{};    // selected index (a layer list: the layer's index)
    std::array<int, 4> field{};   // times 10^places
};

// The dialog's initial values: resource defaults, the document DPI in DPI fields and the
// current layer in layer lists.
FilterValues DefaultFilterValues(const FilterDialogSpec& spec, int dpi, int currentLayer);
// Brings every value into what its control can hold: sliders into their range, check
// boxes to 0/1, lists to an existing entry (layers to 0..layerCount-1).
void ClampFilterValues(const FilterDialogSpec& spec, int layerCount, FilterValues& values);

// Item i's place among the items of its kind (slider 0, 1, ...; layer lists count with
// lists), or -1 past the kind's slots.
int FilterValueSlot(const FilterDialogSpec& spec, size_t item);

// "%d", "%d.%d" or "%d.%02d" of value / 10^places.
std::string FormatScaledValue(int value, int places);
// The number typed into an edit times 10^places, truncated ("1.234" with 2 places is 123);
// leading spaces and a sign are allowed, reading stops at the first other character.
int ParseScaledValue(std::string_view text, int places);

}  // namespace nibora
