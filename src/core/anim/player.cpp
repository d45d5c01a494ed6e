/*
 * Plays a range of frames by rendering each into a grey plane and turning that into the inverted
 * window picture. Open comes first, then Restart, which picks the range and shows its first frame,
 * and then Advance for each switch. Both hold the image lock while they draw. PlaybackSchedule
 * works apart from the player and only computes times.
 */
#include "anim/player.h"

#include <algorithm>

#include "doc/document.h"

namespace nibora {

// Out-of-range fields are pulled to the nearest valid value: an fps byte of 0 becomes 1, 200
// becomes 30, and a range above 5 becomes 5.
PlayerOptions PlayerOptions::FromBits(uint32_t bits) {
    PlayerOptions o;
    o.fps = std::clamp(static_cast<int>(bits & 0xFF), 1, 30);
    o.range = static_cast<PlayRange>(std::min(static_cast<int>((bits >> 8) & 0xFF), 5));
    o.halfSize = (bits & (1u << 16)) != 0;
    o.waitBeforeLoop = (bits & (1u << 17)) != 0;
    return o;
}

// For example 12 fps, Around1s and half size give 0x1030C. Nothing is clamped here, so an fps
// above 255 would spill into the range bits.
uint32_t PlayerOptions::ToBits() const {
    return static_cast<uint32_t>(fps) | (static_cast<uint32_t>(range) << 8) | (halfSize ? 1u << 16 : 0u) |
           (waitBeforeLoop ? 1u << 17 : 0u);
}

// Starts from all frames and narrows an end only when a frame is found for it, so a current layer
// without a frame plays everything.
FrameRange ChoosePlayRange(const LayerList& layers, const std::vector<AnimFrame>& frames, const Layer* current,
                           PlayRange range, int fps) {
    if (frames.empty()) return {};
    FrameRange r{0, static_cast<int>(frames.size()) - 1};
    auto indexOf = [&frames](const Layer* normal) {
        for (size_t i = 0; i < frames.size(); ++i) {
            if (frames[i].normal == normal) return static_cast<int>(i);
        }
        return -1;
    };
    Layer* from = const_cast<Layer*>(current);
    const int c = from ? indexOf(layers.FirstNormalFrameFrom(from)) : -1;
    switch (range) {
        case PlayRange::All:
            break;
        case PlayRange::FirstToCurrent:
            if (c >= 0) r.last = c;
            break;
        case PlayRange::CurrentToLast:
            if (c >= 0) r.first = c;
            break;
        default: {
            if (c < 0) break;
            // Around1s to Around3s are 3 to 5, so subtracting 2 gives the seconds: Around2s at 10
            // fps reaches 20 ticks each way.
            const int ticks = fps * (static_cast<int>(range) - 2);
            if (const int f = indexOf(layers.StepFrames(from, ticks, false)); f >= 0) r.first = f;
            if (const int l = indexOf(layers.StepFrames(from, ticks, true)); l >= 0) r.last = l;
        }
    }
    return r;
}

// A 301x200 canvas gets 302x200 planes. The image is at least the minimum window size, so a small
// canvas leaves a margin.
bool AnimPlayer::Open(const Document& doc) {
    doc_ = &doc;
    const int w = doc.width, h = doc.height;
    // Planes rounded up to even sides, so that the half-size display takes whole blocks.
    return image_.Create(std::max(w, kPlayerMinWidth), std::max(h, kPlayerMinHeight)) &&
           common_.Create((w + 1) & ~1, (h + 1) & ~1) && plane_.Create((w + 1) & ~1, (h + 1) & ~1);
}

void AnimPlayer::Restart(const PlayerOptions& options) {
    // Held through Show, which must not lock again because the mutex is not recursive.
    std::lock_guard lock(imageLock_);
    image_.Fill(0xFFFFFFFFu);
    halfSize_ = options.halfSize;
    displayW_ = halfSize_ ? (doc_->width + 1) / 2 : doc_->width;
    displayH_ = halfSize_ ? (doc_->height + 1) / 2 : doc_->height;
    frames_ = FrameSequence(doc_->layers);
    range_ = ChoosePlayRange(doc_->layers, frames_, doc_->currentLayer, options.range, options.fps);
    shown_ = -1;
    // The common plane may still hold an earlier run, so the first frame forces a rebuild.
    if (HasFrames()) Show(range_.first, true);
}

void AnimPlayer::Advance() {
    if (!HasFrames()) return;
    std::lock_guard lock(imageLock_);
    const int next = AtLast() ? range_.first : shown_ + 1;
    // The common plane is reused while the two frames list the same common layers; going back to
    // the first frame rebuilds it anyway.
    Show(next, frames_[next].common != frames_[shown_].common || next == range_.first);
}

void AnimPlayer::Show(int index, bool rebuildCommon) {
    const AnimFrame& f = frames_[index];
    if (rebuildCommon) BuildCommonPlane(f, common_);
    RenderFramePlane(f, common_, plane_);
    // Only the frame plane is halved. The common plane stays full size, ready for the next frame.
    if (halfSize_) plane_.HalveInPlace();
    for (int y = 0; y < displayH_; ++y) {
        const uint8_t* s = plane_.Row(y);
        uint32_t* d = image_.Row(y);
        // Coverage is inverted into opaque grey: 0 gives white, 255 black.
        for (int x = 0; x < displayW_; ++x) d[x] = 0xFF000000u | (255u - s[x]) * 0x010101u;
    }
    shown_ = index;
}

// The tick is cut to whole milliseconds, so 30 fps gives 33 ms. The clamp also rules out a
// division by zero.
PlaybackSchedule::PlaybackSchedule(int fps, Clock::time_point start)
    : tick_(1000 / std::clamp(fps, 1, 30)), t0_(start) {}

PlaybackSchedule::Clock::time_point PlaybackSchedule::Due(int ticks, bool pauseFirst) const {
    return t0_ + tick_ * ticks + (pauseFirst ? kLoopPause : std::chrono::milliseconds{0});
}

void PlaybackSchedule::Switched(Clock::time_point due, Clock::time_point now) {
    // With a 100 ms tick, a switch due at 1000 and made at 1040 counts on from 1000; one made at
    // 1150 counts on from 1150.
    t0_ = now - due > tick_ ? now : due;
}

}  // namespace nibora
