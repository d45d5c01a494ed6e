// grad.dat reader: any bytes give usable ramps (or the defaults) that round-trip.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "draw/gradation_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::GradationList list;
    if (!list.Parse(std::span(data, size))) return 0;
    if (!list.current.IsValid() || list.Saved().size() > nibora::GradationList::kMaxSaved) std::abort();
    for (const nibora::Gradation& g : list.Saved())
        if (!g.IsValid()) std::abort();
    // The round trip is compared with the first serialised form, not with the fuzz input, which
    // may be encoded differently. Parse has to succeed before again is serialised, hence the order
    // of the test.
    const std::vector<uint8_t> once = list.Serialize();
    nibora::GradationList again;
    if (!again.Parse(once) || again.Serialize() != once) std::abort();
    return 0;
}
