// key.dat reader: any bytes give a table that keeps one key per command.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>

#include "input/key_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::KeyTable table;
    nibora::ParseKeyFile(std::span(data, size), table);
    std::set<int> seen;
    for (int code = 0; code < nibora::KeyTable::kKeyCount; ++code) {
        const int command = table.Command(code);
        if (command != 0 && !seen.insert(command).second) std::abort();
    }
    return 0;
}
