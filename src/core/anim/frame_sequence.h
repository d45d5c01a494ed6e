#pragma once
// The layer stack read as an animation. From the bottom up, every normal-frame layer makes
// one frame together with the unbroken run of sub-frame layers directly below it; the
// nearest unbroken run of common-frame layers below a frame lies under it; hidden-kind
// layers take no part. Layer colour, opacity and visibility play no part either: a frame
// is coverage only.
#include <functional>
#include <vector>

#include "image/layer.h"
#include "image/layer_list.h"

namespace nibora {

class GreyImage;
class Progress;

struct AnimFrame {
    const Layer* normal = nullptr;
    std::vector<const Layer*> subs;    // walking down from the normal layer
    std::vector<const Layer*> common;  // the common run under the frame, bottom up; may be empty
    int position = 0;                  // the normal layer's position from the bottom
    int Ticks() const { return normal->frameTicks; }
};

// Every frame of the stack, bottom up.
std::vector<AnimFrame> FrameSequence(const LayerList& layers);

// Unites (coverage union) the frame's common run into common after clearing it.
void BuildCommonPlane(const AnimFrame& frame, GreyImage& common);
// frame := common, then the normal layer and its sub layers united into it. Both planes
// are at least canvas-sized with canvas pixel (x, y) at (x, y).
void RenderFramePlane(const AnimFrame& frame, const GreyImage& common, GreyImage& plane);

// Renders every frame into the frame plane in turn and calls onFrame(plane, frame); the
// common plane is rebuilt only where the common run changes. One progress step per
// layer of the stack. False when onFrame returned false (the walk stops there).
bool AssembleFrames(const LayerList& layers, GreyImage& common, GreyImage& plane, Progress& progress,
                    const std::function<bool(const GreyImage&, const AnimFrame&)>& onFrame);

}  // namespace nibora
