/*
 * Decodes a filter dialog's binary record and handles the values that its controls exchange with
 * the filter. FilterValueSlot ties the two together: defaults and clamping both ask it where an
 * item's value lives and pass over items that get -1. Parsing is strict, and some of its checks
 * uphold what the later clamping relies on. Decimal values travel as integers scaled by a power of
 * ten, which the two text functions at the end convert to and from.
 */
#include "filter/filter_dialog_spec.h"

#include <algorithm>
#include <cstdlib>

#include "util/byte_io.h"
#include "util/code_page.h"
#include "util/utf.h"

namespace nibora {
namespace {

// A NUL-terminated Shift-JIS text as UTF-8; false when no NUL is left.
bool ReadText(ByteReader& r, std::string& out) {
    const uint8_t* start = r.Data() + r.Position();
    size_t n = 0;
    while (n < r.Remaining() && start[n] != 0) ++n;
    // The scan reached the end of the data without a NUL, so the text is cut short.
    if (n == r.Remaining()) return false;
    std::u16string wide;
    LegacyToUtf16(std::string_view(reinterpret_cast<const char*>(start), n), kDefaultCodePage, wide);
    out = Utf16ToUtf8(wide);
    return r.Skip(n + 1);
}

// Reads one item's data from a reader that spans just its declared length. Sizes are checked
// before the fields are read where the type has a fixed layout; the caller also rejects bytes left
// over.
bool ReadItemData(ByteReader& d, FilterDialogItem& item) {
    switch (item.type) {
        case FilterItemType::Slider: {
            // Four 16-bit values make 8 bytes; a ninth, when present, is the number of decimal
            // places.
            if (d.Size() != 8 && d.Size() != 9) return false;
            item.minimum = d.S16LE();
            item.maximum = d.S16LE();
            item.defaultValue = d.S16LE();
            item.mark = d.S16LE();
            item.places = d.Size() == 9 ? d.U8() : 0;
            // std::clamp in ClampFilterValues needs minimum <= maximum, and Pow10 goes no higher
            // than two places.
            return item.minimum <= item.maximum && item.places <= 2;
        }
        case FilterItemType::Checkbox:
            if (d.Size() != 1) return false;
            item.checked = d.U8() != 0;
            return true;
        case FilterItemType::List:
            for (;;) {
                std::string entry;
                if (!ReadText(d, entry)) return false;
                // An empty text ends the entries; the selected index follows it.
                if (entry.empty()) break;
                item.entries.push_back(std::move(entry));
            }
            item.selected = d.U8();
            // An empty list is refused because clamping to its last entry would need the range
            // 0..-1. The selected index isn't compared with the entry count here;
            // ClampFilterValues does that.
            return d.Ok() && d.AtEnd() && !item.entries.empty();
        case FilterItemType::LayerList: return d.Size() == 0;
        case FilterItemType::ValueField:
            if (d.Size() != 1 && d.Size() != 5) return false;
            item.places = d.U8();
            // A lone places byte means the value starts from the DPI; the 5-byte form carries its
            // own 32-bit default.
            item.dpiDefault = d.Size() == 1;
            if (!item.dpiDefault) item.defaultValue = d.S32LE();
            return item.places <= 2;
    }
    return false;
}

int Pow10(int places) { return places <= 0 ? 1 : places == 1 ? 10 : 100; }

}  // namespace

bool ParseFilterDialog(std::span<const uint8_t> bytes, FilterDialogSpec& spec) {
    spec = FilterDialogSpec{};
    ByteReader r(bytes);
    if (!ReadText(r, spec.title)) return false;
    const int count = r.U8();
    for (int i = 0; i < count && r.Ok(); ++i) {
        FilterDialogItem item;
        const int type = r.U8();
        // Checked before the cast, so that item.type only ever holds a declared enumerator.
        if (type > 4) return false;
        item.type = static_cast<FilterItemType>(type);
        item.width = r.S16LE();
        if (!r.Ok() || !ReadText(r, item.label)) return false;
        const size_t length = r.U16LE();
        const uint8_t* data = r.Take(length);
        if (!r.Ok()) return false;
        // A separate reader per item keeps a wrong field size from running into the next item.
        ByteReader d(data, length);
        if (!ReadItemData(d, item) || !d.Ok() || !d.AtEnd()) return false;
        spec.items.push_back(std::move(item));
    }
    return r.Ok() && r.AtEnd();
}

// Slots are counted per kind: slider, check box, slider get 0, 0, 1. A list followed by a layer
// list gets 0 and 1, as both share the list array, and a third of either gets -1. The item index
// must be valid; it isn't checked.
int FilterValueSlot(const FilterDialogSpec& spec, size_t item) {
    int slot = 0;
    const auto kind = [](FilterItemType t) { return t == FilterItemType::LayerList ? FilterItemType::List : t; };
    const FilterItemType want = kind(spec.items[item].type);
    for (size_t i = 0; i < item; ++i)
        if (kind(spec.items[i].type) == want) ++slot;
    const size_t limit = want == FilterItemType::Slider     ? FilterValues{}.slider.size()
                         : want == FilterItemType::Checkbox ? FilterValues{}.check.size()
                         : want == FilterItemType::List     ? FilterValues{}.list.size()
                                                            : FilterValues{}.field.size();
    return static_cast<size_t>(slot) < limit ? slot : -1;
}

FilterValues DefaultFilterValues(const FilterDialogSpec& spec, int dpi, int currentLayer) {
    FilterValues v;
    for (size_t i = 0; i < spec.items.size(); ++i) {
        const FilterDialogItem& item = spec.items[i];
        const int slot = FilterValueSlot(spec, i);
        if (slot < 0) continue;
        switch (item.type) {
            case FilterItemType::Slider: v.slider[slot] = item.defaultValue; break;
            case FilterItemType::Checkbox: v.check[slot] = item.checked ? 1 : 0; break;
            case FilterItemType::List: v.list[slot] = item.selected; break;
            case FilterItemType::LayerList: v.list[slot] = currentLayer; break;
            case FilterItemType::ValueField:
                // The DPI is scaled like any typed value: 350 with 2 places becomes 35000.
                v.field[slot] = item.dpiDefault ? dpi * Pow10(item.places) : item.defaultValue;
                break;
        }
    }
    return v;
}

void ClampFilterValues(const FilterDialogSpec& spec, int layerCount, FilterValues& v) {
    for (size_t i = 0; i < spec.items.size(); ++i) {
        const FilterDialogItem& item = spec.items[i];
        const int slot = FilterValueSlot(spec, i);
        if (slot < 0) continue;
        switch (item.type) {
            case FilterItemType::Slider: v.slider[slot] = std::clamp(v.slider[slot], item.minimum, item.maximum); break;
            case FilterItemType::Checkbox: v.check[slot] = v.check[slot] != 0 ? 1 : 0; break;
            case FilterItemType::List:
                v.list[slot] = std::clamp(v.list[slot], 0, static_cast<int>(item.entries.size()) - 1);
                break;
            // With no layers the range becomes 0..0, which keeps the clamp valid.
            case FilterItemType::LayerList: v.list[slot] = std::clamp(v.list[slot], 0, std::max(layerCount - 1, 0)); break;
            case FilterItemType::ValueField: break;  // the filter limits what it reads
        }
    }
}

std::string FormatScaledValue(int value, int places) {
    const int scale = Pow10(places);
    std::string out = std::to_string(value / scale);
    if (places <= 0) return out;
    // Integer division drops the sign when the whole part is 0: -5 with 1 place would otherwise
    // read 0.5, not -0.5.
    if (value < 0 && value / scale == 0) out = "-" + out;
    const int rest = std::abs(value % scale);
    out += '.';
    // The remainder needs its leading zero: 105 with 2 places is 1.05, not 1.5.
    if (places == 2 && rest < 10) out += '0';
    return out + std::to_string(rest);
}

// Text without digits gives 0.
int ParseScaledValue(std::string_view text, int places) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t whole = 0;
    // Capping at 2^40 on each digit keeps any length of input from overflowing, including the
    // later multiplication by up to 100.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        whole = std::min<int64_t>(whole * 10 + (text[i] - '0'), int64_t{1} << 40);
    int64_t fraction = 0;
    int digits = 0;
    if (i < text.size() && text[i] == '.') {
        // Digits past the wanted places are read but dropped, which truncates rather than rounds.
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (digits < places) {
                fraction = fraction * 10 + (text[i] - '0');
                ++digits;
            }
    }
    // Missing places are filled with zeros: "1.5" with 2 places has fraction 5, made 50, giving
    // 150.
    for (; digits < places; ++digits) fraction *= 10;
    const int64_t value = whole * Pow10(places) + fraction;
    // The magnitude is limited before the sign is applied, so results stay within
    // -INT32_MAX..INT32_MAX.
    const int64_t clamped = std::min<int64_t>(value, INT32_MAX);
    return static_cast<int>(negative ? -clamped : clamped);
}

}  // namespace nibora
