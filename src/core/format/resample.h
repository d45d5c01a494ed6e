#pragma once
// Separable Lanczos resampler: 8-bit planes (layer coverage, animation frames) and 32-bit
// images (blue, green and red resampled, the fourth byte of the destination left as it was).
// Rows are filtered into an intermediate image of output width x source height, which is
// then filtered down its columns; each pass rounds to whole bytes. Only the intermediate
// rows the current output row needs are kept, so memory stays at a band of rows.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nibora {

class GreyImage;
class Progress;
class RgbImage;

enum class LanczosKernel : int { Lanczos2 = 0, Lanczos3 = 1 };
enum class PixelLayout : int { Plane8 = 0, Bgrx32 = 1 };

inline int LanczosRadius(LanczosKernel kernel) { return kernel == LanczosKernel::Lanczos3 ? 3 : 2; }
inline int LayoutBytes(PixelLayout layout) { return layout == PixelLayout::Bgrx32 ? 4 : 1; }

// The kernel of the given radius: 1 near 0, 0 from the radius on.
double LanczosWeight(double x, int radius);

// Taps of one axis: for output index j, `taps` source indices (clamped into the source)
// and weights summing to 1.
struct ResampleTaps {
    int taps = 0;
    std::vector<uint16_t> index;  // outLength * taps
    std::vector<double> weight;   // outLength * taps

    // False when a length is not positive, the source is longer than 16-bit indices reach,
    // or memory runs out (the tables are then empty).
    bool Build(int srcLength, int outLength, LanczosKernel kernel);
};

// Where rows come from and go: a tiled image hands its rows out one at a time, so only
// the intermediate image has to exist in full.
class ResampleRows {
public:
    virtual ~ResampleRows() = default;
    // Row y of the source (width * bytes per pixel), valid until the next call.
    virtual const uint8_t* SourceRow(int y) = 0;
    // Where output row y is written; in the 32-bit layout its fourth bytes are kept.
    virtual uint8_t* DestRow(int y) = 0;
    // Output row y is complete.
    virtual void DestRowDone(int /*y*/) {}
};

// Resamples a srcW x srcH source to outW x outH. False when a size is not positive or out
// of range, or memory runs out; the destination is then incomplete. Progress, when given,
// runs over srcH + outH steps (one per source row filtered, one per output row).
bool Resample(ResampleRows& rows, int srcW, int srcH, int outW, int outH, LanczosKernel kernel,
              PixelLayout layout, Progress* progress = nullptr);

// The same over whole buffers with unpadded rows; dst is already allocated at the output size.
bool Resample(uint8_t* dst, const uint8_t* src, int srcW, int srcH, int outW, int outH,
              LanczosKernel kernel, PixelLayout layout, Progress* progress = nullptr);

namespace resample_detail {
// The resampler's kernel sets: every set gives the bytes of the portable one, which sums in
// double precision in tap order. Resample takes the fastest the processor runs.
enum class ResampleKernels { Portable, Avx2 };
// Whether this build and processor run the set.
bool HasKernels(ResampleKernels set);
// Resample with the given set; false, writing nothing, when the set is missing.
bool ResampleWith(ResampleKernels set, uint8_t* dst, const uint8_t* src, int srcW, int srcH, int outW,
                  int outH, LanczosKernel kernel, PixelLayout layout);
}  // namespace resample_detail

// Resamples all of src onto all of dst (already created at the output size).
bool Resample(GreyImage& dst, const GreyImage& src, LanczosKernel kernel,
              Progress* progress = nullptr);
bool Resample(RgbImage& dst, const RgbImage& src, LanczosKernel kernel,
              Progress* progress = nullptr);

}  // namespace nibora
