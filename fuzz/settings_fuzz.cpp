// config.ini reader: any bytes give settings (defaults where unreadable), never a crash;
// what is read survives a write and a second read.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::Settings settings;
    nibora::WindowLayout layout;
    if (!nibora::ReadSettingsFromBytes(std::span(data, size), settings, layout)) return 0;
    const std::string text = nibora::FormatSettings(settings, layout);
    nibora::Settings again;
    nibora::WindowLayout againLayout;
    if (!nibora::ReadSettingsFromBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), again,
                                       againLayout) ||
        !(again == settings) || !(againLayout == layout)) {
        std::abort();
    }
    return 0;
}
