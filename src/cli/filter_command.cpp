/*
 * Runs one named filter over one layer of a document and saves the result. Arguments are sorted
 * into paths, key=value settings and options; then the filter is looked up, the input opened and
 * the layer chosen. The filter's dialog description supplies the default values, which the
 * settings overwrite before they are clamped and the filter runs. The order matters, because the
 * defaults depend on the chosen layer and the keys on the loaded description. Wrong usage returns
 * 2, other failures return 1.
 */
#include "filter_command.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "app/builtin_texts.h"
#include "app/file_jobs.h"
#include "app/filter_commands.h"
#include "format/read_result.h"
#include "image/layer_list.h"
#include "session/filter_session.h"
#include "util/message_sink.h"
#include "util/progress.h"
#include "util/utf.h"

using namespace nibora;

const char* const kFilterUsage =
    "  filter IN OUT NAME [key=value ...] [--layer N|NAME] [--seed N]\n"
    "                                     run filter NAME over the current (or given) layer of\n"
    "                                     IN and write OUT by its extension; keys are the\n"
    "                                     filter's dialog items (numbers as the dialog shows\n"
    "                                     them, check boxes 0/1, lists by index), the rest keep\n"
    "                                     their defaults; --filters lists names and keys\n";

namespace {

int Error(const std::string& text) {
    std::fprintf(stderr, "nibora2-cli: %s\n", text.c_str());
    return 1;
}

int ListFilters() {
    for (const FilterCommand& f : FilterCommands()) std::printf("%-10s %s\n", f.name, f.keys);
    return 0;
}

std::vector<std::string> Words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Sets the value of the item the key names; false when the filter has no such key.
bool SetValue(const FilterCommand& f, const FilterDialogSpec& spec, const std::string& key, const std::string& text,
              FilterValues& values) {
    const std::vector<std::string> keys = Words(f.keys);
    // Keys and dialog items are matched by position: the second word of f.keys names
    // spec.items[1]. Reordering either list without the other would send values to the wrong item.
    for (size_t i = 0; i < keys.size() && i < spec.items.size(); ++i) {
        if (keys[i] != key) continue;
        const FilterDialogItem& item = spec.items[i];
        // Values are kept in one array per item type, so the slot is an index into that type's
        // array and not the item's position. A negative slot means the item holds no value to set.
        const int slot = FilterValueSlot(spec, i);
        if (slot < 0) return false;
        // The item's places decide how the typed number is scaled to the stored integer.
        const int value = ParseScaledValue(text, item.places);
        switch (item.type) {
            case FilterItemType::Slider: values.slider[static_cast<size_t>(slot)] = value; break;
            case FilterItemType::Checkbox: values.check[static_cast<size_t>(slot)] = value; break;
            case FilterItemType::List:
            case FilterItemType::LayerList: values.list[static_cast<size_t>(slot)] = value; break;
            case FilterItemType::ValueField: values.field[static_cast<size_t>(slot)] = value; break;
        }
        return true;
    }
    return false;
}

// A layer by index (0 is the top) or by name; -1 when none matches.
int FindLayer(const Document& doc, const std::string& which) {
    char* end = nullptr;
    const long index = std::strtol(which.c_str(), &end, 10);
    // Text that is entirely a number is taken as an index and is not tried as a name: with three
    // layers, "7" gives -1 even if a layer is called "7".
    if (!which.empty() && *end == '\0') return index >= 0 && index < doc.layers.Count() ? static_cast<int>(index) : -1;
    // With duplicate names the match nearest the top wins, as index 0 is the top.
    for (int i = 0; i < doc.layers.Count(); ++i)
        if (Utf16ToUtf8(doc.layers.LayerAt(i)->name) == which) return i;
    return -1;
}

}  // namespace

int FilterCommandMain(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--filters") return ListFilters();
    std::vector<std::string> plain, settings;
    std::string layer;
    uint32_t seed = 1;
    for (size_t i = 0; i < args.size(); ++i) {
        // The value is consumed together with its option, so a layer name containing '=' is not
        // mistaken for a setting.
        if ((args[i] == "--layer" || args[i] == "--seed") && i + 1 < args.size()) {
            if (args[i] == "--layer") layer = args[i + 1];
            else seed = static_cast<uint32_t>(std::strtoul(args[i + 1].c_str(), nullptr, 10));
            ++i;
        } else if (args[i].find('=') != std::string::npos) {
            settings.push_back(args[i]);
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.size() != 3) {
        std::fputs(kFilterUsage, stderr);
        return 2;
    }
    const FilterCommand* f = FindFilterByName(plain[2]);
    if (!f) return Error("no filter named '" + plain[2] + "' (see filter --filters)");
    // Tested before opening, so an output that cannot be written costs no reading or filtering.
    if (SaveFormatFor(plain[1]) == SaveFormat::None) return Error(plain[1] + ": no writer for this extension");

    CanvasState s;
    NullProgress quiet;
    const ReadResult r = OpenFile(s, plain[0], quiet);
    if (r != ReadResult::Ok) return Error(plain[0] + ": " + std::string(ReadResultMessage(r)));
    if (!layer.empty()) {
        const int index = FindLayer(s.doc, layer);
        if (index < 0) return Error("no layer '" + layer + "'");
        // The index and the pointer describe the same layer and must change together.
        s.doc.currentIndex = index;
        s.doc.currentLayer = s.doc.layers.LayerAt(index);
    }
    if (!s.doc.currentLayer) return Error(plain[0] + ": no layer");
    if (f->command == kTextureApplyCommand) return Error(std::string(BuiltinText(41014)));

    FilterDialogSpec spec;
    FilterValues values;
    // Direct filters have no dialog, so spec stays empty and any key=value given for them is
    // reported as an unknown key.
    if (f->kind != FilterKind::Direct) {
        if (!LoadFilterDialog(*f, spec)) return Error("broken dialog description");
        values = DefaultFilterValues(spec, s.doc.dpi, s.doc.currentIndex);
    }
    for (const std::string& kv : settings) {
        // Splits at the first '=', so the value may itself contain one.
        const size_t eq = kv.find('=');
        if (!SetValue(*f, spec, kv.substr(0, eq), kv.substr(eq + 1), values))
            return Error(std::string("filter ") + f->name + " has no key '" + kv.substr(0, eq) + "' (keys: " + f->keys +
                         ")");
    }
    // Runs after the settings are in, so typed values are limited as well as defaults.
    ClampFilterValues(spec, s.doc.layers.Count(), values);
    // The seed is 1 unless given, so repeated runs start from the same random state.
    s.drawContext.random.Seed(seed);
    // Catches message ids that the filter would show, keeping the last one for the error line
    // below.
    struct Messages : MessageSink {
        int last = 0;
        void ShowMessage(int id) override { last = id; }
    } messages;
    s.messages = &messages;
    RecordingProgress progress;
    const bool ran = RunFilter(s, *f, values, progress);
    // The sink is a local object, so the state must not keep pointing to it.
    s.messages = nullptr;
    if (!ran) return Error(std::string(BuiltinText(messages.last ? messages.last : 41005)));
    if (!SaveFile(s, plain[1], quiet, FileJobOptions{})) return Error(plain[1] + ": save failed");
    return 0;
}
