#pragma once
// A layer with a filter run around it: the framework's layer output (overwrite through the
// capturing write) without a document, for testing workers on small fixtures.
#include <cstdint>
#include <functional>
#include <vector>

#include "draw/draw_context.h"
#include "draw/random.h"
#include "filter/filter_run.h"
#include "image/tile_image.h"
#include "util/progress.h"

namespace nibora {

struct FilterBed {
    int width, height;
    TileImage layer;
    TileImage source;
    DrawContext dc;
    Random random{4242};
    RecordingProgress progress;
    FilterRun run;

    FilterBed(const FilterBed&) = delete;  // the draw context points at the layer
    FilterBed(int w, int h, int originX = 0, int originY = 0) : width(w), height(h) {
        layer.Init(w, h);
        if (originX || originY) layer.MoveOrigin(originX, originY, false);
        dc.canvasWidth = w;
        dc.canvasHeight = h;
        dc.target = &layer;
        dc.drawType = DrawType::Overwrite;
    }
    void Fill(const std::function<int(int, int)>& value) {
        const Box b = layer.ReachBox(width, height);
        for (int y = b.y1; y <= b.y2; ++y)
            for (int x = b.x1; x <= b.x2; ++x)
                if (int v = value(x, y)) layer.SetPixelRaw(x, y, v);
    }
    // Runs the worker over rect (the layer's reach when empty) with a source copy, or in
    // place.
    bool Run(FilterWorker worker, const FilterValues& values, Box rect = Box{}, bool inPlace = false) {
        source.CopyFrom(layer);
        run = FilterRun{};
        run.canvasWidth = width;
        run.canvasHeight = height;
        run.source = inPlace ? &layer : &source;
        run.target = &layer;
        run.dc = &dc;
        run.random = &random;
        run.progress = &progress;
        run.rect = rect.Empty() ? layer.ReachBox(width, height) : rect;
        dc.drawType = DrawType::Overwrite;
        return worker(values, run);
    }
    int At(int x, int y) const { return layer.GetPixel(x, y); }
    // A pixel a filter can write: inside the canvas or the layer's table as it was (the
    // rest of a reach box beyond the canvas keeps no pixels).
    bool Writable(int x, int y) const {
        return (x >= 0 && y >= 0 && x < width && y < height) || source.TileOf(x, y).inside;
    }
    int Before(int x, int y) const { return source.GetPixel(x, y); }
};

// Pseudo-random fixture values, zero in about half the pixels.
inline int Speckle(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 256) ? static_cast<int>(h & 255) : 0;
}

}  // namespace nibora
