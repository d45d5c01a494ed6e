#pragma once
// A density ramp: 2..10 points (position 0..1024, value 0..255), the first at 0, the last
// at 1024, positions increasing.
#include <array>
#include <cstdint>

namespace nibora {

struct GradPoint {
    uint16_t position = 0;
    uint8_t value = 0;
    bool operator==(const GradPoint&) const = default;
};

struct Gradation {
    static constexpr int kMaxPoints = 10;
    int count = 2;
    std::array<GradPoint, kMaxPoints> points{GradPoint{0, 0}, GradPoint{1024, 255}};

    // True when the points form a usable ramp (the rules above).
    bool IsValid() const {
        if (count < 2 || count > kMaxPoints) return false;
        if (points[0].position != 0 || points[count - 1].position != 1024) return false;
        for (int i = 1; i < count; ++i)
            if (points[i].position <= points[i - 1].position) return false;
        return true;
    }
    bool operator==(const Gradation& o) const {
        if (count != o.count) return false;
        for (int i = 0; i < count; ++i)
            if (!(points[i] == o.points[i])) return false;
        return true;
    }
};

}  // namespace nibora
