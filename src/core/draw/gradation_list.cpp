/*
 * Keeps the current ramp and the saved rows in memory and converts them to and from the file's
 * bytes. Rows are copies, so editing the current ramp changes no row until it is stored. Parsing
 * fills a local list first and replaces the members only once a ramp was read; the modified flag
 * then links the edits to the conditional write.
 */
#include "draw/gradation_list.h"

#include <cstring>

#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/whole_file.h"

namespace nibora {
namespace {

constexpr char kMagic[6] = {'N', 'B', 'R', '2', 'G', 'R'};
constexpr size_t kMaxPointBytes = 3 * Gradation::kMaxPoints;

// One stored ramp; anything that is not a usable ramp keeps the default.
Gradation DecodeRamp(const uint8_t* p, size_t length) {
    Gradation g;
    // Must come before the loop: at most 30 bytes means at most 10 points, which is all the array
    // holds. Length 0 passes here but fails IsValid with a count of 0.
    if (length > kMaxPointBytes || length % 3 != 0) return g;
    Gradation read;
    read.count = static_cast<int>(length / 3);
    for (int i = 0; i < read.count; ++i)
        read.points[i] = GradPoint{LoadU16LE(p + 3 * i), p[3 * i + 2]};
    return read.IsValid() ? read : g;
}

}  // namespace

bool GradationList::AppendCurrent() {
    if (static_cast<int>(saved_.size()) >= kMaxSaved) return false;
    saved_.push_back(current);
    modified = true;
    return true;
}

bool GradationList::StoreAt(int row) {
    if (row < 0 || row >= static_cast<int>(saved_.size())) return false;
    saved_[row] = current;
    modified = true;
    return true;
}

bool GradationList::DeleteAt(int row) {
    if (row < 0 || row >= static_cast<int>(saved_.size())) return false;
    saved_.erase(saved_.begin() + row);
    modified = true;
    return true;
}

bool GradationList::LoadRow(int row) {
    if (row < 0 || row >= static_cast<int>(saved_.size())) return false;
    current = saved_[row];
    // The current ramp is part of the file, so loading a row counts as a change too.
    modified = true;
    return true;
}

void GradationList::SetCurrent(const Gradation& g) {
    current = g;
    modified = true;
}

bool GradationList::Parse(std::span<const uint8_t> data) {
    ByteReader in(data);
    const uint8_t* magic = in.Take(6);
    const uint8_t version = in.U8();
    const uint16_t n = in.U16LE();
    if (!in.Ok() || std::memcmp(magic, kMagic, 6) != 0 || version != 0) return false;
    std::vector<Gradation> ramps;
    for (int i = 0; i < n; ++i) {
        const uint16_t length = in.U16LE();
        const uint8_t* p = in.Take(length);
        // A truncated file keeps the ramps read before the cut.
        if (!p) break;
        // The test allows 101 ramps, the current one plus 100 saved; further ones are still
        // consumed but dropped.
        if (static_cast<int>(ramps.size()) <= kMaxSaved) ramps.push_back(DecodeRamp(p, length));
    }
    // Nothing was decoded, so the members keep their values; this succeeds only if the file
    // announced no ramps.
    if (ramps.empty()) return n == 0;
    current = ramps.front();
    saved_.assign(ramps.begin() + 1, ramps.end());
    modified = false;
    return true;
}

bool GradationList::Read(const std::filesystem::path& path) {
    std::vector<uint8_t> data;
    if (ReadWholeFile(path, data, 1u << 20) != FileReadResult::Ok) return false;
    return Parse(data);
}

std::vector<uint8_t> GradationList::Serialize() const {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.Bytes(kMagic, 6);
    w.U8(0);
    w.U16LE(static_cast<uint16_t>(1 + saved_.size()));
    auto put = [&](const Gradation& g) {
        // Up to the point at 1024, which ends every ramp.
        int n = 0;
        while (n < g.count && n < Gradation::kMaxPoints) {
            ++n;
            if (g.points[n - 1].position >= 1024) break;
        }
        // The length is in bytes: a two-point ramp writes 6, then its 6 bytes.
        w.U16LE(static_cast<uint16_t>(3 * n));
        for (int i = 0; i < n; ++i) {
            w.U16LE(g.points[i].position);
            w.U8(g.points[i].value);
        }
    };
    put(current);
    for (const Gradation& g : saved_) put(g);
    return out;
}

bool GradationList::WriteIfModified(const std::filesystem::path& path) {
    if (!modified) return true;
    if (!WriteFileAtomic(path, Serialize())) return false;
    // Cleared only after a successful write, so a failed one is tried again on the next call.
    modified = false;
    return true;
}

}  // namespace nibora
