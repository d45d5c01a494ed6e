#include "app/sub_type_bars.h"

#include <algorithm>

namespace nibora {

int SubTypeBar(int tool) {
    switch (tool) {
        case 0: case 1: return 0;   // brush, dot pen
        case 2: case 3: return 1;   // shape fill, shape erase
        case 6: case 13: return 2;  // closed-area fill, selection
        case 7: return 3;           // gradation
        case 12: return 4;          // rectangle edit
        default: return -1;
    }
}

int SubTypeButtonCount(int bar) {
    constexpr int kCounts[kSubTypeBarCount] = {8, 4, 4, 3, 4};
    return bar >= 0 && bar < kSubTypeBarCount ? kCounts[bar] : 0;
}

int SubTypeOfCommand(int id) {
    const int bar = std::clamp((id - kSubTypeCommandFirst) / 100, 0, kSubTypeBarCount - 1);
    return id - SubTypeButtonCommand(bar, 0);
}

}  // namespace nibora
