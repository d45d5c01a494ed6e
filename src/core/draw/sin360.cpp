#include "draw/sin360.h"

#include <array>
#include <cmath>

namespace nibora {
namespace {

// Built once, read-only afterwards. The angle is stepped by one degree in radians, the
// way the table has always been filled, so its entries match the stored brushes' look.
std::array<float, 360> MakeTable() {
    std::array<float, 360> t{};
    double angle = 0.0;
    for (int i = 0; i < 360; ++i) {
        t[i] = static_cast<float>(std::sin(angle));
        angle += 0.017453292519943295;
    }
    return t;
}

}  // namespace

float Sin360(int a) {
    static const std::array<float, 360> table = MakeTable();
    if (a < 0) a = 359 - static_cast<int>((359u - static_cast<unsigned>(a)) % 360u);
    return table[static_cast<unsigned>(a) % 360u];
}

}  // namespace nibora
