#include "filter/blur_filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "image/tile_image.h"

namespace nibora {
namespace {

// Both blurs are sums of nested boxes: the box blur one box of radius r; the Gaussian,
// whose weights are constant over runs of taps (e^0 .. e^-4 by distance), one box per
// weight level, each weighted by the step from its level to the next. Each pass is then a
// few box sums: prefix sums along a row for the horizontal pass, running column sums for
// the vertical one. A Gaussian value whose mean lands within 1e-7 of a rounding edge is
// computed again tap by tap, so the bytes are those of the formula as written.
class NestedBoxes {
public:
    // The box blur: (sum + r) / (2r + 1) in integers.
    static NestedBoxes Box(int r) {
        NestedBoxes b;
        b.radius_ = r;
        b.boxes_ = {{r, 1.0}};
        b.quotient_.resize(static_cast<size_t>(255 * (2 * r + 1) + 1));
        for (size_t s = 0; s < b.quotient_.size(); ++s)
            b.quotient_[s] = static_cast<uint8_t>((s + static_cast<size_t>(r)) / static_cast<size_t>(2 * r + 1));
        return b;
    }
    // The Gaussian blur of strength s: trunc(sum(w x sample) / W + 0.5).
    static NestedBoxes Gaussian(int s) {
        NestedBoxes b;
        const std::vector<double> w = GaussianWeights(s);
        b.weights_ = w;
        b.radius_ = 3 * s;
        for (double v : w) b.total_ += v;
        for (int h = 0; h <= b.radius_;) {
            const double level = w[static_cast<size_t>(b.radius_ + h)];
            int end = h;
            while (end + 1 <= b.radius_ && w[static_cast<size_t>(b.radius_ + end + 1)] == level) ++end;
            b.boxes_.push_back({end, level});
            h = end + 1;
        }
        for (size_t i = 0; i + 1 < b.boxes_.size(); ++i) b.boxes_[i].second -= b.boxes_[i + 1].second;
        for (const auto& box : b.boxes_) b.scaled_.push_back(box.second / b.total_);
        return b;
    }
    int Radius() const { return radius_; }

    // Horizontal pass: out[i] for column i from src, which holds the row from x1 - R on
    // (w + 2R values).
    void Horizontal(const uint8_t* src, int w, uint8_t* out) {
        const int n = w + 2 * radius_;
        prefix_.resize(static_cast<size_t>(n) + 1);
        int* p = prefix_.data();
        p[0] = 0;
        bool any = false;
        for (int i = 0; i < n; ++i) {
            p[i + 1] = p[i] + src[i];
            any = any || src[i] != 0;
        }
        if (!any) {
            std::memset(out, 0, static_cast<size_t>(w));
            return;
        }
        if (!quotient_.empty()) {
            const int r = radius_;
            for (int i = 0; i < w; ++i) out[i] = quotient_[static_cast<size_t>(p[i + 2 * r + 1] - p[i])];
            return;
        }
        const int R = radius_;
        for (int i = 0; i < w; ++i) {
            const int c = i + R;
            // The widest box holds every tap: an empty window gives 0 at once.
            if (p[c + R + 1] == p[c - R]) {
                out[i] = 0;
                continue;
            }
            double mean = 0;
            for (size_t b = 0; b < boxes_.size(); ++b) {
                const int r = boxes_[b].first;
                mean += scaled_[b] * (p[c + r + 1] - p[c - r]);
            }
            int v;
            if (!Rounded(mean, v)) {
                double sum = 0;
                for (int h = -R; h <= R; ++h) sum += weights_[static_cast<size_t>(h + R)] * src[c + h];
                v = Exact(sum);
            }
            out[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
    }

    // Vertical pass over rows from the ring: rowAt(yy) is the horizontal result of row yy.
    // Start sums the first output row's columns; Advance slides them down by one row.
    template <typename RowAt>
    void Start(RowAt&& rowAt, int y, int w) {
        sums_.assign(boxes_.size() * static_cast<size_t>(w), 0);
        for (size_t b = 0; b < boxes_.size(); ++b) {
            int* s = sums_.data() + b * static_cast<size_t>(w);
            for (int k = -boxes_[b].first; k <= boxes_[b].first; ++k) {
                const uint8_t* row = rowAt(y + k);
                for (int i = 0; i < w; ++i) s[i] += row[i];
            }
        }
    }
    template <typename RowAt>
    void Advance(RowAt&& rowAt, int y, int w) {
        for (size_t b = 0; b < boxes_.size(); ++b) {
            int* s = sums_.data() + b * static_cast<size_t>(w);
            const uint8_t* in = rowAt(y + boxes_[b].first);
            const uint8_t* out = rowAt(y - boxes_[b].first - 1);
            for (int i = 0; i < w; ++i) s[i] += in[i] - out[i];
        }
    }
    template <typename RowAt>
    void Vertical(RowAt&& rowAt, int y, int w, int16_t* out) const {
        if (!quotient_.empty()) {
            for (int i = 0; i < w; ++i) out[i] = quotient_[static_cast<size_t>(sums_[static_cast<size_t>(i)])];
            return;
        }
        const size_t levels = boxes_.size();
        const int* widest = sums_.data() + (levels - 1) * static_cast<size_t>(w);
        for (int i = 0; i < w; ++i) {
            if (widest[i] == 0) {
                out[i] = 0;
                continue;
            }
            double mean = 0;
            for (size_t b = 0; b < levels; ++b) mean += scaled_[b] * sums_[b * static_cast<size_t>(w) + static_cast<size_t>(i)];
            int v;
            if (!Rounded(mean, v)) {
                double sum = 0;
                for (int k = -radius_; k <= radius_; ++k) sum += weights_[static_cast<size_t>(k + radius_)] * rowAt(y + k)[i];
                v = Exact(sum);
            }
            out[i] = static_cast<int16_t>(std::clamp(v, 0, 255));
        }
    }

private:
    // trunc(mean + 0.5) from the box sums, unless mean lies so near a rounding edge that
    // the sum in tap order, divided, might fall on the other side.
    static bool Rounded(double mean, int& v) {
        const double t = mean + 0.5;
        v = static_cast<int>(t);
        const double frac = t - v;
        return frac > 1e-7 && frac < 1 - 1e-7;
    }
    // The formula as written: the weighted sum in tap order over the weights' total.
    int Exact(double sum) const { return static_cast<int>(std::trunc(sum / total_ + 0.5)); }

    int radius_ = 0;
    double total_ = 0;
    std::vector<double> weights_;  // Gaussian taps at -R..R
    std::vector<double> scaled_;   // each box's added weight over the total
    std::vector<std::pair<int, double>> boxes_;  // radius, weight added inside it
    std::vector<uint8_t> quotient_;              // box blur: (sum + r) / (2r + 1) by sum
    std::vector<int> prefix_;
    std::vector<int> sums_;  // per box, per column
};

// Runs a separable blur over the rectangle (already clipped as needed). Without clipping
// the horizontal pass of a row outside the canvas reads the layer there; with it, the
// source reads are clamped, so the rows beyond the canvas repeat its edge rows, as the
// clipped reads of the vertical pass would.
bool RunSeparable(FilterRun& run, NestedBoxes& blur, bool clip) {
    const Box r = run.rect;
    if (r.Empty() || !run.source) return true;
    const int radius = blur.Radius();
    const int w = r.Width();
    const int slots = 2 * radius + 2;  // the rows of the vertical window and the one leaving it
    std::vector<uint8_t> src, ring;
    std::vector<int16_t> out;
    try {
        src.resize(static_cast<size_t>(w) + 2 * radius);
        ring.resize(static_cast<size_t>(w) * slots);
        out.resize(static_cast<size_t>(w));
    } catch (const std::exception&) {
        return false;
    }
    run.SetRange(r.Height() + r.Height() + 2 * radius);
    const int base = r.y1 - radius;
    auto rowAt = [&](int yy) { return ring.data() + static_cast<size_t>((yy - base) % slots) * w; };
    auto horizontal = [&](int yy) {
        ReadRowClipped(*run.source, r.x1 - radius, yy, w + 2 * radius, clip, run.canvasWidth, run.canvasHeight,
                       src.data());
        blur.Horizontal(src.data(), w, rowAt(yy));
        run.Step();
    };
    for (int yy = r.y1 - radius; yy <= r.y1 + radius; ++yy) horizontal(yy);
    blur.Start(rowAt, r.y1, w);
    for (int y = r.y1; y <= r.y2; ++y) {
        if (y > r.y1) {
            horizontal(y + radius);
            blur.Advance(rowAt, y, w);
        }
        blur.Vertical(rowAt, y, w, out.data());
        FilterOutputRow(run, r.x1, y, out.data(), w);
        run.Step();
    }
    return true;
}

}  // namespace

std::vector<double> GaussianWeights(int s) {
    std::vector<double> w;
    for (int h = -3 * s; h <= 3 * s; ++h) w.push_back(std::exp(-static_cast<double>((h * h) / (2 * s * s))));
    return w;
}

bool BoxBlurFilter(const FilterValues& v, FilterRun& run) {
    const bool clip = v.check[0] != 0;
    run.rect = ClipToCanvas(run.rect, clip, run.canvasWidth, run.canvasHeight);
    NestedBoxes blur = NestedBoxes::Box(std::clamp(v.slider[0], 1, 16));
    return RunSeparable(run, blur, clip);
}

bool GaussianBlurFilter(const FilterValues& v, FilterRun& run) {
    const bool clip = v.check[0] != 0;
    run.rect = ClipToCanvas(run.rect, clip, run.canvasWidth, run.canvasHeight);
    NestedBoxes blur = NestedBoxes::Gaussian(std::clamp(v.slider[0], 1, 20));
    return RunSeparable(run, blur, clip);
}

bool MotionBlurFilter(const FilterValues& v, FilterRun& run) {
    const bool clip = v.check[2] != 0;
    run.rect = ClipToCanvas(run.rect, clip, run.canvasWidth, run.canvasHeight);
    const Box r = run.rect;
    if (r.Empty() || !run.source) return true;
    const int s = std::clamp(v.slider[0], 1, 20);
    const double theta = v.slider[1] * 0.017453292519943295;
    const int count = 12 * s + 2;
    const int x0 = static_cast<int>(std::cos(theta) * (-3 * s) * 65536);
    const int y0 = static_cast<int>(std::sin(theta) * (-3 * s) * 65536);
    const int dx = static_cast<int>(std::cos(theta) * 32768);
    const int dy = static_cast<int>(std::sin(theta) * 32768);
    double total = 0;
    // Taps that land on the same offset share one row read; the sum still adds tap by tap.
    std::vector<std::pair<int, int>> keys;  // distinct offsets
    std::vector<std::pair<size_t, double>> taps;  // offset index, weight
    for (int k = 0; k < count; ++k) {
        const double t = -3.0 * s + 0.5 * k;
        const double weight = std::exp(-t * t / (2.0 * s * s));
        total += weight;
        const std::pair<int, int> key{(x0 + k * dx) >> 16, (y0 + k * dy) >> 16};
        auto at = std::find(keys.begin(), keys.end(), key);
        if (at == keys.end()) at = keys.insert(keys.end(), key);
        taps.push_back({static_cast<size_t>(at - keys.begin()), weight});
    }
    const int w = r.Width();
    std::vector<uint8_t> rows;
    std::vector<double> sums;
    std::vector<int16_t> out;
    try {
        rows.resize(keys.size() * static_cast<size_t>(w));
        sums.resize(static_cast<size_t>(w));
        out.resize(static_cast<size_t>(w));
    } catch (const std::exception&) {
        return false;
    }
    run.SetRange(r.Height());
    for (int y = r.y1; y <= r.y2; ++y) {
        for (size_t k = 0; k < keys.size(); ++k)
            ReadRowClipped(*run.source, r.x1 + keys[k].first, y + keys[k].second, w, clip, run.canvasWidth,
                           run.canvasHeight, rows.data() + k * w);
        std::fill(sums.begin(), sums.end(), 0.0);
        for (const auto& t : taps) {
            const uint8_t* row = rows.data() + t.first * w;
            for (int i = 0; i < w; ++i) sums[static_cast<size_t>(i)] += t.second * row[i];
        }
        for (int i = 0; i < w; ++i)
            out[static_cast<size_t>(i)] =
                static_cast<int16_t>(std::clamp(std::trunc(sums[static_cast<size_t>(i)] / total + 0.5), 0.0, 255.0));
        FilterOutputRow(run, r.x1, y, out.data(), w);
        run.Step();
    }
    return true;
}

}  // namespace nibora
