#pragma once
// The gradation tool's current ramp and up to 100 saved ones, with grad.dat reading and
// writing: "NBR2GR", version 0, uint16 count (current first), then per gradation a
// uint16 byte length and 3-byte points (uint16 position, uint8 value).
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "draw/gradation.h"

namespace nibora {

class GradationList {
public:
    static constexpr int kMaxSaved = 100;

    Gradation current;
    bool modified = false;

    const std::vector<Gradation>& Saved() const { return saved_; }
    // Each returns false when it did nothing; every change sets modified.
    bool AppendCurrent();        // the empty row: save the current ramp at the end
    bool StoreAt(int row);       // overwrite a row with the current ramp
    bool DeleteAt(int row);
    bool LoadRow(int row);       // the row becomes the current ramp
    void SetCurrent(const Gradation& g);

    // grad.dat; a missing file, wrong magic or version leave the defaults (false).
    bool Parse(std::span<const uint8_t> data);
    bool Read(const std::filesystem::path& path);
    std::vector<uint8_t> Serialize() const;
    // Written only when modified (true when there was nothing to write); atomic.
    bool WriteIfModified(const std::filesystem::path& path);

private:
    std::vector<Gradation> saved_;
};

}  // namespace nibora
