// Language file parser: any bytes load or are refused, never a crash.
#include <cstdint>
#include <span>

#include "app/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::TextTable table;
    if (table.Load(std::span(data, size)) == nibora::TextTable::LoadResult::Ok) {
        (void)table.Text(100, 0x8010, 0);
        (void)table.ErrorText(41000);
        (void)table.SectionItems(900);
    }
    return 0;
}
