/*
 * Reads the layer stack into a list of frames, each holding pointers to the layers that form it,
 * and renders a frame by uniting those layers over a prepared plane of common layers.
 * AssembleFrames drives both steps for the whole stack. The frames own no layers, so the list must
 * not change while they are in use.
 */
#include "anim/frame_sequence.h"

#include <algorithm>
#include <cstring>

#include "image/grey_image.h"
#include "util/progress.h"

namespace nibora {

namespace {

void Unite(const Layer& layer, GreyImage& plane) {
    layer.image.CombineInto(plane, Rect{0, 0, plane.Width(), plane.Height()});
}

}  // namespace

// With the stack C1 C2 N1 N2 C3 N3 from the bottom, where C is common and N normal, N1 and N2 both
// get {C1, C2} and N3 gets {C3}.
std::vector<AnimFrame> FrameSequence(const LayerList& layers) {
    std::vector<AnimFrame> frames;
    std::vector<const Layer*> common;
    bool inCommonRun = false;
    int position = 0;
    for (const Layer* l = layers.Bottom(); l; l = l->above, ++position) {
        if (l->frameKind == kFrameCommon) {
            // The old run is dropped only when a new one starts, so it keeps serving the frames
            // above it until then. A layer of another kind in between splits a run.
            if (!inCommonRun) common.clear();
            common.push_back(l);
            inCommonRun = true;
            continue;
        }
        inCommonRun = false;
        if (l->frameKind != kFrameNormal) continue;
        AnimFrame f;
        f.normal = l;
        f.common = common;
        f.position = position;
        for (const Layer* s = l->below; s && s->frameKind == kFrameSub; s = s->below) f.subs.push_back(s);
        frames.push_back(std::move(f));
    }
    return frames;
}

void BuildCommonPlane(const AnimFrame& frame, GreyImage& common) {
    common.Clear();
    for (const Layer* l : frame.common) Unite(*l, common);
}

void RenderFramePlane(const AnimFrame& frame, const GreyImage& common, GreyImage& plane) {
    // The copy replaces the plane's earlier content, so no clearing is needed; the smaller size
    // bounds it.
    std::memcpy(plane.Data(), common.Data(), std::min(plane.Size(), common.Size()));
    Unite(*frame.normal, plane);
    for (const Layer* s : frame.subs) Unite(*s, plane);
}

bool AssembleFrames(const LayerList& layers, GreyImage& common, GreyImage& plane, Progress& progress,
                    const std::function<bool(const GreyImage&, const AnimFrame&)>& onFrame) {
    const std::vector<AnimFrame> frames = FrameSequence(layers);
    common.Clear();
    // Points into frames, which stays unchanged during the walk, so the pointer remains valid.
    const std::vector<const Layer*>* built = nullptr;
    int stepped = 0;  // layers below this position have stepped the bar
    // Catches up over layers that make no frame. With frames at positions 2 and 5 of 7 layers, the
    // bar steps 3, 3 and finally 1.
    auto stepTo = [&](int position) {
        for (; stepped < position; ++stepped) progress.Step();
    };
    for (const AnimFrame& f : frames) {
        if (!built || *built != f.common) {
            BuildCommonPlane(f, common);
            built = &f.common;
        }
        stepTo(f.position + 1);
        RenderFramePlane(f, common, plane);
        if (!onFrame(plane, f)) return false;
    }
    stepTo(layers.Count());
    return true;
}

}  // namespace nibora
