#pragma once
// The drawing engine's pseudo-random generator: MT19937 (standard initialisation and
// tempering). The program seeds one instance with the millisecond tick count at start-up;
// tests seed it with fixed values so that random brush features replay exactly.
#include <array>
#include <cstdint>

namespace nibora {

class Random {
public:
    explicit Random(uint32_t seed = 5489u) { Seed(seed); }

    void Seed(uint32_t seed);
    uint32_t Rand32();
    // (Rand32 & 65535) / 65535: a real in 0..1 with both ends reachable.
    double Rand01() { return static_cast<double>(Rand32() & 65535u) / 65535.0; }
    // a + (Rand32 mod (b - a + 1)) in unsigned arithmetic; RandInt(0, 0) is always 0.
    int32_t RandInt(int32_t a, int32_t b) {
        const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
        const uint32_t r = Rand32();
        return static_cast<int32_t>(static_cast<uint32_t>(a) + (span == 0 ? r : r % span));
    }

private:
    static constexpr int kN = 624;
    std::array<uint32_t, kN> state_{};
    int index_ = kN;
};

}  // namespace nibora
